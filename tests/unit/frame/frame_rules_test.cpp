/*
 * Checks the small decisions behind the program's menu, tray icon and progress display: which path
 * a command opens, which items carry a check mark or stay enabled, and what text a job shows. Each
 * test hands literal arguments to free functions and compares what comes back, with no window,
 * machine or fixture, so the tests share no state and need no order. Longer lists of cases are
 * tables walked by a loop that streams the inputs into the failure message, so a failing row names
 * itself.
 */
#include <gtest/gtest.h>

#include "core/frame/command_ids.h"
#include "core/frame/frame_rules.h"

namespace quorlax {
namespace {

// The extension is matched without regard to case and the user's spelling is kept, so "job.PLT"
// comes back unchanged. The dot counts: "jobplt" gains an extension. A bare ".plt" is treated as a
// name without an extension and becomes ".plt.plt".
TEST(PltSaveNameTest, AppendsTheExtensionUnlessTheNameAlreadyEndsInIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"job", "job.plt"},
        {"job.PLT", "job.PLT"},
        {".plt", ".plt.plt"},
        {"a.Plt", "a.Plt"},
        {"jobplt", "jobplt.plt"},
        {"job.plx", "job.plx.plt"},
        {"/tmp/x/j.plt", "/tmp/x/j.plt"},
        {"", ".plt"},
    };
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(PltSaveName(chosen), expected) << chosen;
    }
}

// The directory is passed with its trailing slash. A command that is not a test plot gives an
// empty string.
TEST(TestPlotPathTest, EachMenuCommandOpensItsFileUnderTheApplicationDirectory) {
    EXPECT_EQ(TestPlotPath(kCmdTestPlot10, "/a/"), "/a/TestPlt/10x10.plt");
    EXPECT_EQ(TestPlotPath(kCmdTestPlot20, "/a/"), "/a/TestPlt/20x20.plt");
    EXPECT_EQ(TestPlotPath(kCmdTestPlot30, "/a/"), "/a/TestPlt/30x30.plt");
    EXPECT_EQ(TestPlotPath(kCmdTestPlot40, "/a/"), "/a/TestPlt/40x40.plt");
    EXPECT_EQ(TestPlotPath(kCmdTestPlot50, "/a/"), "/a/TestPlt/50x50.plt");
    EXPECT_EQ(TestPlotPath(kCmdAddPlotFile, "/a/"), "");
}

// Language 0 selects the Chinese manual; 7 stands for an unknown language and falls back to the
// English one.
TEST(ParameterManualPathTest, FollowsThePanelLanguage) {
    EXPECT_EQ(ParameterManualPath(0, "/a/"), "/a/平板喷切参数说明.pdf");
    EXPECT_EQ(ParameterManualPath(1, "/a/"), "/a/User Manual for Parameter.pdf");
    EXPECT_EQ(ParameterManualPath(7, "/a/"), "/a/User Manual for Parameter.pdf");
}

TEST(TrayMessageTest, OnlyADoubleClickOnOurIconRestores) {
    struct Case {
        int icon, mouse, result;
        bool restore;
    };
    // The two answers are independent: result is 0 for our icon even when the event restores
    // nothing, and 1 for the foreign icon 129 despite the double click.
    const Case cases[] = {{kTrayIconId, kTrayDoubleClick, 0, true},
                          {kTrayIconId, 514, 0, false},  // single click (button up)
                          {kTrayIconId, 513, 0, false},
                          {129, kTrayDoubleClick, 1, false}};
    for (const Case& c : cases) {
        const TrayAnswer a = HandleTrayMessage(c.icon, c.mouse);
        EXPECT_EQ(a.result, c.result) << c.icon << " " << c.mouse;
        EXPECT_EQ(a.restore, c.restore) << c.icon << " " << c.mouse;
    }
}

TEST(CommandCheckedTest, CheckMarksFollowLanguageConnectionAndPanel) {
    struct Case {
        int id;
        CheckInputs in;
        bool checked;
    };
    // Language 2 checks neither language item, so an unknown value is not shown as English here,
    // although the manual path does fall back to English.
    const Case cases[] = {
        {kCmdLanguageChinese, {0, 0, 1}, true},  {kCmdLanguageEnglish, {0, 0, 1}, false},
        {kCmdLanguageChinese, {1, 0, 1}, false}, {kCmdLanguageEnglish, {1, 0, 1}, true},
        {kCmdLanguageChinese, {2, 0, 1}, false}, {kCmdLanguageEnglish, {2, 0, 1}, false},
        {kCmdConnectUsb, {0, 0, 1}, true},       {kCmdConnectNet, {0, 0, 1}, false},
        {kCmdConnectUsb, {0, 3, 1}, false},      {kCmdConnectNet, {0, 3, 1}, true},
        {kCmdTogglePanel, {0, 0, 1}, true},      {kCmdTogglePanel, {0, 0, 0}, false},
        {kCmdAddPlotFile, {0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandChecked(c.id, c.in), c.checked) << c.id << " " << c.in.language;
    }
}

TEST(ReconnectWantedTest, OnlyWithEthernetSelectedAndTheLinkDown) {
    EXPECT_TRUE(ReconnectWanted(1, 0));
    EXPECT_FALSE(ReconnectWanted(1, 1));
    EXPECT_FALSE(ReconnectWanted(0, 0));
    EXPECT_FALSE(ReconnectWanted(0, 1));
}

TEST(CommandEnabledTest, LinkAndMarkCommandsWaitWhileAJobThreadExists) {
    struct Case {
        int id;
        bool job;
        bool enabled;
    };
    // Cancelling, starting and the machine parameters must stay available during a job; only the
    // connection commands and the alignment to marks are held back.
    const Case cases[] = {
        {kCmdConnectUsb, false, true},    {kCmdConnectUsb, true, false},
        {kCmdConnectNet, false, true},    {kCmdConnectNet, true, false},
        {kCmdReconnect, false, true},     {kCmdReconnect, true, false},
        {kCmdMachineParams, true, true},  {kCmdStartWork, true, true},
        {kCmdCancelWork, true, true},     {kCmdAddPlotFile, true, true},
        {kCmdAlignToMarks, false, true},  {kCmdAlignToMarks, true, false},
        {kCmdClearAlignment, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandEnabled(c.id, c.job), c.enabled) << c.id << " " << c.job;
    }
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

// The share is clamped, so 5000 of 2800 bytes still reads 100, and an empty stream counts as
// complete instead of dividing by zero.
TEST(JobProgressTest, SendingShowsTheAcknowledgedShareThenTheMachineState) {
    EXPECT_EQ(SendingProgress(0, 1000).percent, 0);
    EXPECT_EQ(SendingProgress(1400, 2800).percent, 50);
    EXPECT_EQ(SendingProgress(5000, 2800).percent, 100);
    EXPECT_EQ(SendingProgress(0, 0).percent, 100);  // empty stream
    // A stream larger than 2 GB does not overflow the percentage.
    EXPECT_EQ(SendingProgress(int64_t{3} << 40, int64_t{4} << 40).percent, 75);
    EXPECT_EQ(SendingProgress(1400, 2800).text, "正在发送数据 50%");
    EXPECT_EQ(MachineProgress(12).text, "机器正在工作");
    EXPECT_EQ(MachineProgress(0x1D).text, "机器已暂停");
}

}  // namespace
}  // namespace quorlax
