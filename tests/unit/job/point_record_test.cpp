/*
 * Pins down the bytes that job nodes become on their way to the machine. MakePointRecord encodes
 * one node in 12 bytes, and PackPoints hands all records to a transfer callback in one call. The
 * fixture's Pack plays that transfer: it keeps the bytes and picks the length reported back.
 */
#include "core/job/point_record.h"

#include <gtest/gtest.h>

#include <string>

#include "job_test_support.h"

namespace quorlax {
namespace {

using test::JobTest;
using test::MakeNode;
using test::MessageRecorder;

TEST(PointRecordTest, LittleEndianLayoutWithLowBytes) {
    Node node = MakeNode('3', -2, 0x12345678);
    node.speed = 0x1A0;  // only the low byte goes out
    node.lookAhead = -1;
    const PointRecord record = MakePointRecord(node);
    // x = -2 gives FE FF FF FF and y gives 78 56 34 12; speed, lookAhead and type follow as single
    // bytes before a closing zero.
    const uint8_t expected[12] = {0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56,
                                  0x34, 0x12, 0xA0, 0xFF, '3',  0};
    EXPECT_EQ(std::string(record.bytes, record.bytes + 12), std::string(expected, expected + 12));
}

class PackPointsTest : public JobTest {
  protected:
    int Pack(int accepted) {
        return PackPoints(nodeList.Nodes, [&](const uint8_t* data, int length) {
            sent.assign(data, data + length);
            ++calls;
            // A negative argument reports the full length, so Pack(-5) succeeds just like
            // Pack(-1).
            return accepted < 0 ? length : accepted;
        });
    }
    std::string sent;
    int calls = 0;
};

TEST_F(PackPointsTest, OneTransferOfAllRecordsInOrder) {
    std::vector<Node>& nodes = nodeList.Nodes;
    nodes = {MakeNode('M', 1, 2), MakeNode('2', 3, 4), MakeNode('2', 5, 6)};
    nodes[1].speed = 160;
    EXPECT_EQ(Pack(-1), 0);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(sent.size(), 36u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const PointRecord r = MakePointRecord(nodes[i]);
        EXPECT_EQ(sent.substr(i * 12, 12), std::string(r.bytes, r.bytes + 12)) << i;
    }
}

// The last 1400-byte Ethernet chunk goes out whole: the bytes after the records are zeros, also
// where a longer job wrote records before.
TEST_F(PackPointsTest, PaddingOfTheLastChunkIsZero) {
    nodeList.Nodes.assign(300, MakeNode('2', -1, -1));
    std::string padding;
    auto pack = [this, &padding] {
        return PackPoints(nodeList.Nodes, [&padding](const uint8_t* data, int length) {
            // Rounds up to whole chunks: (3600 + 1399) / 1400 = 3, hence 4200. Reading that far
            // relies on PackPoints' buffer reaching the chunk's end.
            const size_t end = (static_cast<size_t>(length) + 1399) / 1400 * 1400;
            padding.assign(data + length, data + end);
            return length;
        });
    };
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(padding, std::string(4200 - 3600, '\0'));
    // The longer job's -1 coordinates left 0xFF bytes behind, so padding not cleared after byte 60
    // would show.
    nodeList.Nodes.resize(5);
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(padding, std::string(1400 - 60, '\0'));
    nodeList.Nodes.resize(350);  // 4200 bytes: three whole chunks, no padding
    ASSERT_EQ(pack(), 0);
    EXPECT_EQ(padding, "");
}

TEST_F(PackPointsTest, ShortTransferFails) {
    nodeList.Nodes = {MakeNode('M', 1, 2), MakeNode('2', 3, 4)};
    // Two records are 24 bytes; one missing byte is enough for -2.
    EXPECT_EQ(Pack(23), -2);
    EXPECT_EQ(Pack(-5), 0);
}

TEST_F(PackPointsTest, TooManyRecordsAreRefusedWithAMessage) {
    MessageRecorder messages;
    // The limit itself is refused, before the callback runs.
    nodeList.Nodes.resize(kMaxPackedPoints);
    EXPECT_EQ(Pack(-1), -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"超出内存限制"});

    nodeList.Nodes.resize(kMaxPackedPoints - 1);
    EXPECT_EQ(Pack(-1), 0);
    EXPECT_EQ(sent.size(), static_cast<size_t>(kMaxPackedPoints - 1) * 12);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

}  // namespace
}  // namespace quorlax
