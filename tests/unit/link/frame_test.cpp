/*
 * Checks the frames that commands and requests put on the wire, and which replies may change the
 * shared MachineState. Each parameterised test runs once over USB and once over Ethernet, against
 * the simulated machine behind that medium. A test usually sets up the machine's state or a fault,
 * sends through MyCommu, and then looks at the last frame received and the stored state. The
 * dispatch test at the end switches the medium between calls instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/link/machine_commands.h"
#include "link_fixture.h"

namespace quorlax {
namespace {

using Bytes = std::vector<uint8_t>;

// The same checks over both media: the simulated USB device and the simulator on loopback TCP.
class FrameTest : public test::SimLinkTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        UseNet(GetParam());
    }
    sim::MachineModel& Model() { return GetParam() ? netModel : usbModel; }
    // Gives an empty vector when nothing has arrived, so a comparison fails cleanly instead of
    // reading the back of an empty list.
    Bytes LastFrame() {
        auto frames = Model().Frames();
        return frames.empty() ? Bytes{} : frames.back();
    }
};

TEST_P(FrameTest, BareCommandSendsTwoBytesAndStoresTheState) {
    Model().ForceState(kStatePaused);
    EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), 0);
    EXPECT_EQ(LastFrame(), (Bytes{2, CMD_STATUS}));
    EXPECT_EQ(MachineState.load(), kStatePaused);
}

TEST_P(FrameTest, RequestFramesCarryParametersUnchanged) {
    ReplyBuffer reply{};
    // No parameters: the two-byte frame, and still the full reply length.
    ASSERT_EQ(MyCommu().SendRequest(CMD_READ_POSITION, 0, nullptr, 8, reply), 0);
    EXPECT_EQ(LastFrame(), (Bytes{2, CMD_READ_POSITION}));

    // Two little-endian numbers: 3 points and a largest X of 0x2710 = 10000 pulses. The frame's
    // first byte counts itself and the code as well, hence 2 + 8 = 10.
    const uint8_t start[8] = {3, 0, 0, 0, 0x10, 0x27, 0, 0};
    MyCommu().SendRequest(CMD_START_NOW, 8, start, 1, reply);
    EXPECT_EQ(LastFrame(), (Bytes{10, CMD_START_NOW, 3, 0, 0, 0, 0x10, 0x27, 0, 0}));

    // The parameter write is the longest frame.
    std::vector<uint8_t> block(60);
    for (size_t i = 0; i < block.size(); ++i) {
        // The values 1 to 60 are all different, so a shifted or swapped byte shows up.
        block[i] = static_cast<uint8_t>(i + 1);
    }
    ASSERT_EQ(MyCommu().SendRequest(CMD_WRITE_PARAMS, 60, block.data(), 1, reply), 0);
    Bytes frame = LastFrame();
    ASSERT_EQ(frame.size(), 62u);
    EXPECT_EQ(frame[0], 62);
    EXPECT_EQ(frame[1], CMD_WRITE_PARAMS);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), frame.begin() + 2));
}

TEST_P(FrameTest, OnlyOneByteRepliesSetTheMachineState) {
    // 77 is not a state number of the command table, so finding it later proves that nothing was
    // stored.
    MachineState = 77;
    ReplyBuffer reply{};
    // The head position's first byte looks like "ready"; a long reply never reaches the state.
    const uint8_t eight = 8;
    Model().ForceState(kStateReady);
    ASSERT_EQ(MyCommu().SendRequest(CMD_READ_POSITION, 1, &eight, 8, reply), 0);
    EXPECT_EQ(MachineState.load(), 77);
    // A request answered by one byte does.
    ASSERT_EQ(MyCommu().SendRequest(CMD_STATUS, 0, nullptr, 1, reply), 0);
    EXPECT_EQ(MachineState.load(), kStateReady);
}

// One broken reply and the call that meets it. bare selects SendCommand over SendRequest, and
// delta is added to the normal reply length, so -1 on a one-byte reply leaves nothing.
struct ReplyFault {
    const char* name;
    bool bare;
    uint8_t code;
    int replyLength;
    int delta;
    int expected;
};

TEST_P(FrameTest, ReplyOfTheWrongLengthFailsAndKeepsTheState) {
    const ReplyFault cases[] = {
        {"bare short", true, CMD_STATUS, 1, -1, -2},
        {"bare long", true, CMD_STATUS, 1, +1, -2},
        {"request short", false, CMD_READ_POSITION, 8, -1, -1},
        {"request long", false, CMD_READ_POSITION, 8, +1, -1},
        {"one-byte request long", false, CMD_STATUS, 1, +1, -1},
        {"four-byte request short", false, CMD_PRECONNECT_QUERY, 4, -1, -1},
    };
    for (const ReplyFault& c : cases) {
        MachineState = 77;
        // The fault hits one reply only. The status command at the end of the round must succeed,
        // so a surplus byte may not be left over and taken for the next reply.
        Model().InjectFault(c.code, 0, 1, false, c.delta);
        ReplyBuffer reply{};
        int result = c.bare ? MyCommu().SendCommand(c.code)
                            : MyCommu().SendRequest(c.code, 0, nullptr, c.replyLength, reply);
        // The failure code depends on the call: -2 from SendCommand, -1 from SendRequest.
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(MachineState.load(), 77) << c.name;
        // The link is usable right after.
        EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), 0) << c.name;
    }
}

TEST_P(FrameTest, UnansweredCommandFails) {
    MachineState = 77;
    // The last argument suppresses the reply altogether. The result is the same -2 as for a wrong
    // length, so callers cannot tell the two apart.
    Model().InjectFault(CMD_STATUS, 0, 1, true);
    EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), -2);
    EXPECT_EQ(MachineState.load(), 77);
}

TEST_P(FrameTest, CountsOutsideTheFrameAreRefusedWithoutSending) {
    ReplyBuffer reply{};
    // 63 parameters would make a frame of 65 bytes. The reply lengths 0 and 65 and the negative
    // count below are refused as well, all before anything is sent.
    std::vector<uint8_t> params(63);
    EXPECT_EQ(MyCommu().SendRequest(CMD_WRITE_PARAMS, 63, params.data(), 1, reply), -1);
    EXPECT_EQ(MyCommu().SendRequest(CMD_STATUS, 0, nullptr, 0, reply), -1);
    EXPECT_EQ(MyCommu().SendRequest(CMD_STATUS, 0, nullptr, 65, reply), -1);
    EXPECT_EQ(MyCommu().SendRequest(CMD_STATUS, -1, nullptr, 1, reply), -1);
    EXPECT_TRUE(Model().Frames().empty());
}

// The name function labels the runs Usb and Ethernet in place of the default indices 0 and 1.
INSTANTIATE_TEST_SUITE_P(Media, FrameTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ethernet" : "Usb"; });

class DispatchTest : public test::SimLinkTest {};

TEST_F(DispatchTest, EveryCallReadsTheConnectionType) {
    UseNet(false);
    ASSERT_EQ(MyCommu().SendCommand(CMD_PEN_DOWN), 0);
    UseNet(true);
    ASSERT_EQ(MyCommu().SendCommand(CMD_PEN_UP), 0);
    UseNet(false);
    const uint8_t data[12] = {};
    // Over USB the 12 bytes go out as they are; the Ethernet transport would fill them up to a
    // 1400-byte chunk.
    ASSERT_EQ(MyCommu().SendBulk(data, 12), 12);
    // Each machine saw only the command sent while its own medium was selected.
    EXPECT_EQ(usbModel.Codes(), (Bytes{CMD_PEN_DOWN}));
    EXPECT_EQ(usbModel.BulkSizes(), (std::vector<size_t>{12}));
    EXPECT_EQ(netModel.Codes(), (Bytes{CMD_PEN_UP}));
    // Switching media is no reconnect: the Ethernet connection stays as it was.
    EXPECT_TRUE(MyEth().Connected());
}

}  // namespace
}  // namespace quorlax
