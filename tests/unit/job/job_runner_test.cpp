#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/frame/job_notices.h"
#include "core/job/point_record.h"
#include "core/link/machine_commands.h"
#include "core/platform/work_log.h"
#include "runner_fixture.h"

namespace quorlax {
namespace {

using test::RunnerTest;

// A machine of the given size with a round 100 pulses per millimetre, so that a pen line to
// 4000 plot units (100 mm) ends at 10000 pulses.
void SetMachine(sim::MachineModel& model, int lenX, int lenY, int outX = 10000, int outY = 10000) {
    // Only the model's parameter block changes here; Settings() takes the values over at the next
    // Connect, so this has to be called first. With both lengths at 100, a 100 mm line fills the
    // machine exactly: 100 mm x 100 pulses = 10000 pulses.
    CSettings machine;
    machine.MachineIP = MakeIPv4(127, 0, 0, 1);
    machine.XPulsePerMm = 100.0;
    machine.YPulsePerMm = 100.0;
    machine.MachineLenX = lenX;
    machine.MachineLenY = lenY;
    machine.XOutputPer1m = outX;
    machine.YOutputPer1m = outY;
    MachineParamBlock block{};
    PackParams(machine, block);
    model.SetParams(block);
}

TEST_F(RunnerTest, StartRefusedWithoutMessageUnlessConnectedExactlyReadyAndListed) {
    struct Case {
        int linkUp;
        uint8_t state;
        bool page;
    };
    // Each row breaks one condition. State 4 is the ready one; 0x14 has the same low four bits,
    // and 12 and 255 contain the bit of 4, so a masked comparison would wrongly accept them. The
    // last row is connected and ready but has no page.
    const Case cases[] = {
        {0, 4, true}, {1, 0x14, true}, {1, 12, true}, {1, 255, true}, {1, 4, false}};
    test::MessageRecorder messages;
    for (const Case& c : cases) {
        doc.DeleteAllPages();
        if (c.page) {
            AddLinePage();
        }
        LinkUp = c.linkUp;
        MachineState = c.state;
        EXPECT_EQ(runner->StartWork(), -1);
        EXPECT_EQ(runner->LastRefusal(), StartRefusal::NotReady);
        EXPECT_EQ(doc.pages.size(), c.page ? 1u : 0u);
    }
    // This test never connects, so the model must not have seen a single command: the refusal is
    // decided before anything is sent.
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(model.Codes().empty());
    EXPECT_FALSE(runner->JobThreadExists());
}

TEST_F(RunnerTest, FirstPageWithoutCurvesIsRemoved) {
    Connect();
    AddPage(1, {});
    AddLinePage();
    // One start removes the empty page and stops there; the line page behind it moves up but is
    // not started by the same call. The single list change counted below is that removal.
    EXPECT_EQ(runner->StartWork(), -1);
    EXPECT_EQ(runner->LastRefusal(), StartRefusal::EmptyPage);
    EXPECT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(listener.listChanges, 1);
}

// The job's extent plus the machine's job origin may reach the machine's length but not pass it.
TEST_F(RunnerTest, SizeCheckAcceptsTheMachineLengthAndRefusesOnePulseMore) {
    struct Case {
        int outX, outY;  // actual travel per metre, shifts the extent by a pulse
        int32_t originX;
        StartRefusal expected;
        const char* message;
    };
    const Case cases[] = {
        {10000, 10000, 0, StartRefusal::None, nullptr},             // 10000 + 0 = 10000
        {9999, 10000, 0, StartRefusal::OutOfSizeX, "OutofSize X"},  // 10001
        {10000, 9999, 0, StartRefusal::OutOfSizeY, "OutofSize Y"},
        {10000, 10000, 1, StartRefusal::OutOfSizeX, "OutofSize X"},  // origin adds
        {9999, 10000, -1, StartRefusal::None, nullptr},
    };
    int32_t originX = 0;
    hooked.afterReply = [&originX](uint8_t code, char* reply, int size) {
        if (code == CMD_READ_JOB_ORIGIN && size == 8) {
            std::memcpy(reply, &originX, 4);
        }
    };
    SetDisp().Language = 0;  // the size messages are English whatever the language
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outX << " " << c.outY << " " << c.originX);
        SetMachine(model, 100, 100, c.outX, c.outY);
        Connect();
        originX = c.originX;
        doc.DeleteAllPages();
        AddLinePage();
        AddLinePage();
        test::MessageRecorder messages;
        int result = runner->StartWork();
        if (c.expected == StartRefusal::None) {
            ASSERT_EQ(result, 0);
            ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
            EXPECT_EQ(doc.pages.size(), 1u);
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(runner->LastRefusal(), c.expected);
            // The refusal first; the second line says where the pages were kept.
            ASSERT_EQ(messages.Texts().size(), 1u);
            const std::string text = messages.Texts()[0];
            EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
            // Its last line names the command that makes panels the table holds.
            EXPECT_EQ(text.substr(text.rfind('\n') + 1),
                      "可用“分块...”把页面分成台面放得下的几块。");
            EXPECT_NE(text.find("“分块...”"), std::string::npos);
            EXPECT_TRUE(doc.pages.empty());
            EXPECT_TRUE(runner->Job().workPage.Curves.empty());
            EXPECT_FALSE(runner->JobThreadExists());
        }
    }
}

// Points that do not fit 32 bits, or that lie further from the machine's zero point than the
// machine is long on either side, never reach the machine; small negative knife offsets at the
// origin do.
TEST_F(RunnerTest, PointsOffTheMachineRefuseTheJob) {
    struct Case {
        const char* name;
        std::function<void()> settings;  // after the parameters were read from the machine
        PointList points;                // one curve of the tool below
        int32_t tool;
        int32_t originX;
        StartRefusal expected;
    };
    const double nan = std::nan("");
    const PointList line = {{0, 0}, {4000, 4000}};  // 100 mm, 10000 pulses
    const Case cases[] = {
        {"plain", [] {}, line, ToolPen, 0, StartRefusal::None},
        {"knife offset below zero",
         [] { Settings().FullCutOffsetX = -20; },
         {{0, 0}, {2000, 2000}},
         ToolFullCut,
         0,
         StartRefusal::None},
        {"mirrored, reaching back the machine length", [] { Settings().PLTSCALE = -1000; }, line,
         ToolPen, 0, StartRefusal::None},
        {"mirrored, one machine length and more", [] { Settings().PLTSCALE = -1001; }, line,
         ToolPen, 0, StartRefusal::OutOfSizeX},
        {"mirrored, origin one pulse lower", [] { Settings().PLTSCALE = -1000; }, line, ToolPen, -1,
         StartRefusal::OutOfSizeX},
        {"negative travel per metre", [] { Settings().YOutputPer1m = -5000; }, line, ToolPen, 0,
         StartRefusal::OutOfSizeY},
        {"coordinates near 2e9",
         [] {},
         {{0, 0}, {2000000000, 0}},
         ToolPen,
         0,
         StartRefusal::DataOverflow},
        {"travel per metre 0", [] { Settings().XOutputPer1m = 0; }, line, ToolPen, 0,
         StartRefusal::DataOverflow},
        {"pulse factor NaN", [nan] { Settings().YPulsePerMm = nan; }, line, ToolPen, 0,
         StartRefusal::DataOverflow},
        {"knife offset beyond 32 bits", [] { Settings().HalfCutOffsetX = INT32_MIN; }, line,
         ToolHalfCut, 0, StartRefusal::DataOverflow},
        {"Y margin beyond 32 bits", [] { Settings().YStartPlotPos = 107374183; }, line, ToolPen, 0,
         StartRefusal::DataOverflow},
        {"offset pushes a fitting point over",
         [] { Settings().HalfCutOffsetY = 100000; },
         {{0, 0}, {0, 858993000}},
         ToolHalfCut,
         0,
         StartRefusal::DataOverflow},
    };
    int32_t originX = 0;
    hooked.afterReply = [&originX](uint8_t code, char* reply, int size) {
        if (code == CMD_READ_JOB_ORIGIN && size == 8) {
            std::memcpy(reply, &originX, 4);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMachine(model, 100, 100);
        Connect();
        c.settings();
        originX = c.originX;
        doc.DeleteAllPages();
        COnePage& page = AddPage(1, {c.points});
        page.Curves[0]->ToolType = c.tool;
        test::MessageRecorder messages;
        const int result = runner->StartWork();
        if (c.expected == StartRefusal::None) {
            ASSERT_EQ(result, 0);
            ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(runner->LastRefusal(), c.expected);
            ASSERT_EQ(messages.Texts().size(), 1u);
            // Points the stream cannot convert are not a page of too many points.
            EXPECT_EQ(messages.Texts()[0].find("拆分任务"), std::string::npos);
            EXPECT_TRUE(doc.pages.empty());
            EXPECT_TRUE(runner->Job().workPage.Curves.empty());
            EXPECT_FALSE(runner->JobThreadExists());
        }
        Settings().PLTSCALE = 1000;
        Settings().YStartPlotPos = 0;
        Settings().FullCutOffsetX = 0;
        Settings().HalfCutOffsetX = 0;
        Settings().HalfCutOffsetY = 0;
    }
}

// A page of more points than one job carries is refused with "Data Overflow"; the message's last
// line names the command that splits it into jobs.
TEST_F(RunnerTest, DataOverflowNamesTheJobSplit) {
    SetMachine(model, 100, 100);
    Connect();
    PointList many;
    for (int32_t i = 0; i <= kMaxJobNodes; ++i) {
        many.push_back({i * 100, i % 2 * 100});  // a zig-zag: no point is collinear
    }
    AddPage(1, {many});
    test::MessageRecorder messages;
    EXPECT_EQ(runner->StartWork(), -1);
    EXPECT_EQ(runner->LastRefusal(), StartRefusal::DataOverflow);
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::string text = messages.Texts()[0];
    EXPECT_EQ(text.substr(0, text.find('\n')), "Data Overflow");
    EXPECT_EQ(text.substr(text.rfind('\n') + 1),
              "可用“拆分任务...”把页面分成机器容纳得下的几个任务。");
}

TEST_F(RunnerTest, OneJobOverEitherLinkSendsBeginStreamAndStartThenWatches) {
    for (bool net : {false, true}) {
        SCOPED_TRACE(net ? "net" : "usb");
        UseNet(net);
        Connect();
        doc.DeleteAllPages();
        AddPage(1, {{{0, 0}, {4000, 0}, {4000, 4000}}, {{100, 100}, {200, 300}}});
        size_t framesBefore = model.Frames().size();
        ASSERT_EQ(runner->StartWork(), 0);
        EXPECT_EQ(Settings().PollEnabled.load(), 0);
        EXPECT_TRUE(runner->JobThreadExists());
        ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
        EXPECT_EQ(doneCodes.back(), kJobDoneEnded);
        EXPECT_EQ(runner->LastOutcome().sendResult, 0);

        std::vector<std::vector<uint8_t>> frames = model.Frames();
        std::vector<uint8_t> codes;
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            codes.push_back(frames[i][1]);
        }
        ASSERT_GE(codes.size(), 4u);
        EXPECT_EQ(
            (std::vector<uint8_t>(codes.begin(), codes.begin() + 4)),
            (std::vector<uint8_t>{CMD_READ_JOB_ORIGIN, CMD_JOB_BEGIN, CMD_START_NOW, CMD_STATUS}));
        ExpectRunnersJobSent(frames[framesBefore + 2]);

        EXPECT_TRUE(doc.pages.empty());
        EXPECT_EQ(Settings().PollEnabled.load(), 1);
        EXPECT_EQ(Settings().NextStartConfirm.load(), 0);
        EXPECT_FALSE(runner->JobThreadExists());
        // The work data stays until the next start.
        EXPECT_FALSE(runner->Job().workPage.Curves.empty());
        EXPECT_FALSE(runner->Job().nodes.Nodes.empty());
    }
}

// Fixture whose simulated operator never confirms. With FirstPageConfirm set, a started job stays
// paused until the test resumes, cancels or closes, which gives a stable point for testing what
// happens in the middle of a job.
class RunnerTestNeverConfirmed : public RunnerTest {
  protected:
    // Static because it is called to build the argument of the base constructor, before the
    // object's own members exist.
    static sim::SimOptions Options() {
        sim::SimOptions options = test::FastMachine();
        options.timing.confirmMs = -1;
        return options;
    }
    RunnerTestNeverConfirmed() : RunnerTest(Options()) {}
};

// The machine waits for a confirmation on its panel that never comes: state 13 until resumed.
TEST_F(RunnerTestNeverConfirmed, PausedMachineKeepsTheJobWaitingAndRequestsAreRelayed) {
    Settings().FirstPageConfirm = 1;
    Connect();
    AddLinePage();
    ASSERT_EQ(runner->StartWork(), 0);
    int queriesBefore = Count(CMD_STATUS);
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) >= queriesBefore + 8; }));
    EXPECT_TRUE(doneCodes.empty());
    EXPECT_TRUE(runner->JobThreadExists());
    EXPECT_EQ(MachineState.load(), kStatePaused);
    EXPECT_GE(Count(CMD_READ_POSITION), 7);
    EXPECT_EQ(Count(CMD_START_AFTER_CONFIRM), 1);

    runner->OnPauseCommand();
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_PAUSE) == 1; }));
    ASSERT_TRUE(RunUntil([&] { return runner->PendingRequest() == kJobRequestNone; }));
    EXPECT_TRUE(doneCodes.empty());

    runner->OnStartCommand();  // the machine is paused: a resume request
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneEnded});
    EXPECT_EQ(Count(CMD_RESUME), 1);
}

// The machine took the start but its reply was lost: the state it reports settles it, and the
// job is watched (and cancelled) as a started one instead of failing with -3. Paused counts too:
// a start that waits for the operator's confirmation.
TEST_F(RunnerTestNeverConfirmed, StartWhoseReplyIsLostIsWatchedWhenTheMachineHasTheJob) {
    for (const int confirm : {0, 1}) {
        SCOPED_TRACE(confirm);
        Settings().FirstPageConfirm = confirm;
        const uint8_t start = confirm != 0 ? CMD_START_AFTER_CONFIRM : CMD_START_NOW;
        // Comes before Connect, so that no fault left from the previous round can hit the commands
        // of connecting.
        model.ClearInjectedFaults();
        Connect();
        doc.DeleteAllPages();
        AddLinePage();
        model.InjectFault(start, 0, 1, true);
        test::MessageRecorder messages;
        const size_t done = doneCodes.size();
        ASSERT_EQ(runner->StartWork(), 0);
        // Without confirmation the job runs to its end by itself. With it the machine stays
        // paused: three further position reads prove that the job is being watched, and only a
        // cancel ends it.
        if (confirm != 0) {
            const int positions = Count(CMD_READ_POSITION);
            ASSERT_TRUE(RunUntil([&] { return Count(CMD_READ_POSITION) >= positions + 3; }));
            EXPECT_EQ(doneCodes.size(), done);
            runner->OnCancelCommand();
        }
        ASSERT_TRUE(RunUntilJobDone(done + 1));
        EXPECT_EQ(runner->LastOutcome().sendResult, 0);
        EXPECT_TRUE(messages.Texts().empty());
        // The lost reply must not lead to a second start, which could work the page twice. Each
        // round uses its own start code, so the count is 1 in both.
        EXPECT_EQ(Count(start), 1);
        EXPECT_EQ(doneCodes.back(), confirm != 0 ? kJobDoneCancelled : kJobDoneEnded);
        EXPECT_EQ(CodesFrom(start)[1], CMD_STATUS);
        if (confirm != 0) {
            EXPECT_EQ(Count(CMD_CANCEL), 2);
        }
        EXPECT_TRUE(doc.pages.empty());
    }
}

TEST_F(RunnerTest, StateOtherThanWorkingOrPausedAtTheFirstQueryEndsTheJobAtOnce) {
    for (uint8_t state : {kStateProcessingData, kStateReady}) {
        SCOPED_TRACE(int{state});
        model.ForceState(kStateReady);
        Connect();
        AddLinePage();
        // Sets the state right after the reply to the start, before the job's first query can be
        // sent, so that this query already finds the state under test.
        hooked.afterReply = [&](uint8_t code, char*, int) {
            if (code == CMD_START_NOW) {
                model.ForceState(state);
            }
        };
        ASSERT_EQ(runner->StartWork(), 0);
        ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
        EXPECT_EQ(doneCodes.back(), kJobDoneEnded);
        // The list begins at the latest start command, which is why the second round sees just its
        // own two codes: one query was enough to end the job.
        EXPECT_EQ(CodesFrom(CMD_START_NOW), (std::vector<uint8_t>{CMD_START_NOW, CMD_STATUS}));
        // The hook refers to the loop's own variable and must not outlive the round.
        hooked.afterReply = nullptr;
        model.ForceState(kStateReady);
    }
}

TEST_F(RunnerTest, CancelWhileSendingIsActedOnAtTheFirstQueryAndSentTwice) {
    Connect();
    AddLinePage(3);
    AddLinePage();
    hooked.beforeBulk = [&](int) {
        runner->OnCancelCommand();
        return -1;
    };
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneCancelled});
    EXPECT_EQ(runner->LastOutcome().waitResult, 3);
    EXPECT_EQ(CodesFrom(CMD_START_NOW),
              (std::vector<uint8_t>{CMD_START_NOW, CMD_STATUS, CMD_CANCEL, CMD_CANCEL}));
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_EQ(Settings().NextStartConfirm.load(), 0);
    EXPECT_EQ(runner->PendingRequest(), kJobRequestNone);
}

// The work log of a test, opened in a folder of its own.
class LoggedRun {
  public:
    LoggedRun() { WorkLog().Open(dir_.File("log")); }
    ~LoggedRun() { WorkLog().Close(); }
    LoggedRun(const LoggedRun&) = delete;
    LoggedRun& operator=(const LoggedRun&) = delete;
    std::string Text() const { return test::ReadFile(dir_.File("log/work.log")); }

  private:
    test::TempDir dir_;
};

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A send that keeps failing before its start command is given up after its tries, the copy
// consumed and held as failed; a start that may have reached the machine is never sent twice
// and its copy is held as unsure.
TEST_F(RunnerTest, FailedSendConsumesACopyAndNamesTheStep) {
    struct Case {
        bool net;
        int language;
        int expected;
        const char* message;
        int begins;        // command 16 sent this often
        const char* held;  // the reason in the held file's name
    };
    const Case cases[] = {
        {false, 0, -1, "发送命令失败,错误码 -1", kSendTries, "-send-failed.joblist"},
        {false, 1, -2, "Send Command failed -2", kSendTries, "-send-failed.joblist"},
        {true, 1, -2, "Send Command failed -2", kSendTries, "-send-failed.joblist"},
        {false, 1, -3, "Send Command failed -3", 1, "-unsure.joblist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir appDir;
        Settings().AppDir = appDir.Path();
        LoggedRun log;
        UseNet(c.net);
        SetDisp().Language = c.language;
        Connect();
        doc.DeleteAllPages();
        AddLinePage(2);
        model.ClearInjectedFaults();
        hooked.beforeBulk = nullptr;
        if (c.expected == -1) {
            model.InjectFault(CMD_JOB_BEGIN, 0, kSendTries, true);
        } else if (c.expected == -3) {
            // Neither the start nor the state queries after it are answered: whether the
            // machine took the job cannot be known.
            model.InjectFault(CMD_START_NOW, 0, 1, true);
            model.InjectFault(CMD_STATUS, 0, kLinkLossFailures, true);
        } else if (c.net) {
            model.InjectFault(sim::kChunkAck, 0, kSendTries, true);
        } else {
            hooked.beforeBulk = [](int size) { return size - 1; };
        }
        const int beginsBefore = Count(CMD_JOB_BEGIN);
        test::MessageRecorder messages;
        ASSERT_EQ(runner->StartWork(), 0);
        ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
        EXPECT_EQ(doneCodes.back(), kJobDoneEnded);
        EXPECT_EQ(runner->LastOutcome().sendResult, c.expected);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Count(CMD_JOB_BEGIN) - beginsBefore, c.begins);
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(doc.pages[0]->Copies, 1);
        EXPECT_EQ(Settings().NextStartConfirm.load(), c.expected == -3 ? 1 : 0);
        const std::vector<std::string> held = test::FilesIn(appDir.File("held"));
        ASSERT_EQ(held.size(), 1u);
        EXPECT_NE(held[0].find(c.held), std::string::npos) << held[0];
        // Each failed try but the last is in the work log.
        const std::string logged = log.Text();
        EXPECT_EQ(Occurrences(logged, c.language == 0 ? "发送失败" : "Send failed: "),
                  static_cast<size_t>(c.begins - 1))
            << logged;
        // Let the machine forget the half-received job.
        Settings().NextStartConfirm = 0;
        MyCommu().SendCommand(CMD_CANCEL);
    }
}

// The machine never took a job whose send failed before the start command: it is sent again
// after a pause and worked once, over either link, and the work log says the failed try.
TEST_F(RunnerTest, SendFailedBeforeTheStartIsTriedAgainAndWorkedOnce) {
    struct Case {
        const char* name;
        bool net;
        int fault;  // the target of one unanswered reply; 0: a USB stream cut short once
    };
    const Case cases[] = {
        {"begin unanswered", false, CMD_JOB_BEGIN},
        {"begin unanswered", true, CMD_JOB_BEGIN},
        {"chunk unacknowledged", true, sim::kChunkAck},
        {"stream cut short", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.net ? " net" : " usb"));
        test::TempDir appDir;
        Settings().AppDir = appDir.Path();
        LoggedRun log;
        SetDisp().Language = 1;
        UseNet(c.net);
        Connect();
        doc.DeleteAllPages();
        AddLinePage();
        model.ClearInjectedFaults();
        int cut = c.fault == 0 ? 1 : 0;
        hooked.beforeBulk = [&cut](int size) { return cut-- > 0 ? size - 1 : -1; };
        if (c.fault != 0) {
            model.InjectFault(c.fault, 0, 1, true);
        }
        const int begins = Count(CMD_JOB_BEGIN);
        const int finished = model.JobsFinished();
        test::MessageRecorder messages;
        ASSERT_EQ(runner->StartWork(), 0);
        ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
        EXPECT_EQ(runner->LastOutcome().sendResult, 0);
        EXPECT_EQ(runner->LastOutcome().sendTries, 2);
        EXPECT_FALSE(runner->LastOutcome().unsure);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(Count(CMD_JOB_BEGIN) - begins, 2);
        EXPECT_EQ(model.JobsFinished() - finished, 1);
        EXPECT_TRUE(doc.pages.empty());
        EXPECT_TRUE(test::FilesIn(appDir.File("held")).empty());
        const std::string logged = log.Text();
        EXPECT_EQ(Occurrences(logged, "Send failed: "), 1u) << logged;
        EXPECT_NE(logged.find("try 1 of 3"), std::string::npos) << logged;
        EXPECT_NE(logged.find("Job finished"), std::string::npos) << logged;
        hooked.beforeBulk = nullptr;
    }
}

// A connection reset right after the machine took the start: the machine is asked on a new
// connection, has the job, and the job is watched to its end, sent once.
TEST_F(RunnerTest, ResetRightAfterTheStartIsWatchedAsAStartedJob) {
    test::TempDir appDir;
    Settings().AppDir = appDir.Path();
    UseNet(true);
    Connect();
    AddLinePage();
    sim::SimFaults faults;
    faults.resetAtJobFrame = 3;  // command 16, the one chunk of the stream, the start
    model.SetFaults(faults);
    test::MessageRecorder messages;
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(runner->LastOutcome().sendResult, 0);
    EXPECT_FALSE(runner->LastOutcome().unsure);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Count(CMD_START_NOW), 1);
    EXPECT_EQ(model.JobsFinished(), 1);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_TRUE(test::FilesIn(appDir.File("held")).empty());
}

// A job whose end is not a normal one is not counted as worked: its copy is held apart as
// unsure, and the notice and the work log say why.
TEST_F(RunnerTest, JobEndingOtherThanNormallyHoldsItsCopyAsUnsure) {
    struct Case {
        const char* name;
        int startReply;  // the state the start's reply carries; -1 as the machine answers
        uint8_t after;   // the machine's state from the start on
        bool unsure;
        const char* cause;
    };
    const Case cases[] = {
        {"memory error at the start", kStateMemoryError, kStateMemoryError, true,
         "never reported it working; state 15, a memory error"},
        {"restart at the start", kStateInitialising, kStateInitialising, true,
         "never reported it working; state 0, the machine restarted"},
        {"memory error while working", -1, kStateMemoryError, true,
         "ended it in state 15, a memory error"},
        {"never working", kStateProcessingData, kStateReady, true,
         "never reported it working; state 4"},
        {"worked", -1, kStateReady, false, ""},
    };
    SetDisp().Language = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir appDir;
        Settings().AppDir = appDir.Path();
        LoggedRun log;
        model.ForceState(kStateReady);
        Connect();
        doc.DeleteAllPages();
        AddLinePage(2);
        hooked.afterReply = [&](uint8_t code, char* reply, int) {
            if (code == CMD_START_NOW) {
                model.ForceState(c.after);
                if (c.startReply >= 0) {
                    reply[0] = static_cast<char>(c.startReply);
                }
            }
        };
        test::MessageRecorder notices;
        ASSERT_EQ(runner->StartWork(), 0);
        ASSERT_TRUE(RunUntilJobDone(doneCodes.size() + 1));
        hooked.afterReply = nullptr;
        const JobOutcome& outcome = runner->LastOutcome();
        EXPECT_EQ(doneCodes.back(), kJobDoneEnded);
        EXPECT_EQ(outcome.unsure, c.unsure);
        EXPECT_EQ(outcome.endState, c.after);
        // One copy leaves the list either way: worked, or kept apart.
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(doc.pages[0]->Copies, 1);
        const std::vector<std::string> held = test::FilesIn(appDir.File("held"));
        const std::string logged = log.Text();
        if (c.unsure) {
            ASSERT_EQ(held.size(), 1u);
            EXPECT_NE(held[0].find("-unsure.joblist"), std::string::npos) << held[0];
            EXPECT_EQ(logged.find("Job finished"), std::string::npos) << logged;
            EXPECT_NE(logged.find("Job end unsure"), std::string::npos) << logged;
            EXPECT_NE(logged.find(c.cause), std::string::npos) << logged;
            EXPECT_TRUE(notices.Texts().empty());
            ASSERT_FALSE(notices.Notices().empty());
            EXPECT_NE(notices.Notices().back().find(held[0]), std::string::npos);
            EXPECT_NE(JobEndNotice(kJobDoneEnded, outcome, "p").text.find("unsure"),
                      std::string::npos);
            // The machine asks on its panel before it works the next copy.
            EXPECT_EQ(Settings().NextStartConfirm.load(), 1);
        } else {
            EXPECT_TRUE(held.empty());
            EXPECT_NE(logged.find("Job finished"), std::string::npos) << logged;
        }
        Settings().NextStartConfirm = 0;
    }
}

// The unsure copy is the page the job was started on: when that page left the list meanwhile,
// the page now first (never worked) is not kept as unsure.
TEST_F(RunnerTest, AnUnsureCopyIsNeverAnotherPage) {
    test::TempDir appDir;
    Settings().AppDir = appDir.Path();
    model.ForceState(kStateReady);
    Connect();
    AddLinePage(1);
    AddLinePage(3);
    hooked.afterReply = [&](uint8_t code, char*, int) {
        if (code == CMD_START_NOW) {
            model.ForceState(kStateMemoryError);
        }
    };
    ASSERT_EQ(runner->StartWork(), 0);
    doc.DeletePage(0);  // the worked page leaves the list
    ASSERT_TRUE(RunUntilJobDone());
    hooked.afterReply = nullptr;
    ASSERT_TRUE(runner->LastOutcome().unsure);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Copies, 3);
    EXPECT_TRUE(test::FilesIn(appDir.File("held")).empty());
}

// A cancel the machine answers still working is not confirmed, with a job thread and without.
TEST_F(RunnerTest, CancelAnsweredStillWorkingIsNotConfirmed) {
    SetDisp().Language = 1;
    Connect();
    hooked.afterReply = [](uint8_t code, char* reply, int) {
        if (code == CMD_CANCEL) {
            reply[0] = static_cast<char>(kStateWorking);
        }
    };
    runner->OnCancelCommand();
    EXPECT_FALSE(runner->LastCancelConfirmed());
    EXPECT_TRUE(runner->LastCancelAnsweredWorking());

    model.ForceState(kStateReady);
    Connect();
    AddLinePage();
    hooked.beforeBulk = [&](int) {
        runner->OnCancelCommand();
        return -1;
    };
    test::MessageRecorder messages;
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneCancelled});
    EXPECT_FALSE(runner->LastCancelConfirmed());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kCancelNotTakenEn});
    hooked.afterReply = nullptr;
    hooked.beforeBulk = nullptr;
    MyCommu().SendCommand(CMD_CANCEL);
    EXPECT_TRUE(CancelTaken(kStateReady));
    EXPECT_FALSE(CancelTaken(kStatePaused));
}

TEST_F(RunnerTest, EthernetChunkAcknowledgementsAreReportedAsProgress) {
    UseNet(true);
    Connect();
    PointList zigzag;
    for (int i = 0; i < 300; ++i) {
        zigzag.push_back({i * 10, (i % 2) * 2000});
    }
    AddPage(1, {zigzag});
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntilJobDone());
    int64_t total = static_cast<int64_t>(runner->Job().nodes.Nodes.size() * kPointRecordSize);
    ASSERT_GT(total, 2 * kEthChunkSize);
    std::lock_guard lock(listener.mutex);
    ASSERT_EQ(listener.progress.size(),
              static_cast<size_t>((total + kEthChunkSize - 1) / kEthChunkSize));
    for (size_t i = 0; i < listener.progress.size(); ++i) {
        EXPECT_EQ(listener.progress[i].second, total);
        EXPECT_EQ(listener.progress[i].first,
                  std::min<int64_t>(total, static_cast<int64_t>(i + 1) * kEthChunkSize));
    }
}

TEST_F(RunnerTest, NoSecondStartWhileAJobThreadExists) {
    Connect();
    AddLinePage(2);
    ASSERT_EQ(runner->StartWork(), 0);
    // Even if the machine claims to be ready, the work data of the running job stays as it is.
    const Node* nodes = runner->Job().nodes.Nodes.data();
    size_t count = runner->Job().nodes.Nodes.size();
    LinkUp = 1;
    MachineState = kStateReady;
    EXPECT_EQ(runner->StartWork(), -1);
    EXPECT_EQ(runner->LastRefusal(), StartRefusal::JobRunning);
    EXPECT_EQ(runner->Job().nodes.Nodes.data(), nodes);
    EXPECT_EQ(runner->Job().nodes.Nodes.size(), count);
    ASSERT_TRUE(RunUntilJobDone());
}

// The runner's job is its own: a job prepared elsewhere while the stream goes out (a stream
// written to a file, say) changes neither the stream nor the node count and width the start
// command carries.
TEST_F(RunnerTest, AJobPreparedElsewhereDuringTheSendLeavesTheRunnersJobAlone) {
    Connect();
    AddLinePage();
    PreparedJob other;
    COnePage wide;
    CCurve& curve = wide.AppendNewCurve();
    for (int i = 0; i < 50; ++i) {
        curve.AddPoint(8000 * i, 4000 * (i % 2));
    }
    hooked.beforeBulk = [&](int) {
        EXPECT_EQ(PrepareJob(wide, JobSettings::FromSettings(), other), JobPreparation::Ready);
        return -1;
    };
    const size_t framesBefore = model.Frames().size();
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(runner->LastOutcome().sendResult, 0);
    ASSERT_FALSE(other.nodes.Nodes.empty());

    EXPECT_EQ(runner->Job().workPage.Curves.size(), 1u);
    ASSERT_NE(runner->Job().nodes.Nodes.size(), other.nodes.Nodes.size());
    const std::vector<uint8_t> start = model.Frames()[framesBefore + 2];
    ASSERT_EQ(start[1], CMD_START_NOW);
    ExpectRunnersJobSent(start);
}

TEST_F(RunnerTest, CancelWithoutJobSendsCancelAndEmptiesTheList) {
    Connect();
    AddLinePage();
    AddLinePage();
    runner->OnCancelCommand();
    EXPECT_EQ(Count(CMD_CANCEL), 1);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_EQ(Settings().PollEnabled.load(), 1);
    EXPECT_EQ(listener.listChanges, 1);
    // Pause without a job changes nothing.
    runner->OnPauseCommand();
    EXPECT_EQ(runner->PendingRequest(), kJobRequestNone);
}

// Job-done handling alone, as the window thread sees it.
TEST_F(RunnerTest, JobDoneCountsCopiesDownAndClearsAfterCancel) {
    struct Case {
        int copies;
        int doneCode;
        int autoStart;
        size_t pagesAfter;
        int copiesAfter;
        int nextConfirm;
    };
    // The first row goes from 3 copies to 2 and keeps both pages. At 1, 0 or -1 the page is used
    // up, so the copy count checked is that of the second page. After a normal end
    // NextStartConfirm follows AutoStartWork; after a cancel it stays 0 even with AutoStartWork
    // on, and the list is emptied.
    const Case cases[] = {
        {3, kJobDoneEnded, 0, 2, 2, 0},  {2, kJobDoneEnded, 1, 2, 1, 1},
        {1, kJobDoneEnded, 1, 1, 1, 1},  {0, kJobDoneEnded, 0, 1, 1, 0},
        {-1, kJobDoneEnded, 0, 1, 1, 0}, {3, kJobDoneCancelled, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.copies << " " << c.doneCode);
        doc.DeleteAllPages();
        AddLinePage(c.copies);
        AddLinePage(1);
        Settings().AutoStartWork = c.autoStart;
        Settings().NextStartConfirm = 0;
        // Stands for the running job, during which polling is off; handling the done code has to
        // switch it on again.
        Settings().PollEnabled = 0;
        EXPECT_EQ(runner->OnJobDone(c.doneCode), 1);
        EXPECT_EQ(doc.pages.size(), c.pagesAfter);
        if (c.pagesAfter > 0) {
            EXPECT_EQ(doc.pages[0]->Copies, c.copiesAfter);
        }
        EXPECT_EQ(Settings().PollEnabled.load(), 1);
        EXPECT_EQ(Settings().NextStartConfirm.load(), c.nextConfirm);
        EXPECT_FALSE(runner->JobThreadExists());
    }
}

TEST_F(RunnerTest, ClosingWhileTheStreamGoesOutWaitsForItAndStartsNothing) {
    Connect();
    AddLinePage();
    std::atomic<bool> closed{false};
    std::thread closer;
    bool closedDuringTransfer = true;
    hooked.beforeBulk = [&](int) {
        closer = std::thread([&] {
            runner->Close();
            closed = true;
        });
        // Close must wait while the stream is being packed and sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        closedDuringTransfer = closed.load();
        return -1;
    };
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return closed.load(); }));
    closer.join();
    runner->WaitForJobThread();
    EXPECT_FALSE(closedDuringTransfer);
    EXPECT_TRUE(runner->Job().workPage.Curves.empty());
    EXPECT_TRUE(runner->Job().nodes.Nodes.empty());
    EXPECT_EQ(Count(CMD_START_NOW), 0);
    EXPECT_TRUE(doneCodes.empty());
    LinkUp = 1;
    MachineState = kStateReady;
    EXPECT_EQ(runner->StartWork(), -1);
    EXPECT_EQ(runner->LastRefusal(), StartRefusal::Closed);
}

TEST_F(RunnerTestNeverConfirmed, ClosingWhileTheJobRunsStopsWatchingWithoutReport) {
    Settings().FirstPageConfirm = 1;
    Connect();
    AddLinePage();
    ASSERT_EQ(runner->StartWork(), 0);
    int queriesBefore = Count(CMD_STATUS);
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) >= queriesBefore + 2; }));
    runner->Close();
    runner->WaitForJobThread();
    EXPECT_TRUE(doneCodes.empty());
    EXPECT_TRUE(runner->Job().workPage.Curves.empty());
    EXPECT_TRUE(runner->Job().nodes.Nodes.empty());
    // The machine keeps its job; nothing cancels it.
    EXPECT_EQ(Count(CMD_CANCEL), 0);
}

TEST_F(RunnerTestNeverConfirmed, LinkLostWhileWaitingKeepsTheJobUntilItReturns) {
    Settings().FirstPageConfirm = 1;
    Connect();
    AddLinePage();
    std::atomic<bool> unplugged{false};
    // Pulls the plug as soon as the start has been answered. The machine has the job, but the
    // first state query no longer reaches it, so the link is lost at the very beginning of the
    // watch.
    hooked.afterReply = [&](uint8_t code, char*, int) {
        if (code == CMD_START_AFTER_CONFIRM) {
            device.SetPlugged(false);
            unplugged = true;
        }
    };
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return unplugged.load(); }));
    // Time for several queries to fail; the job thread has to survive them without reporting an
    // end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(runner->JobThreadExists());
    EXPECT_EQ(Count(CMD_STATUS), 1);  // the one of Connect
    device.SetPlugged(true);
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) > 1; }));
    runner->OnStartCommand();
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneEnded});
}

// Over Ethernet a dead connection never recovers by itself: while the machine is away the job
// shows the link as lost, reopens the connection and resumes when the machine is back.
TEST_F(RunnerTestNeverConfirmed, EthernetMachineAwayMidJobIsShownLostAndTheJobResumes) {
    UseNet(true);
    runner->SetLostLinkTiming({20, 60000});
    Settings().FirstPageConfirm = 1;
    Connect();
    AddLinePage();
    ASSERT_EQ(runner->StartWork(), 0);
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) >= 3; }));
    // Read before the server stops, because it has to come back on the same port for the reopened
    // connection to find it.
    const int port = server.Port();
    server.Stop();
    ASSERT_TRUE(RunUntil([] { return LinkUp.load() == 0; }));
    EXPECT_EQ(MachineState.load(), kStateLinkLost);
    EXPECT_TRUE(runner->JobThreadExists());
    // Counted only once the link is known to be lost, so any increase proves that a new connection
    // reached the machine.
    const int queries = Count(CMD_STATUS);
    ASSERT_TRUE(server.Start("127.0.0.1", port)) << server.Error();
    ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) > queries; }));
    // The start command acts as a resume request only while the machine is known to be paused, so
    // the state has to arrive first.
    ASSERT_TRUE(RunUntil([] { return MachineState.load() == kStatePaused; }));
    runner->OnStartCommand();
    ASSERT_TRUE(RunUntilJobDone());
    EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneEnded});
}

// A machine that restarts while the link is down comes back ready, without the job: the end of
// the job was never seen, and the copy may or may not be cut.
class RunnerJobLostInARestart : public RunnerTestNeverConfirmed {
  protected:
    // Starts a page of two copies, restarts the machine while the link is down and waits for
    // the job's end.
    void LoseTheJob() {
        UseNet(true);
        runner->SetLostLinkTiming({20, 60000});
        Settings().FirstPageConfirm = 1;
        // Needed for the check on NextStartConfirm below, since a job that ends normally turns it
        // on only with this setting.
        Settings().AutoStartWork = 1;
        Connect();
        AddLinePage(2);
        ASSERT_EQ(runner->StartWork(), 0);
        ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) >= 3; }));
        const int port = server.Port();
        server.Stop();
        ASSERT_TRUE(RunUntil([] { return LinkUp.load() == 0; }));
        // Done while the server is down, so the runner never sees the restart itself, only a ready
        // machine afterwards.
        model.Restart();
        ASSERT_TRUE(server.Start("127.0.0.1", port)) << server.Error();
        ASSERT_TRUE(RunUntilJobDone());
        EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneEnded});
        // The done code is the same as for a finished job; this flag is what marks the copy as
        // unsure and decides how it is counted.
        EXPECT_FALSE(runner->LastOutcome().endSeen);
        EXPECT_EQ(Settings().NextStartConfirm.load(), 1);  // the machine asks before the next
        EXPECT_EQ(Count(CMD_CANCEL), 0);
    }
    // The next job, seen to its end, counts its copy as usual.
    void WorkTheNextCopy() {
        // Either setting would make the next start wait for a confirmation, which this machine
        // never gives.
        Settings().FirstPageConfirm = 0;
        Settings().NextStartConfirm = 0;
        Connect();  // the link counts as up again once the parameters are read
        ASSERT_EQ(runner->StartWork(), 0);
        // The count runs from the start of the test: the lost job was the first, this one is the
        // second.
        ASSERT_TRUE(RunUntilJobDone(2));
        EXPECT_TRUE(runner->LastOutcome().endSeen);
    }
};

// The unsure copy is kept in a held file of its own, never worked again unasked; the list goes
// on with the copy that is certain. The status bar and the work log say so alike, and nothing
// said that the page stays in the list.
TEST_F(RunnerJobLostInARestart, TheUnsureCopyIsHeldApart) {
    test::TempDir appDir;
    Settings().AppDir = appDir.Path();
    SetDisp().Language = 1;
    LoggedRun log;
    test::MessageRecorder notices;
    ASSERT_NO_FATAL_FAILURE(LoseTheJob());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Copies, 1);
    const std::vector<std::string> held = test::FilesIn(appDir.File("held"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held[0].find("-interrupted.joblist"), std::string::npos) << held[0];
    ASSERT_FALSE(notices.Notices().empty());
    const std::string said = notices.Notices().back();
    EXPECT_NE(said.find("kept on its own"), std::string::npos) << said;
    EXPECT_NE(said.find(held[0]), std::string::npos) << said;
    const std::string logged = log.Text();
    EXPECT_EQ(Occurrences(logged, said), 1u) << logged;
    for (const std::string& n : notices.Notices()) {
        EXPECT_EQ(n.find("stays in the list"), std::string::npos) << n;
    }
    EXPECT_EQ(logged.find("stays in the list"), std::string::npos) << logged;
    ASSERT_NO_FATAL_FAILURE(WorkTheNextCopy());
    EXPECT_TRUE(doc.pages.empty());
}

// Where nothing can be held, the copy stays in the list rather than be lost, and the status bar
// and the work log say that alike.
TEST_F(RunnerJobLostInARestart, WithNowhereToHoldTheCopyStays) {
    Settings().AppDir.clear();
    SetDisp().Language = 1;
    LoggedRun log;
    test::MessageRecorder notices;
    ASSERT_NO_FATAL_FAILURE(LoseTheJob());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Copies, 2);
    ASSERT_FALSE(notices.Notices().empty());
    const std::string said = notices.Notices().back();
    EXPECT_NE(said.find("stays in the list"), std::string::npos) << said;
    EXPECT_EQ(Occurrences(log.Text(), said), 1u) << log.Text();
    EXPECT_EQ(log.Text().find("kept on its own"), std::string::npos) << log.Text();
    ASSERT_NO_FATAL_FAILURE(WorkTheNextCopy());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Copies, 1);
}

// A cancel while the machine cannot be reached ends the job after a while, saying so, on either
// link.
TEST_F(RunnerTestNeverConfirmed, CancelWhileTheMachineIsAwayEndsTheWait) {
    for (bool net : {false, true}) {
        SCOPED_TRACE(net ? "net" : "usb");
        UseNet(net);
        // The second value is 150 here against 60000 in the tests where the machine comes back,
        // because this wait has to run out while the test is watching.
        runner->SetLostLinkTiming({20, 150});
        SetDisp().Language = 1;
        Settings().FirstPageConfirm = 1;
        Connect();
        // The whole list is compared below and the wait is for one code, so the code of the
        // previous round must be gone.
        doneCodes.clear();
        AddLinePage();
        AddLinePage();
        ASSERT_EQ(runner->StartWork(), 0);
        const int queries = Count(CMD_STATUS);
        ASSERT_TRUE(RunUntil([&] { return Count(CMD_STATUS) >= queries + 2; }));
        const int port = server.Port();
        if (net) {
            server.Stop();
        } else {
            device.SetPlugged(false);
        }
        test::MessageRecorder messages;
        runner->OnCancelCommand();
        ASSERT_TRUE(RunUntilJobDone());
        EXPECT_EQ(doneCodes, std::vector<int>{kJobDoneCancelled});
        // The job counts as cancelled and the list is emptied although the machine never answered;
        // this flag and the message are what tell the operator's cancel apart from a confirmed
        // one.
        EXPECT_FALSE(runner->LastCancelConfirmed());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kCancelNotToldEn});
        EXPECT_TRUE(doc.pages.empty());
        if (net) {
            ASSERT_TRUE(server.Start("127.0.0.1", port)) << server.Error();
        } else {
            device.SetPlugged(true);
        }
        // The machine still holds the job it was never told to drop.
        MyCommu().SendCommand(CMD_CANCEL);
    }
}

}  // namespace
}  // namespace quorlax
