/*
 * Checks the 60-byte parameter block on its way between the machine, the memory copy and the
 * settings. SampleBlock builds a block by raw offsets, independently of the code under test, and
 * the tests unpack it, pack it again, or send it through the simulated USB machine and compare the
 * recorded frames. The held block and the settings are shared state, so the fixture clears the
 * block before and after each test. Bytes 55 to 59 get special attention, because they belong to
 * no setting and follow their own rules on read and write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/platform/sleep.h"
#include "link_fixture.h"

namespace quorlax {
namespace {

// The width written is that of T, so callers name it explicitly: a plain 9990 would be an int and
// overwrite four bytes instead of two. Copying bytes also avoids alignment trouble at odd offsets.
template <typename T>
void Put(MachineParamBlock& block, int offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// A block with a distinct value in every field.
MachineParamBlock SampleBlock() {
    MachineParamBlock b{};
    Put<double>(b, 0, 80.5);
    Put<double>(b, 8, 125.25);
    Put<uint32_t>(b, 16, MakeIPv4(127, 0, 0, 9));
    const uint16_t words[] = {9990, 10010, 2500, 1600, 100, 1500, 60000, 300};
    for (int i = 0; i < 8; ++i) {
        // The eight words fill bytes 20 to 35. The seventh, 60000 at offset 32, is above 32767, so
        // reading it as signed would give -5536.
        Put<uint16_t>(b, 20 + 2 * i, words[i]);
    }
    Put<int16_t>(b, 36, -5);
    Put<int16_t>(b, 38, 2000);
    Put<int16_t>(b, 40, -2000);
    Put<int16_t>(b, 42, 7);
    // Eleven single-byte fields take bytes 44 to 54, which leaves 55 to 59 zero unless a test
    // fills them.
    const uint8_t bytes[] = {40, 60, 80, 3, 2, 4, 5, 101, 1, 75, 1};
    std::memcpy(b.data() + 44, bytes, sizeof bytes);
    return b;
}

class MachineParamsTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // An empty block keeps values held from an earlier test out of the comparisons.
        SetParamBlock({});
    }
    void TearDown() override {
        SetParamBlock({});
        SimLinkTest::TearDown();
    }
};

TEST_F(MachineParamsTest, UnpackWidensEachFieldByItsType) {
    CSettings s;
    UnpackParams(SampleBlock(), s);
    EXPECT_EQ(s.XPulsePerMm.load(), 80.5);
    EXPECT_EQ(s.YPulsePerMm.load(), 125.25);
    EXPECT_EQ(s.MachineIP.load(), MakeIPv4(127, 0, 0, 9));
    EXPECT_EQ(s.XOutputPer1m.load(), 9990);
    EXPECT_EQ(s.YOutputPer1m.load(), 10010);
    EXPECT_EQ(s.MachineLenX.load(), 2500);
    EXPECT_EQ(s.MachineLenY.load(), 1600);
    EXPECT_EQ(s.PaperCutStartY.load(), 100);
    EXPECT_EQ(s.PaperCutEndY.load(), 1500);
    // Unsigned 16-bit fields never turn negative.
    EXPECT_EQ(s.StopPosX.load(), 60000);
    EXPECT_EQ(s.StopPosY.load(), 300);
    EXPECT_EQ(s.FullCutOffsetX.load(), -5);
    EXPECT_EQ(s.FullCutOffsetY.load(), 2000);
    EXPECT_EQ(s.HalfCutOffsetX.load(), -2000);
    EXPECT_EQ(s.HalfCutOffsetY.load(), 7);
    EXPECT_EQ(s.PenPressure.load(), 40);
    EXPECT_EQ(s.FullCutPressure.load(), 60);
    EXPECT_EQ(s.HalfCutPressure.load(), 80);
    EXPECT_EQ(s.PlotSpeed.load(), 3);
    EXPECT_EQ(s.FullCutSpeed.load(), 2);
    EXPECT_EQ(s.HalfCutSpeed.load(), 4);
    EXPECT_EQ(s.MoveSpeed.load(), 5);
    EXPECT_EQ(s.Verticality.load(), 101);
    EXPECT_EQ(s.StopMode.load(), 1);
    EXPECT_EQ(s.DataSplitLen.load(), 75);
    EXPECT_EQ(s.LcdLanguage.load(), 1);
}

TEST_F(MachineParamsTest, PackStoresLowBytesAndLeavesReservedBytes) {
    CSettings s;
    UnpackParams(SampleBlock(), s);
    MachineParamBlock packed{};
    // Non-zero marks in bytes that no setting covers show whether packing clears them. The target
    // block must therefore be filled before PackParams runs.
    packed[55] = 0xA5;
    packed[57] = 0x5A;
    PackParams(s, packed);
    MachineParamBlock expected = SampleBlock();
    expected[55] = 0xA5;
    expected[57] = 0x5A;
    EXPECT_EQ(packed, expected);

    // The offset -5 goes out as 0xFFFB; wider values keep their low bits.
    s.FullCutOffsetX = -5;
    s.PenPressure = 0x1FF;
    // Only the low 16 bits, 0x2345, fit the field, and they are stored low byte first as 0x45,
    // 0x23.
    s.MachineLenX = 0x12345;
    PackParams(s, packed);
    EXPECT_EQ(packed[36], 0xFB);
    EXPECT_EQ(packed[37], 0xFF);
    EXPECT_EQ(packed[44], 0xFF);
    EXPECT_EQ(packed[24], 0x45);
    EXPECT_EQ(packed[25], 0x23);
}

TEST_F(MachineParamsTest, ReadKeepsBytesUpTo55AndBringsTheLinkUp) {
    MachineParamBlock machine = SampleBlock();
    machine[55] = 0x3C;
    for (int i = 56; i < 60; ++i) {
        machine[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    usbModel.SetParams(machine);
    ASSERT_EQ(ReadMachineParams(), 0);
    EXPECT_EQ(LinkUp.load(), 1);
    MachineParamBlock held = GetParamBlock();
    // The range covers bytes 0 to 55, so the mark 0x3C in byte 55 must survive while the four
    // bytes after it are dropped.
    EXPECT_TRUE(std::equal(held.begin(), held.begin() + 56, machine.begin()));
    EXPECT_EQ(held[56] | held[57] | held[58] | held[59], 0);
    EXPECT_EQ(Settings().FullCutOffsetX.load(), -5);
    // The request is three bytes long: its own length, the command and the number of reply bytes
    // wanted.
    EXPECT_EQ(usbModel.Frames().back(), (std::vector<uint8_t>{3, CMD_READ_PARAMS, 60}));
}

TEST_F(MachineParamsTest, FailedReadChangesNothing) {
    usbModel.SetParams(SampleBlock());
    usbModel.InjectFault(CMD_READ_PARAMS, 0, 1, false, -1);
    EXPECT_EQ(ReadMachineParams(), -1);
    EXPECT_EQ(LinkUp.load(), 0);
    // These are the values from before the read; the sample block would have brought 2500 and -5.
    EXPECT_EQ(Settings().MachineLenX.load(), 1200);
    EXPECT_EQ(Settings().FullCutOffsetX.load(), 50);
    EXPECT_EQ(GetParamBlock(), MachineParamBlock{});
}

TEST_F(MachineParamsTest, UnchangedWriteSendsBackWhatWasRead) {
    std::vector<int> waits;
    // The replacement records the wait instead of sleeping. It refers to the local vector, so the
    // previous sleeper has to be put back before the test ends.
    Sleeper previous = SetSleeper([&](int ms) { waits.push_back(ms); });
    MachineParamBlock machine = SampleBlock();
    machine[55] = 0x77;
    // A non-zero tail on the machine makes the zero check on the sent bytes meaningful.
    std::memset(machine.data() + 56, 0xCC, 4);
    usbModel.SetParams(machine);
    ASSERT_EQ(ReadMachineParams(), 0);
    WriteMachineParams();
    SetSleeper(previous);

    auto frame = usbModel.Frames().back();
    ASSERT_EQ(frame.size(), 62u);
    // The length byte counts the whole frame: two leading bytes plus the 60 of the block.
    EXPECT_EQ(frame[0], 62);
    EXPECT_EQ(frame[1], CMD_WRITE_PARAMS);
    std::vector<uint8_t> sent(frame.begin() + 2, frame.end());
    // Speeds 2 and 4 in bytes 48 and 49, reserved byte 55 carried, 56..59 zero.
    EXPECT_EQ(sent[48], 2);
    EXPECT_EQ(sent[49], 4);
    EXPECT_EQ(sent[55], 0x77);
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 56, machine.begin()));
    EXPECT_EQ(sent[56] | sent[57] | sent[58] | sent[59], 0);
    EXPECT_EQ(waits, std::vector<int>{300});
}

TEST_F(MachineParamsTest, RestoredTailStaysInMemoryButNeverGoesOut) {
    std::vector<int> waits;
    Sleeper previous = SetSleeper([&](int ms) { waits.push_back(ms); });
    MachineParamBlock file = SampleBlock();
    std::memset(file.data() + 55, 0x11, 5);
    SetParamBlock(file);
    // Writing packs the settings into the held block first, so they must be loaded from that block
    // here, or older settings would replace the restored fields.
    UnpackParams();
    WriteMachineParams();
    SetSleeper(previous);
    auto sent = usbModel.Frames().back();
    // Block offsets shift by two in the frame because the length and command come first.
    EXPECT_EQ(sent[2 + 55], 0x11);
    EXPECT_EQ(sent[2 + 56] | sent[2 + 57] | sent[2 + 58] | sent[2 + 59], 0);
    EXPECT_EQ(GetParamBlock()[56], 0x11);
}

TEST_F(MachineParamsTest, FailedWriteSaysSoOnceAndStillWaits) {
    const std::pair<int, const char*> cases[] = {{0, "保存参数失败!"},
                                                 {1, "Failed To Save Parameter!"}};
    for (const auto& [language, text] : cases) {
        SetDisp().Language = language;
        std::vector<int> waits;
        Sleeper previous = SetSleeper([&](int ms) { waits.push_back(ms); });
        // A new recorder for each language makes the comparison below prove exactly one message
        // per failed write.
        test::MessageRecorder recorder;
        usbModel.InjectFault(CMD_WRITE_PARAMS, 0, 1, true);
        // This setting lands in byte 49, where the sample values never put a 5, so the check at
        // the end of the loop can tell that packing took place.
        Settings().HalfCutSpeed = 5;
        WriteMachineParams();
        SetSleeper(previous);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{text});
        EXPECT_EQ(waits, std::vector<int>{300});
        // The new values stay for the next write.
        EXPECT_EQ(GetParamBlock()[49], 5);
    }
}

}  // namespace
}  // namespace quorlax
