// The command and state numbers and the frame layout, written out as literal bytes, so that a
// wrong number in the shared table cannot pass because the simulator reads the same table.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/link/machine_commands.h"

namespace quorlax {
namespace {

TEST(CommandTable, EveryCodeHasItsNumber) {
    const std::pair<uint8_t, int> codes[] = {
        {CMD_JOG_STOP, 0},
        {CMD_JOG_UP, 1},
        {CMD_JOG_DOWN, 2},
        {CMD_JOG_LEFT, 3},
        {CMD_JOG_RIGHT, 4},
        {CMD_AIR_PUMP_ON, 5},
        {CMD_AIR_PUMP_OFF, 6},
        {CMD_PEN_DOWN, 7},
        {CMD_PEN_UP, 8},
        {CMD_FULL_KNIFE_DOWN, 9},
        {CMD_FULL_KNIFE_UP, 10},
        {CMD_HALF_KNIFE_DOWN, 11},
        {CMD_HALF_KNIFE_UP, 12},
        {CMD_SET_START_POINT, 13},
        {CMD_GO_ORIGIN, 14},
        {CMD_JOB_BEGIN, 16},
        {CMD_PAUSE, 17},
        {CMD_RESUME, 18},
        {CMD_CANCEL, 19},
        {CMD_READ_PARAMS, 32},
        {CMD_READ_POSITION, 33},
        {CMD_READ_JOB_ORIGIN, 34},
        {CMD_PRECONNECT_QUERY, 42},
        {CMD_WRITE_PARAMS, 50},
        {CMD_START_AFTER_CONFIRM, 51},
        {CMD_START_NOW, 52},
        {CMD_STATUS, 58},
        {kStateInitialising, 0},
        {kStateSeekingOrigin, 1},
        {kStateReady, 4},
        {kStateProcessingData, 11},
        {kStateWorking, 12},
        {kStatePaused, 13},
        {kStateMemoryError, 15},
        {kStateLinkLost, 255},
    };
    for (const auto& [code, number] : codes) {
        EXPECT_EQ(code, number);
    }
}

std::vector<uint8_t> Frame(uint8_t code, const std::vector<uint8_t>& params) {
    FrameBuffer frame;
    const int length = BuildFrame(code, static_cast<int>(params.size()), params.data(), frame);
    EXPECT_GE(length, 2);
    return {frame.begin(), frame.begin() + (length < 0 ? 0 : length)};
}

// One complete frame of each kind the program sends.
TEST(CommandTable, FramesByteForByte) {
    EXPECT_EQ(Frame(CMD_STATUS, {}), (std::vector<uint8_t>{2, 58}));
    EXPECT_EQ(Frame(CMD_READ_PARAMS, {60}), (std::vector<uint8_t>{3, 32, 60}));
    EXPECT_EQ(Frame(CMD_READ_POSITION, {8}), (std::vector<uint8_t>{3, 33, 8}));
    EXPECT_EQ(Frame(CMD_READ_JOB_ORIGIN, {1}), (std::vector<uint8_t>{3, 34, 1}));
    // 300 points, largest X 70000 pulses (0x00011170), both little-endian.
    EXPECT_EQ(Frame(CMD_START_NOW, {0x2C, 0x01, 0, 0, 0x70, 0x11, 0x01, 0}),
              (std::vector<uint8_t>{10, 52, 0x2C, 0x01, 0, 0, 0x70, 0x11, 0x01, 0}));
    const std::vector<uint8_t> block(60, 0xA5);
    const std::vector<uint8_t> write = Frame(CMD_WRITE_PARAMS, block);
    ASSERT_EQ(write.size(), 62u);
    EXPECT_EQ(write[0], 62);
    EXPECT_EQ(write[1], 50);
    EXPECT_EQ(std::vector<uint8_t>(write.begin() + 2, write.end()), block);
}

}  // namespace
}  // namespace quorlax
