#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../job/runner_fixture.h"
#include "core/frame/headless_send.h"
#include "core/job/job_preparation.h"
#include "core/job/point_record.h"
#include "core/job/point_stream.h"
#include "core/link/machine_commands.h"

namespace quorlax {
namespace {

using test::SimMachineTest;

StatusTiming FastStatus() {
    return StatusTiming{1, 2, 1, 2};
}

// The start codes the machine received, in order.
std::vector<uint8_t> StartCodes(sim::MachineModel& model) {
    std::vector<uint8_t> codes;
    for (uint8_t c : model.Codes()) {
        if (c == CMD_START_NOW || c == CMD_START_AFTER_CONFIRM) {
            codes.push_back(c);
        }
    }
    return codes;
}

class HeadlessSendTest : public SimMachineTest {
  protected:
    using SimMachineTest::SimMachineTest;

    HeadlessSendResult Send(int copies, const std::atomic<int>* interrupts = nullptr,
                            int connectTimeoutMs = 3000) {
        HeadlessSendOptions options;
        options.copies = copies;
        options.statusTiming = FastStatus();
        options.progress = &progress;
        options.interrupts = interrupts;
        options.connectTimeoutMs = connectTimeoutMs;
        options.lostLinkTiming = {20, 100};
        return SendJobList(doc, options);
    }

    std::ostringstream progress;
};

// Each copy is one job; an automatic run confirms every job after the first on the machine's
// panel unless the first must be confirmed too.
TEST_F(HeadlessSendTest, CopiesAndStartCodesOfAnAutomaticRun) {
    struct Case {
        int copies;
        int pages;
        int firstPageConfirm;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {3, 1, 0, {CMD_START_NOW, CMD_START_AFTER_CONFIRM, CMD_START_AFTER_CONFIRM}},
        {0, 1, 0, {CMD_START_NOW}},
        {-1, 1, 0, {CMD_START_NOW}},
        {1, 2, 0, {CMD_START_NOW, CMD_START_AFTER_CONFIRM}},
        {1, 2, 1, {CMD_START_AFTER_CONFIRM, CMD_START_AFTER_CONFIRM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.copies << " copies, " << c.pages << " pages");
        std::vector<uint8_t> before = StartCodes(model);
        Settings().FirstPageConfirm = c.firstPageConfirm;
        Settings().NextStartConfirm = 0;
        for (int i = 0; i < c.pages; ++i) {
            AddLinePage();
        }
        HeadlessSendResult result = Send(c.copies);
        EXPECT_TRUE(result.ok) << result.reason;
        std::vector<uint8_t> after = StartCodes(model);
        EXPECT_EQ(std::vector<uint8_t>(after.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                       after.end()),
                  c.codes);
        EXPECT_EQ(result.jobsWorked, static_cast<int>(c.codes.size()));
        EXPECT_TRUE(doc.pages.empty());
        EXPECT_EQ(Settings().NextStartConfirm.load(), 0);
        EXPECT_FALSE(StatusThreadRunning());
    }
    EXPECT_NE(progress.str().find("page 1/1 copy 3/3"), std::string::npos) << progress.str();
}

// Jobs started by the ready event while the status thread runs at the design's rhythm: its
// position query, due 100 ms after the state query that brought the ready event, falls into
// the 200 ms between the job's begin command and its point stream unless the thread looks at
// the flag again. The machine drops a job whose reception is interrupted.
TEST_F(HeadlessSendTest, NoStatusExchangeFallsIntoAJobStart) {
    // The program's own waits, unshortened.
    Sleeper shortened = SetSleeper({});
    for (bool net : {false, true}) {
        SCOPED_TRACE(net ? "Ethernet" : "USB");
        UseNet(net);
        int jobsBefore = model.JobsStarted();
        AddLinePage();
        AddLinePage();
        HeadlessSendOptions options;
        options.statusTiming = StatusTiming{};
        HeadlessSendResult result = SendJobList(doc, options);
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.jobsWorked, 2);
        EXPECT_EQ(model.JobsStarted() - jobsBefore, 2);
        EXPECT_EQ(model.AbortedReceptions(), 0);
        // Between each begin and its start only the stream went to the machine.
        std::vector<uint8_t> codes = model.Codes();
        for (size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == CMD_JOB_BEGIN) {
                ASSERT_LT(i + 1, codes.size());
                EXPECT_TRUE(codes[i + 1] == CMD_START_NOW ||
                            codes[i + 1] == CMD_START_AFTER_CONFIRM)
                    << "code " << int{codes[i + 1]} << " after the begin command";
            }
        }
    }
    SetSleeper(shortened);
}

class HeadlessSendNeverConfirmed : public HeadlessSendTest {
  protected:
    static sim::SimOptions Options() {
        sim::SimOptions options = test::FastMachine();
        options.timing.confirmMs = -1;
        return options;
    }
    HeadlessSendNeverConfirmed() : HeadlessSendTest(Options()) {}
};

TEST_F(HeadlessSendNeverConfirmed, InterruptCancelsTheJobAndWaitsForTheMachine) {
    Settings().FirstPageConfirm = 1;
    AddLinePage();
    AddLinePage();
    std::atomic<int> interrupts{0};
    hooked.afterReply = [&](uint8_t code, char*, int) {
        if (code == CMD_START_AFTER_CONFIRM) {
            interrupts = 1;
        }
    };
    HeadlessSendResult result = Send(1, &interrupts);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "cancelled; the machine confirmed the cancel");
    EXPECT_EQ(Count(CMD_CANCEL), 2);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_EQ(model.State(), kStateReady);
}

// A machine that goes away during a job, or that answers everything but state queries, ends
// the run within the time-out; a cancel it cannot be told ends it too, saying so.
TEST_F(HeadlessSendNeverConfirmed, UnreachableOrSilentMachineEndsTheRun) {
    struct Case {
        const char* name;
        bool unplugDuringJob;
        bool silentStateQueries;
        int interrupts;
        const char* reason;
    };
    const Case cases[] = {
        {"gone during the job", true, false, 0, "link to the machine lost"},
        {"gone, then interrupted", true, false, 1, "cancelled; the machine could not be told"},
        {"state queries unanswered", false, true, 0,
         "the machine does not answer in time (no reply within the receive time-out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().FirstPageConfirm = 1;
        doc.DeleteAllPages();
        AddLinePage();
        model.ClearInjectedFaults();
        if (c.silentStateQueries) {
            model.InjectFault(CMD_STATUS, 0, 1000000, true);
        }
        std::atomic<int> interrupts{0};
        hooked.afterReply = [&](uint8_t code, char*, int) {
            if (code == CMD_START_AFTER_CONFIRM && c.unplugDuringJob) {
                device.SetPlugged(false);
                interrupts = c.interrupts;
            }
        };
        test::MessageRecorder messages;
        HeadlessSendResult result = Send(1, &interrupts, 300);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_FALSE(StatusThreadRunning());
        hooked.afterReply = nullptr;
        device.SetPlugged(true);
        model.ClearInjectedFaults();
        MyCommu().SendCommand(CMD_CANCEL);
        ResetLinkState();
    }
}

TEST_F(HeadlessSendNeverConfirmed, SecondInterruptStopsAtOnceLeavingTheMachineAlone) {
    Settings().FirstPageConfirm = 1;
    AddLinePage();
    std::atomic<int> interrupts{0};
    hooked.afterReply = [&](uint8_t code, char*, int) {
        if (code == CMD_START_AFTER_CONFIRM) {
            interrupts = 2;
        }
    };
    HeadlessSendResult result = Send(1, &interrupts);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "interrupted");
    EXPECT_EQ(Count(CMD_CANCEL), 0);
}

TEST_F(HeadlessSendTest, UnreachableMachineEndsTheRunAfterTheTimeOut) {
    device.SetPlugged(false);
    AddLinePage();
    HeadlessSendResult result = Send(1, nullptr, 100);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "machine not reachable");
    EXPECT_EQ(doc.pages.size(), 1u);
}

// A machine busy with another program's job: the run waits and works its page after that job;
// when the other program takes the machine's one link back, the run hears nothing more and
// ends, naming the state it last heard, without having sent anything.
TEST_F(HeadlessSendTest, BusyMachineIsWaitedForOrNamedWhenItsLinkIsTaken) {
    for (const bool linkTaken : {false, true}) {
        SCOPED_TRACE(linkTaken ? "link taken" : "job ends");
        doc.DeleteAllPages();
        AddLinePage();
        ResetLinkState();
        model.ForceState(kStateWorking);
        const size_t frames = model.Codes().size();
        int stateQueries = 0;
        hooked.afterReply = [&](uint8_t code, char*, int) {
            if (code == CMD_STATUS && ++stateQueries == 3) {
                if (linkTaken) {
                    device.SetPlugged(false);
                } else {
                    model.ForceState(kStateReady);
                }
            }
        };
        HeadlessSendResult result = Send(1, nullptr, 300);
        hooked.afterReply = nullptr;
        device.SetPlugged(true);
        if (!linkTaken) {
            EXPECT_TRUE(result.ok) << result.reason;
            EXPECT_TRUE(doc.pages.empty());
            continue;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason,
                  "machine not reachable; it was busy (state 12, working) when last heard: "
                  "another program may hold its link");
        EXPECT_EQ(doc.pages.size(), 1u);
        const std::vector<uint8_t> codes = model.Codes();
        EXPECT_EQ(std::count(codes.begin() + static_cast<std::ptrdiff_t>(frames), codes.end(),
                             CMD_JOB_BEGIN),
                  0);
    }
}

TEST_F(HeadlessSendTest, RefusedStartEndsTheRunWithItsReason) {
    PointList wide = {{0, 0}, {40 * 1300, 0}};  // longer than the 1200 mm machine
    AddPage(1, {wide});
    AddLinePage();
    test::MessageRecorder messages;
    HeadlessSendResult result = Send(1);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "OutofSize X");
    // The message names the refusal first; its second line says where the pages were kept.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].substr(0, messages.Texts()[0].find('\n')), "OutofSize X");
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_TRUE(StartCodes(model).empty());
}

// The packed records, node count and largest X that the first page of a plot file gives.
struct Stream {
    std::string records;
    size_t nodes = 0;
    int maxNodeX = 0;
};

Stream StreamOf(const std::string& path) {
    CQuorlaxDoc doc;
    EXPECT_EQ(doc.AddPlotFile(path, AfterRead::Keep), 0) << path;
    Stream s;
    PreparedJob job;
    if (doc.pages.empty() ||
        PrepareJob(*doc.pages[0], JobSettings::FromSettings(), job) != JobPreparation::Ready) {
        ADD_FAILURE() << "no job in " << path;
        return s;
    }
    PackPoints(job.nodes.Nodes, [&s](const uint8_t* data, int length) {
        s.records.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    });
    s.nodes = job.nodes.Nodes.size();
    s.maxNodeX = job.nodes.MaxNodeX;
    return s;
}

// The five test plots sent over the simulated USB device: each recorded job holds exactly the
// stream the same file gives on its own.
TEST_F(HeadlessSendTest, TestPlotsOverUsbMatchTheirStreams) {
    test::TempDir records;
    sim::SimOptions options = test::FastMachine();
    options.recordDir = records.Path();
    sim::MachineModel recorder(options);
    sim::SimUsbDevice recorderDevice(recorder);
    // The widest test plot is about 1.5 m long.
    MachineParamBlock block = recorder.Params();
    block[24] = 2000 & 0xFF;
    block[25] = 2000 >> 8;
    recorder.SetParams(block);
    sim::ScopedSimulatedUsb plugged(recorderDevice);

    const std::string dir = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";
    const char* names[] = {"10x10.plt", "20x20.plt", "30x30.plt", "40x40.plt", "50x50.plt"};
    for (const char* name : names) {
        ASSERT_EQ(doc.AddPlotFile(dir + name, AfterRead::Keep), 0) << name;
    }
    ASSERT_EQ(doc.pages.size(), 5u);
    HeadlessSendResult result = Send(1);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.jobsWorked, 5);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        Stream expected = StreamOf(dir + names[i]);
        char base[32];
        std::snprintf(base, sizeof base, "job-%04d", i + 1);
        EXPECT_EQ(test::ReadFile(records.File(std::string(base) + ".bin")), expected.records);
        std::string header = test::ReadFile(records.File(std::string(base) + ".txt"));
        EXPECT_NE(header.find("\npoints " + std::to_string(expected.nodes) + "\n"),
                  std::string::npos);
        EXPECT_NE(header.find("\nmax_x " + std::to_string(expected.maxNodeX) + "\n"),
                  std::string::npos);
        EXPECT_EQ(header.rfind(i == 0 ? "start 52\n" : "start 51\n", 0), 0u) << header;
    }
}

}  // namespace
}  // namespace quorlax
