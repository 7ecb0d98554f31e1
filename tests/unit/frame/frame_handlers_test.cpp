/*
 * Drives CFrameHandlers without a window: a counting stub takes the list refreshes, and a recorder
 * collects messages and supplies the answers to questions. A typical test puts plot files into a
 * temporary directory, sets up settings and link state, calls a command and then checks the page
 * list, the files on disk, the refresh count and the recorded texts. Settings, link state and the
 * job-thread flag are reached through free functions and globals rather than through the handlers,
 * so the fixtures and some tests reset them. The second fixture swaps the file work for a live
 * connection, which its test opens again before each round.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "../link/link_fixture.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/frame_handlers.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/paths.h"
#include "core/platform/work_log.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Counts refresh requests instead of drawing. The count is never reset by the handlers, so a test
// either zeroes it, compares it with an earlier value or adds up all its commands.
struct CountingViews : FrameViews {
    void ShowJobList() override { ++shown; }
    int shown = 0;
};

// Declaration order matters: the runner is built on the document, and the handlers on document,
// runner and views, so each must come after what it is given. Destruction then runs the other way
// round.
class FrameHandlersTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        ResetLinkState();
        // The fonts come from the source tree, because AppDir below points at a temporary
        // directory that holds none.
        Settings().EnFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
        Settings().HzFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
        // Makes the temporary directory the program's own, which is how files a test puts there,
        // such as TestPlt/20x20.plt, are found by the commands.
        Settings().AppDir = dir.Path();
    }
    void TearDown() override {
        ResetLinkState();
        test::SettingsTest::TearDown();
    }
    // Gives the test its own copy of a fixture, since a command may delete the file it reads, as
    // with AutoDelPlt. An existing file of that name is replaced, and a folder within the name has
    // to be made beforehand.
    std::string Copy(const std::string& fixture, const std::string& name) {
        const std::string path = dir.File(name);
        WriteFile(path, ReadFile(DataPath(fixture)));
        return path;
    }
    TempDir dir;
    CQuorlaxDoc doc;
    CJobRunner runner{doc};
    CountingViews views;
    CFrameHandlers handlers{doc, runner, views};
    test::MessageRecorder messages;
};

// A read file and a refused one both stay: the data directory's files, which automatic work
// deletes or sets aside, come through the intake (DataDirScanTest).
TEST_F(FrameHandlersTest, OpenPlotFileAddsReadFilesAndLeavesEveryFileWhereItIs) {
    struct Case {
        const char* fixture;
        int status;
        size_t pages;
        int refreshes;
    };
    // Status 0 goes with one page and one refresh; a negative status means the file was refused,
    // so the list is untouched and no refresh is asked for.
    const Case cases[] = {
        {"plt/square.plt", 0, 1, 1},
        {"plt/nine_bytes.plt", -2, 0, 0},
        {"plt/df1.plt", -3, 0, 0},
    };
    for (const Case& c : cases) {
        // Emptying list and counter each round makes the expected numbers absolute: without it the
        // page from square.plt would still be counted in the refused cases.
        doc.DeleteAllPages();
        views.shown = 0;
        const std::string path = Copy(c.fixture, "in.plt");
        EXPECT_EQ(handlers.OpenPlotFile(path), c.status) << c.fixture;
        EXPECT_TRUE(FileExists(path)) << c.fixture;
        EXPECT_EQ(doc.pages.size(), c.pages) << c.fixture;
        EXPECT_EQ(views.shown, c.refreshes) << c.fixture;
    }
    // A file that isn't there gives 1, apart from both success and the negative refusals. The
    // status is the whole report: no message was shown in any of the four calls.
    EXPECT_EQ(handlers.OpenPlotFile(dir.File("missing.plt")), 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(FrameHandlersTest, AddFileReportsUnreadableFilesAndRefreshesInEveryCase) {
    handlers.AddPlotFileCommand("");  // cancelled
    EXPECT_EQ(views.shown, 1);
    // The same fixture that OpenPlotFile refuses silently with -3 brings up a message here, so the
    // message belongs to the command and not to the reading.
    handlers.AddPlotFileCommand(Copy("plt/df1.plt", "bad.plt"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件打开失败!"});
    EXPECT_EQ(views.shown, 2);
    EXPECT_TRUE(doc.pages.empty());

    const std::string kept = Copy("plt/square.plt", "kept.plt");
    handlers.AddPlotFileCommand(kept);
    EXPECT_TRUE(FileExists(kept));
    // Switched on only after kept.plt has been added, so the two files show both sides of the
    // setting: the first stays, the second is deleted once read.
    Settings().AutoDelPlt = 1;
    const std::string gone = Copy("plt/square.plt", "gone.plt");
    handlers.AddPlotFileCommand(gone);
    EXPECT_FALSE(FileExists(gone));
    EXPECT_EQ(doc.pages.size(), 2u);
    // One refresh per command: cancelled, unreadable, kept and deleted make four, although only
    // two of them added a page.
    EXPECT_EQ(views.shown, 4);
}

// What a reader left out of a file whose pages are added is shown and logged, for the add-file
// command and for the data directory alike; a file read whole says nothing.
TEST_F(FrameHandlersTest, WhatTheReaderLeftOutIsShownAndLoggedWhenThePagesAreAdded) {
    // Language 1 selects the English texts that the notices are compared with.
    SetDisp().Language = 1;
    ASSERT_TRUE(WorkLog().Open(dir.File("log/")));
    // One path gives the page something to cut, and two text elements give the count of 2 in the
    // notice.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm'>"
        "<path d='M0 0 L5 5' stroke='red'/><text x='1' y='1'>A</text><text>B</text></svg>";
    WriteFile(dir.File("drawing.svg"), svg);
    WriteFile(dir.File("scaled.plt"), "IN;SC0,1,0,1;IP0,0,10,10;PD1,1;");
    handlers.AddPlotFileCommand(dir.File("drawing.svg"));
    handlers.AddPlotFileCommand(dir.File("scaled.plt"));
    // The control case: it adds the third page but no third notice.
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "plain.plt"));
    EXPECT_EQ(doc.pages.size(), 3u);
    ASSERT_EQ(messages.Notices().size(), 2u);
    EXPECT_EQ(messages.Notices()[0],
              "drawing.svg: 2 text elements not converted (SVG text is not cut)");
    // rfind with position 0 tests for a prefix. Beyond the file name and the mention of --hpgl2,
    // the wording of this notice is left open.
    EXPECT_EQ(messages.Notices()[1].rfind("scaled.plt: ", 0), 0u) << messages.Notices()[1];
    EXPECT_NE(messages.Notices()[1].find("--hpgl2"), std::string::npos) << messages.Notices()[1];

    WriteFile(dir.File(kIntakeSettingsFile), "[Intake]\nSettleSeconds=0\n");
    // A directory apart from the one above, so that the scan meets dropped.svg alone and not the
    // drawings already added by command.
    TempDir data;
    Settings().DataDir = data.Path();
    WriteFile(data.File("dropped.svg"), svg);
    handlers.SetDataDirWatch([] { return true; });
    // The sum doesn't depend on which of the two scans takes the file, nor on the order in which
    // the operands are evaluated.
    EXPECT_EQ(handlers.OnScanDataDir() + handlers.OnScanDataDir(), 1);
    ASSERT_EQ(messages.Notices().size(), 3u);
    EXPECT_EQ(messages.Notices()[2],
              "dropped.svg: 2 text elements not converted (SVG text is not cut)");

    // Read while the log is still open, so the entries must have reached the file by now without
    // the help of Close.
    const std::string log = ReadFile(WorkLog().Path());
    WorkLog().Close();
    EXPECT_NE(
        log.find("File drawing.svg left out: 2 text elements not converted (SVG text is not cut)"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("File scaled.plt left out: "), std::string::npos) << log;
    EXPECT_NE(
        log.find("File dropped.svg left out: 2 text elements not converted (SVG text is not cut)"),
        std::string::npos)
        << log;
    // Stricter than looking for a "left out" entry: the file read whole must not be named in the
    // log at all.
    EXPECT_EQ(log.find("plain.plt"), std::string::npos) << log;
}

TEST_F(FrameHandlersTest, TestPlotReplacesTheListAndClearsItWhenTheFileIsMissing) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "b.plt"));
    ::mkdir(dir.File("TestPlt").c_str(), 0755);
    // The folder is made first, and the page name checked below shows that command 32702 loads
    // this file.
    Copy("plt/square.plt", "TestPlt/20x20.plt");
    handlers.TestPlotCommand(32702);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Name, "20x20.plt");
    // The earlier add commands refreshed too, so the next check measures the difference and not
    // the total.
    const int before = views.shown;
    // The old list is dropped even though nothing replaces it: the page from 32702 goes, one
    // refresh follows and no message is shown.
    handlers.TestPlotCommand(32704);  // not there
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_EQ(views.shown, before + 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(FrameHandlersTest, SaveListAppliesTheNamingRule) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    EXPECT_EQ(handlers.SaveListCommand(dir.File("job")), 0);
    EXPECT_TRUE(FileExists(dir.File("job.plt")));
    // An extension in capitals counts as present. If .plt were added regardless, the file would be
    // job.PLT.plt and the next check would fail.
    EXPECT_EQ(handlers.SaveListCommand(dir.File("job.PLT")), 0);
    EXPECT_TRUE(FileExists(dir.File("job.PLT")));
}

TEST_F(FrameHandlersTest, LanguageCommandsSpeakOnlyWhenTheLanguageChanges) {
    handlers.LanguageCommand(0);
    EXPECT_TRUE(messages.Texts().empty());
    handlers.LanguageCommand(1);
    EXPECT_EQ(SetDisp().Language, 1);
    handlers.LanguageCommand(1);
    handlers.LanguageCommand(0);
    EXPECT_EQ(SetDisp().Language, 0);
    // Four commands, two messages: 0 to 0 and 1 to 1 are silent, while 0 to 1 and 1 to 0 each
    // speak, in the language just chosen.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "You Changed the language settings,please restart the Application",
                  "语言设置改变，重启程序生效"}));
}

TEST_F(FrameHandlersTest, MachineParametersWarnWithoutLinkAndSuspendPollingAroundTheDialog) {
    Settings().PollEnabled = 1;
    // Starts at -1 so that a dialog that never ran can't be mistaken for one that saw polling off.
    int pollingInDialog = -1;
    // The callback stands in for the dialog. It runs although the link is down: the failed read
    // brings a warning but doesn't keep the dialog from opening.
    handlers.MachineParamsCommand([&] { pollingInDialog = Settings().PollEnabled; });
    EXPECT_EQ(pollingInDialog, 0);
    EXPECT_EQ(Settings().PollEnabled, 1);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"没有开机或者没有连接USB电缆，读取参数失败！"});
    LinkUp = 1;
    handlers.MachineParamsCommand([] {});
    // Still the one warning from before, so with the link up nothing was added.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// Guards against switching polling on unconditionally after the dialog, which would satisfy the
// previous test but start polling under a running job.
TEST_F(FrameHandlersTest, MachineParametersDuringAJobLeavePollingOff) {
    LinkUp = 1;
    SetJobThreadExists(true);
    Settings().PollEnabled = 0;  // a running job keeps it clear
    handlers.MachineParamsCommand([] {});
    EXPECT_EQ(Settings().PollEnabled, 0);
    SetJobThreadExists(false);
}

// A job may end or start while the dialog is open: polling afterwards follows what runs at the
// close, not what ran at the opening.
TEST_F(FrameHandlersTest, MachineParametersLeavePollingAsTheJobIsAtTheClose) {
    // The first two rows tell the rules apart. In {true, false, 1} polling was 0 at the opening,
    // and in {false, true, 0} it was 1, so restoring the saved value would give the wrong answer
    // in both.
    const struct {
        bool jobAtOpen;
        bool jobAtClose;
        int polling;
    } cases[] = {{true, false, 1}, {false, true, 0}, {true, true, 0}, {false, false, 1}};
    LinkUp = 1;
    for (const auto& c : cases) {
        SetJobThreadExists(c.jobAtOpen);
        Settings().PollEnabled = c.jobAtOpen ? 0 : 1;
        handlers.MachineParamsCommand([&] {
            // Holds for the idle rows as well, where polling was 1 just before the command.
            EXPECT_EQ(Settings().PollEnabled, 0);
            // The job's end switches polling on, its start off, as the runner does.
            Settings().SetPolling(c.jobAtClose ? 0 : 1);
            SetJobThreadExists(c.jobAtClose);
        });
        EXPECT_EQ(Settings().PollEnabled, c.polling) << c.jobAtOpen << c.jobAtClose;
    }
    // The flag is not a member of the fixture and would otherwise outlive this test.
    SetJobThreadExists(false);
}

// Start, pause and cancel act only as the control panel would enable their buttons, whichever
// way they are given.
TEST_F(FrameHandlersTest, WorkCommandsOnAnIdleMachineDoNothing) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    LinkUp = 1;
    MachineState = kStateReady;
    handlers.CancelCommand();
    handlers.PauseCommand();
    EXPECT_TRUE(messages.Messages().empty());  // not even the question
    EXPECT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(runner.PendingRequest(), kJobRequestNone);
    // The list has a page and the link is up, so the machine's state is what holds the start back.
    MachineState = 0;  // starting
    handlers.StartCommand();
    EXPECT_FALSE(runner.JobThreadExists());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(FrameHandlersTest, CancelWithoutAJobAsksThenEmptiesTheList) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    // A machine working a job this program did not start (one from before a restart).
    MachineState = kStateWorking;
    // Refusing the question must leave the list alone; accepting it further down empties it.
    messages.SetAnswer(MsgResult::Cancel);
    handlers.CancelCommand();
    EXPECT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(messages.Messages().back().text, "是否取消？");
    EXPECT_EQ(messages.Messages().back().caption, "注意");
    messages.SetAnswer(MsgResult::Ok);
    handlers.CancelCommand();  // the machine is absent: the command fails, the list goes anyway
    EXPECT_TRUE(doc.pages.empty());
    // Polling is on at the end even though the cancel command did not get through.
    EXPECT_EQ(Settings().PollEnabled, 1);
}

TEST_F(FrameHandlersTest, CloseAsksOnlyWhileAJobThreadExists) {
    // Without a job thread the answer is yes straight away, with no question recorded.
    EXPECT_TRUE(handlers.ConfirmClose());
    EXPECT_TRUE(messages.Texts().empty());
    SetJobThreadExists(true);
    messages.SetAnswer(MsgResult::Cancel);
    EXPECT_FALSE(handlers.ConfirmClose());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"机器正在运行,强行关闭可能造成死机!\n是否继续?"});
    messages.SetAnswer(MsgResult::Ok);
    EXPECT_TRUE(handlers.ConfirmClose());
}

TEST_F(FrameHandlersTest, JobDoneConsumesACopyAndRefreshes) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    // Two copies make both outcomes visible: the first finished job lowers the count from 2 to 1,
    // the second uses up the last copy and removes the page.
    doc.SetCopies(0, 2);
    SetJobThreadExists(true);
    views.shown = 0;
    EXPECT_EQ(handlers.OnJobDone(1), 1);
    EXPECT_EQ(doc.pages[0]->Copies, 1);
    // The handler itself clears the job flag and turns polling back on; the test does neither.
    EXPECT_FALSE(JobThreadExists());
    EXPECT_EQ(Settings().PollEnabled, 1);
    handlers.OnJobDone(1);
    EXPECT_TRUE(doc.pages.empty());
}

// A file settles over two scans (with no settle time set), so each step ticks twice. A file
// the reader refuses is set aside with a notice, unless the watch names who hears instead.
TEST_F(FrameHandlersTest, TicksScanTheDataDirectoryOnlyWhileTheWatchAllows) {
    WriteFile(dir.File(kIntakeSettingsFile), "[Intake]\nSettleSeconds=0\n");
    TempDir data;
    Settings().DataDir = data.Path();
    WriteFile(data.File("a.plt"), ReadFile(DataPath("plt/square.plt")));
    WriteFile(data.File("bad.plt"), ReadFile(DataPath("plt/nine_bytes.plt")));
    // Captured by reference, so changing it later opens the watch without setting it again.
    bool open = false;
    std::vector<ScanEvent::Kind> heard;
    handlers.SetDataDirWatch([&] { return open; },
                             [&](const ScanEvent& e) { heard.push_back(e.kind); });
    // While the watch is closed both files stay where they are: nothing is added and the listener
    // hears nothing.
    EXPECT_EQ(handlers.OnScanDataDir() + handlers.OnScanDataDir(), 0);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_TRUE(heard.empty());

    open = true;
    EXPECT_EQ(handlers.OnScanDataDir() + handlers.OnScanDataDir(), 1);
    EXPECT_EQ(doc.pages.size(), 1u);
    // Two files, two events. The refused one shows no notice, because a listener was named.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(messages.Notices().empty());
    // The stream fails to open because the file taken in has left the data directory.
    EXPECT_FALSE(std::ifstream(data.File("a.plt")).good());

    // Back to the window's way: warnings for what the scan could not take.
    handlers.SetDataDirWatch([] { return true; });
    WriteFile(data.File("bad2.plt"), ReadFile(DataPath("plt/nine_bytes.plt")));
    EXPECT_EQ(handlers.OnScanDataDir() + handlers.OnScanDataDir(), 0);
    EXPECT_EQ(messages.Notices().size(), 1u);
    // Unchanged from before: setting the watch again without a listener also drops the earlier
    // one.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(FrameHandlersTest, ArchiveThatCannotBeReadLeavesTheListAndSaysWhy) {
    handlers.AddPlotFileCommand(Copy("plt/square.plt", "a.plt"));
    EXPECT_FALSE(handlers.OpenArchiveCommand(DataPath("archive/broken_truncated_points.bin")));
    EXPECT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // Requires that some reason is given but leaves its wording open.
    EXPECT_FALSE(messages.Texts()[0].empty());
    EXPECT_TRUE(handlers.OpenArchiveCommand(DataPath("archive/good_two_pages.bin")));
    // The archive replaces the list: added to the page already there, its two pages would make
    // three.
    EXPECT_EQ(doc.pages.size(), 2u);
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

// The connection commands against a live Ethernet connection to the simulated machine: while a
// job thread exists neither the choice of link nor the connection may change under the job.
class LinkCommandsTest : public test::SimLinkTest {
  protected:
    // Clears the job flag before the base class takes the link down, even if a test ended before
    // doing so itself.
    void TearDown() override {
        SetJobThreadExists(false);
        test::SimLinkTest::TearDown();
    }
    CQuorlaxDoc doc;
    CJobRunner runner{doc};
    CountingViews views;
    CFrameHandlers handlers{doc, runner, views};
};

TEST_F(LinkCommandsTest, ConnectionChoiceAndReconnectActOnlyWithoutAJobThread) {
    struct Case {
        const char* name;
        int viaNetBefore;
        std::function<void(CFrameHandlers&)> command;
        int viaNetAfterIdle;
        bool connectedAfterIdle;
    };
    // Choosing USB while idle switches the setting from 1 to 0 and leaves the Ethernet connection
    // open. Choosing the network again, or reconnecting, keeps the setting at 1 but drops the
    // connection.
    const Case cases[] = {
        {"usb", 1, [](CFrameHandlers& h) { h.ConnectionCommand(0); }, 0, true},
        {"net", 1, [](CFrameHandlers& h) { h.ConnectionCommand(1); }, 1, false},
        {"reconnect", 1, [](CFrameHandlers& h) { h.ReconnectCommand(); }, 1, false},
    };
    for (const Case& c : cases) {
        for (const bool job : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (job ? " during a job" : " idle"));
            // Put back each round, because the idle USB round leaves it at 0.
            Settings().ConnectViaNet = c.viaNetBefore;
            // Sending a command brings the connection up again after a round that dropped it; the
            // assertions stop the test if there is nothing to lose.
            ASSERT_EQ(MyEth().SendCommand(CMD_STATUS), 0);
            ASSERT_TRUE(MyEth().Connected());
            LinkUp = 0;  // a lost link is when a reconnect would act
            SetJobThreadExists(job);
            c.command(handlers);
            // With a job thread, setting and connection must both be as they were before the
            // command, whatever the idle result would be.
            EXPECT_EQ(Settings().ConnectViaNet, job ? c.viaNetBefore : c.viaNetAfterIdle);
            EXPECT_EQ(MyEth().Connected(), job ? true : c.connectedAfterIdle);
            SetJobThreadExists(false);
        }
    }
}

}  // namespace
}  // namespace quorlax
