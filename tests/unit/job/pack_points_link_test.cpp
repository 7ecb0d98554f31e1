#include <gtest/gtest.h>

#include "../link/link_fixture.h"
#include "core/job/node_list.h"
#include "core/job/point_record.h"

namespace quorlax {
namespace {

class PackPointsLinkTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        test::SimLinkTest::SetUp();
        for (int i = 0; i < 200; ++i) {
            Node node;
            node.x = 1000 * i;
            node.y = -7 * i;
            node.speed = i;
            node.type = i % 10 == 0 ? 'M' : '2';
            nodeList.Nodes.push_back(node);
            const PointRecord record = MakePointRecord(node);
            records.insert(records.end(), record.bytes, record.bytes + kPointRecordSize);
        }
    }
    CNodeList nodeList;
    std::vector<uint8_t> records;
};

TEST_F(PackPointsLinkTest, StreamReachesTheMachineOverEitherMedium) {
    for (bool net : {true, false}) {
        UseNet(net);
        sim::MachineModel& model = net ? netModel : usbModel;
        ASSERT_EQ(MyCommu().SendCommand(CMD_JOB_BEGIN), 0);
        EXPECT_EQ(PackPoints(nodeList.Nodes), 0) << net;
        std::vector<uint8_t> received = model.JobBytes();
        ASSERT_GE(received.size(), records.size());
        // Ethernet pads the last 1400-byte chunk with zeros.
        EXPECT_EQ(received.size(), net ? 2800u : records.size());
        EXPECT_TRUE(std::equal(records.begin(), records.end(), received.begin())) << net;
        ASSERT_EQ(MyCommu().SendCommand(CMD_CANCEL), 0);
    }
}

TEST_F(PackPointsLinkTest, RefusedChunkFailsThePacking) {
    UseNet(true);
    ASSERT_EQ(MyCommu().SendCommand(CMD_JOB_BEGIN), 0);
    netModel.InjectFault(sim::kChunkAck, 0, 1, true);
    EXPECT_EQ(PackPoints(nodeList.Nodes), -2);
}

}  // namespace
}  // namespace quorlax
