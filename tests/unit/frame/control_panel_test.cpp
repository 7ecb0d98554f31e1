/*
 * Checks the rules behind the machine control panel: the state and position texts it shows, which
 * controls are enabled, and which code a jog button or tool box sends. Link, machine state and
 * job-thread flag are passed in as arguments, so the tests need no window and no machine. Only the
 * display language comes from shared settings, so the state text tests set it first and build on
 * SettingsTest. The enabling tests spell each result as a string of 0 and 1, whose positions
 * follow kControls.
 */
#include "core/frame/control_panel.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/frame/command_ids.h"
#include "core/link/machine_commands.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::SettingsTest;

struct StateTextCase {
    int linkUp;
    // Kept as int and cast to uint8_t at the call, which lets the table hold plain numbers up to
    // 255.
    int state;
    const char* chinese;
    const char* english;
};

class PanelStateTextTest : public SettingsTest,
                           public ::testing::WithParamInterface<StateTextCase> {};

// Changes the language between calls with the same state, so a text kept from an earlier call
// would fail. Language 2 must give the English text as well. With the link down the state is
// ignored: state 4 reads as disconnected, not ready. States without a text of their own, such as 2
// or 255, read as disconnected even with the link up.
TEST_P(PanelStateTextTest, PicksTheTextOfTheLanguageAtTheMomentOfShowing) {
    const StateTextCase& c = GetParam();
    SetDisp().Language = 0;
    EXPECT_EQ(PanelStateText(c.linkUp, static_cast<uint8_t>(c.state)), c.chinese);
    SetDisp().Language = 1;
    EXPECT_EQ(PanelStateText(c.linkUp, static_cast<uint8_t>(c.state)), c.english);
    SetDisp().Language = 2;
    EXPECT_EQ(PanelStateText(c.linkUp, static_cast<uint8_t>(c.state)), c.english);
}

INSTANTIATE_TEST_SUITE_P(States, PanelStateTextTest,
                         ::testing::Values(StateTextCase{0, 4, "未连接...", "Disconnected..."},
                                           StateTextCase{1, 0, "Init...", "Init..."},
                                           StateTextCase{1, 1, "正在寻找原点...", "Seek ZP..."},
                                           StateTextCase{1, 4, "准备就绪", "READY"},
                                           StateTextCase{1, 11, "处理中...", "Processing..."},
                                           StateTextCase{1, 12, "工作中...", "Working..."},
                                           StateTextCase{1, 13, "暂停中..", "Paused.."},
                                           StateTextCase{1, 15, "内存错误...", "MEM ERROR..."},
                                           StateTextCase{1, 2, "未连接...", "Disconnected..."},
                                           StateTextCase{1, 0x14, "未连接...", "Disconnected..."},
                                           StateTextCase{1, 255, "未连接...", "Disconnected..."}));

class PanelConfirmTest : public SettingsTest {};

TEST_F(PanelConfirmTest, SaysToConfirmOnTheMachineWhileAJobWaitsForIt) {
    SetDisp().Language = 0;
    EXPECT_EQ(PanelStateText(1, 13, true), "请在机器面板上确认");
    SetDisp().Language = 1;
    EXPECT_EQ(PanelStateText(1, 13, true), "Confirm on the machine's panel");
    // Once the machine works the job, or the link is gone, the state speaks for itself.
    EXPECT_EQ(PanelStateText(1, 12, true), "Working...");
    // The link is judged before the waiting job: with it down, neither the request to confirm nor
    // the paused text appears.
    EXPECT_EQ(PanelStateText(0, 13, true), "Disconnected...");
    EXPECT_EQ(PanelStateText(1, 13, false), "Paused..");
}

TEST(PanelPositionText, ShowsMillimetresWithOneDecimalAndTwoSpaces) {
    // Position is steps divided by steps per millimetre: 10416 / 104.16 = 100.0. The next case
    // gives each axis its own scale, so swapping them would show: 20832 / 208.32 = 100.0 for Y.
    EXPECT_EQ(PanelPositionText(1, 10416, 0, 104.16, 104.16), "X 100.0mm  Y 0.0mm");
    EXPECT_EQ(PanelPositionText(1, -5208, 20832, 104.16, 208.32), "X -50.0mm  Y 100.0mm");
    // The limits of a 32-bit position must pass without overflow. The lowest value is written as a
    // subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(PanelPositionText(1, 2147483647, -2147483647 - 1, 1.0, 1.0),
              "X 2147483647.0mm  Y -2147483648.0mm");
}

TEST(PanelPositionText, ShowsZeroWhileTheLinkIsDown) {
    // Both axes show zero although the last position and the scales are still passed in.
    EXPECT_EQ(PanelPositionText(0, 10416, 10416, 104.16, 104.16), "X 0.0mm  Y 0.0mm");
}

// Expected enabling of every panel control for one machine state and job-thread flag, in the
// order of kControls.
constexpr int kControls[] = {kIdStartWork, kIdPauseWork, kIdCancelJob, kIdSetStartPoint,
                             kIdGoOrigin,  kIdPenDown,   kIdFullKnife, kIdHalfKnife,
                             kIdAirPump,   kIdJogUp,     kIdJogDown,   kIdJogLeft,
                             kIdJogRight};

struct EnablingCase {
    // An int also makes the failure message print a number; a uint8_t would be streamed as a
    // character.
    int state;
    bool jobThread;
    // start pause cancel setStart origin pen full half air up down left right
    const char* expected;
};

class PanelEnablingTest : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(PanelEnablingTest, FollowsTheStateAndTheJobThread) {
    const EnablingCase& c = GetParam();
    std::string got;
    // Adds one character per control, so each expected string needs 13 of them in the order of
    // kControls. A control added there needs a new character in every row of the table.
    for (int id : kControls) {
        got += PanelControlEnabled(id, static_cast<uint8_t>(c.state), c.jobThread) ? '1' : '0';
    }
    EXPECT_EQ(got, c.expected) << "state " << c.state << " job thread " << c.jobThread;
    // The window's commands of the three work buttons (keys, menus, the tray) follow them.
    std::string commands;
    for (int id : {kCmdStartWork, kCmdPauseWork, kCmdCancelWork}) {
        commands += WorkCommandEnabled(id, static_cast<uint8_t>(c.state), c.jobThread) ? '1' : '0';
    }
    // Takes the first three characters of the row, which works only while kControls begins with
    // start, pause and cancel, in the order of the commands above.
    EXPECT_EQ(commands, std::string(c.expected, 3))
        << "state " << c.state << " job thread " << c.jobThread;
}

// State 255 without a job thread disables every panel control, so a true here shows that the id
// was passed over, not judged by state. That holds even for kIdGoOrigin, which is a panel control
// but not one of the three work commands.
TEST(WorkCommandEnabled, LeavesEveryOtherCommandAlone) {
    for (int id : {kCmdAddPlotFile, kCmdMachineParams, kCmdReconnect, kIdGoOrigin}) {
        EXPECT_TRUE(WorkCommandEnabled(id, 255, false)) << id;
    }
}

// For example, state 13 with a job thread, 1010011111111, allows start and cancel but not pause,
// and blocks setting the start point and going to the origin, while tools and jogging stay usable.
// Without a job thread the same state also loses start.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelEnablingTest,
    ::testing::Values(
        //            state job    spcSOpfhaudlr
        EnablingCase{4, false, "1001111111111"},
        // A machine working or paused without a job thread of this program (a job started
        // before the window was restarted): start and pause would do nothing, cancel acts.
        EnablingCase{13, false, "0010011111111"}, EnablingCase{12, false, "0010000000000"},
        EnablingCase{0x14, false, "0000000010000"}, EnablingCase{0x1D, false, "0000000010000"},
        EnablingCase{1, false, "0000000000000"}, EnablingCase{11, false, "0000000000000"},
        EnablingCase{255, false, "0000000000000"}, EnablingCase{255, true, "0010000000000"},
        EnablingCase{12, true, "0110000000000"}, EnablingCase{13, true, "1010011111111"},
        // A job thread that is starting its job while the machine still reports ready: only
        // start (which then does nothing) and cancel may act.
        EnablingCase{4, true, "1010000000000"}, EnablingCase{0x14, true, "0010000000000"}));

// An id that is not a jog button gives -1 on release as well as on press, so letting go of another
// button never yields a stop command.
TEST(JogCommand, PressSendsTheDirectionAndReleaseStops) {
    const struct {
        int id;
        int pressed;
        int released;
    } cases[] = {{kIdJogUp, CMD_JOG_UP, CMD_JOG_STOP},
                 {kIdJogDown, CMD_JOG_DOWN, CMD_JOG_STOP},
                 {kIdJogLeft, CMD_JOG_LEFT, CMD_JOG_STOP},
                 {kIdJogRight, CMD_JOG_RIGHT, CMD_JOG_STOP},
                 {kIdCancelJob, -1, -1},
                 {kIdStartWork, -1, -1},
                 {270, -1, -1},
                 {275, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(JogCommand(c.id, true), c.pressed) << c.id;
        EXPECT_EQ(JogCommand(c.id, false), c.released) << c.id;
    }
}

// The codes stand here as plain numbers, so a change to a command's value fails this test. Each
// off code is the on code plus one, and ids that are not tool boxes give -1 both ways.
TEST(ToolCommand, EachBoxHasItsOnAndOffCode) {
    const struct {
        int id;
        int on;
        int off;
    } cases[] = {{kIdAirPump, 5, 6},     {kIdPenDown, 7, 8}, {kIdFullKnife, 9, 10},
                 {kIdHalfKnife, 11, 12}, {kIdJogUp, -1, -1}, {kIdGoOrigin, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToolCommand(c.id, true), c.on) << c.id;
        EXPECT_EQ(ToolCommand(c.id, false), c.off) << c.id;
    }
}

}  // namespace
}  // namespace quorlax
