// The real program against the simulator on loopback, through the events that go wrong in
// unattended work.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "core/document/recovery.h"
#include "core/platform/paths.h"
#include "hot_folder.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

const std::string kPlots = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";

class FaultsTest : public ::testing::Test {
  protected:
    // A simulator whose log shows what the machine does.
    void StartSim(std::vector<std::string> options) {
        sim.reset();
        options.insert(options.begin(), {test::BinPath("quorlax-sim"), "--port", "0", "--verbose",
                                         "--startup-ms", "0", "--confirm-ms", "100"});
        sim = std::make_unique<test::BackgroundProcess>(options);
        std::smatch m;
        ASSERT_TRUE(sim->WaitFor(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"), &m));
        port = std::stoi(m[1].str());
    }
    void WriteSettings(const std::string& more) {
        test::WriteFile(
            app.File("setting.ini"),
            "[Para]\nMachineIP=16777343\nConnectViaNet=1\nFirstPageConfirm=0\nDataDir=" +
                hot.Path() + "\n" + more);
        // Files are dropped whole (moved in): taken once two looks saw them unchanged, so that
        // each fault falls where it is meant to.
        test::WriteFile(app.File("intake.ini"), "[Intake]\nSettleSeconds=0\n");
    }
    std::unique_ptr<test::BackgroundProcess> StartQuorlax(
        std::vector<std::pair<std::string, std::string>> env = {}) {
        env.insert(env.end(), {{"QUORLAX_APPDIR", app.Path()},
                               {"QT_QPA_PLATFORM", "offscreen"},
                               {"QUORLAX_LOOPBACK_ONLY", "1"},
                               {"QUORLAX_MACHINE_PORT", std::to_string(port)}});
        return std::make_unique<test::BackgroundProcess>(
            std::vector<std::string>{test::BinPath("quorlax")}, env);
    }
    size_t FilesInHotFolder() const {
        size_t n = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            n += FileExists(hot.File(names[i])) ? 1 : 0;
        }
        return n;
    }

    test::TempDir app, hot, staging;
    std::unique_ptr<test::BackgroundProcess> sim;
    int port = 0;
    std::vector<std::string> names;
};

TEST_F(FaultsTest, AThousandSmallFilesDroppedAtOnceAreAllTakenInOrder) {
    StartSim({});
    WriteSettings("AutoStartWork=0\n");
    auto quorlax = StartQuorlax();
    const std::string plot = test::ReadFile(kPlots + "10x10.plt");
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "flood-%04d.plt", i);
        names.push_back(name);
        test::WriteFile(staging.File(name), plot);
    }
    const auto dropped = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
        ASSERT_EQ(::rename(staging.File(name).c_str(), hot.File(name).c_str()), 0);
    }

    // The recovery copy is written at once after a scan took files: it is the list.
    const std::string recovery = RecoveryPath(app.Path());
    std::vector<std::unique_ptr<COnePage>> pages;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return FilesInHotFolder() == 0 &&
                   LoadRecovery(test::ReadFile(recovery), pages, nullptr) &&
                   pages.size() == names.size();
        },
        60000))
        << FilesInHotFolder() << " files left, " << pages.size() << " pages\n"
        << quorlax->Output();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - dropped);
    std::printf("1000 files taken in %lld ms\n", static_cast<long long>(took.count()));
    RecordProperty("flood_ms", static_cast<int>(took.count()));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(pages[i]->Name, names[i]) << i;
    }
    quorlax->Signal(SIGTERM);
    EXPECT_EQ(quorlax->Wait(15000), 0) << quorlax->Output();
}

TEST_F(FaultsTest, DataDirectoryRemovedWhileRunningIsSurvivedAndTakenUpAgain) {
    StartSim({});
    WriteSettings("AutoStartWork=0\n");
    auto quorlax = StartQuorlax();
    const std::string recovery = RecoveryPath(app.Path());
    // Running and scanning the folder: a first file is taken.
    names = {"first.plt"};
    test::WriteFile(staging.File("first.plt"), test::ReadFile(kPlots + "10x10.plt"));
    ASSERT_EQ(::rename(staging.File("first.plt").c_str(), hot.File("first.plt").c_str()), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return FilesInHotFolder() == 0; }, 15000));
    names = {"back.plt"};
    ASSERT_EQ(::rmdir(hot.Path().c_str()), 0);
    // Scans meanwhile find nothing; the program neither ends nor hangs.
    EXPECT_EQ(quorlax->Wait(1500), -1) << quorlax->Output();

    ASSERT_EQ(::mkdir(hot.Path().c_str(), 0755), 0);
    test::WriteFile(staging.File("back.plt"), test::ReadFile(kPlots + "10x10.plt"));
    ASSERT_EQ(::rename(staging.File("back.plt").c_str(), hot.File("back.plt").c_str()), 0);
    std::vector<std::unique_ptr<COnePage>> pages;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return FilesInHotFolder() == 0 &&
                   LoadRecovery(test::ReadFile(recovery), pages, nullptr) && pages.size() == 2;
        },
        15000))
        << FilesInHotFolder() << " left, " << pages.size() << " pages\n"
        << quorlax->Output();
    quorlax->Signal(SIGTERM);
    EXPECT_EQ(quorlax->Wait(15000), 0) << quorlax->Output();
}

// Under each fault of the link the window keeps answering; the longest stall of its event loop
// is printed for the record (a figure, not a limit: the machine here is shared).
TEST_F(FaultsTest, WindowKeepsAnsweringUnderEveryLinkFault) {
    const std::vector<std::vector<std::string>> faults = {
        {},
        {"--close-after", "20"},
        {"--drop-every", "5"},
        {"--reply-delta", "1"},
        {"--reply-delta", "-1"},
        {"--delay-ms", "400"},
        {"--restart-after", "20"},
    };
    for (const std::vector<std::string>& fault : faults) {
        const std::string name = fault.empty() ? "none" : fault[0] + " " + fault[1];
        SCOPED_TRACE(name);
        StartSim(fault);
        WriteSettings("AutoStartWork=0\n");
        test::WriteFile(hot.File("during.plt"), test::ReadFile(kPlots + "10x10.plt"));
        auto quorlax = StartQuorlax({{"QUORLAX_STALL_PROBE", "1"}});
        EXPECT_EQ(quorlax->Wait(2500), -1) << quorlax->Output();  // still running
        quorlax->Signal(SIGTERM);
        EXPECT_EQ(quorlax->Wait(15000), 0) << quorlax->Output();
        std::smatch m;
        const std::string out = quorlax->Output();
        ASSERT_TRUE(
            std::regex_search(out, m, std::regex("longest event-loop stall: (-?[0-9]+) ms")))
            << out;
        std::printf("link fault %-18s longest stall %s ms\n", name.c_str(), m[1].str().c_str());
        RecordProperty("stall_ms " + name, m[1].str());
        ::unlink(hot.File("during.plt").c_str());
        ::unlink(RecoveryPath(app.Path()).c_str());
        sim.reset();
    }
}

size_t Occurrences(const std::string& text, const std::regex& pattern) {
    return static_cast<size_t>(std::distance(
        std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// Automatic work with a job on the machine when the link goes wrong: the window keeps
// answering, a page dropped into the data directory is worked exactly once, as quorlax-cli
// streams it, or stays where it was (data directory, job list) for a later run, or, when the
// machine came back without it and nobody knows whether it was cut, is held apart; never lost,
// never worked twice behind the operator's back. The machine's log shows every new connection,
// so a link the job declared lost shows as the job's reconnection.
TEST_F(FaultsTest, AJobRunningUnderEveryLinkFaultIsWorkedOnceOrKept) {
    struct Fault {
        std::vector<std::string> options;
        bool linkUp;        // the parameter block can be read at all
        bool reconnects;    // the job loses the connection and opens a new one
        size_t starts;      // jobs started on the machine
        bool held = false;  // the job's end was not seen: the page is held, not worked again
    };
    // Frame 14 or so falls in the job's wait: connect (2), a polling cycle or two, origin,
    // begin, start, then the job's state and position queries. A machine that restarts drops
    // its job and comes back ready: the job's end was never seen.
    const std::vector<Fault> faults = {
        {{}, true, false, 1},
        {{"--close-after", "14"}, true, true, 1},
        {{"--drop-every", "6"}, true, false, 1},
        {{"--reply-delta", "1"}, false, false, 0},
        {{"--reply-delta", "-1"}, false, false, 0},
        {{"--delay-ms", "300"}, true, false, 1},
        {{"--restart-after", "14"}, true, true, 1, true},
    };
    const std::regex finished("job finished");
    const std::regex started("job [0-9]+ started");
    const std::regex connection("connection [0-9]+ opened");
    for (const Fault& fault : faults) {
        const std::string name =
            fault.options.empty() ? "none" : fault.options[0] + " " + fault.options[1];
        SCOPED_TRACE(name);
        test::TempDir records;
        std::vector<std::string> options = fault.options;
        options.insert(options.end(), {"--record-dir", records.Path(), "--job-rate", "200000"});
        StartSim(options);
        WriteSettings("AutoStartWork=1\n");
        test::Drop(staging, hot.Path(), kPlots + "10x10.plt", "job.plt");
        auto quorlax = StartQuorlax({{"QUORLAX_STALL_PROBE", "1"}});
        if (fault.held) {
            EXPECT_TRUE(
                test::WaitUntil([&] { return !test::FilesIn(app.File("held")).empty(); }, 12000))
                << quorlax->Output();
            EXPECT_FALSE(sim->WaitFor(std::regex("job 2 started"), nullptr, 800));
        } else if (fault.linkUp) {
            EXPECT_TRUE(sim->WaitFor(finished, nullptr, 12000)) << sim->Output();
            // Time for one more start, should one wrongly follow.
            const std::string more = "job " + std::to_string(fault.starts + 1) + " started";
            EXPECT_FALSE(sim->WaitFor(std::regex(more), nullptr, 800));
        } else {
            EXPECT_EQ(quorlax->Wait(2500), -1);
        }
        quorlax->Signal(SIGTERM);
        EXPECT_EQ(quorlax->Wait(15000), 0) << quorlax->Output();
        sim->Signal(SIGTERM);
        sim->Wait(5000);
        const std::string log = sim->Output();
        const std::string out = quorlax->Output();

        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(out, m, std::regex("longest event-loop stall: (-?[0-9]+) ms")))
            << out;
        std::printf("job under link fault %-18s longest stall %s ms, %zu connection(s)\n",
                    name.c_str(), m[1].str().c_str(), Occurrences(log, connection));
        RecordProperty("job stall_ms " + name, m[1].str());

        std::vector<std::unique_ptr<COnePage>> pages;
        LoadRecovery(test::ReadFile(RecoveryPath(app.Path())), pages, nullptr);
        if (fault.held) {
            EXPECT_FALSE(FileExists(hot.File("job.plt")));
            EXPECT_TRUE(pages.empty()) << pages.size() << " pages left";
            EXPECT_EQ(Occurrences(log, started), 1u) << log;
            EXPECT_EQ(Occurrences(log, finished), 0u) << log;
            const std::vector<std::string> held = test::FilesIn(app.File("held"));
            ASSERT_EQ(held.size(), 1u);
            EXPECT_NE(held[0].find("-interrupted.joblist"), std::string::npos) << held[0];
            ::unlink(held[0].c_str());
        } else if (fault.linkUp) {
            EXPECT_FALSE(FileExists(hot.File("job.plt")));
            EXPECT_TRUE(pages.empty()) << pages.size() << " pages left";
            EXPECT_EQ(Occurrences(log, finished), 1u) << log;
            ASSERT_EQ(Occurrences(log, started), fault.starts) << log;
            test::ExpectRecordedAsStreamed(app, records.Path(), 1, kPlots + "10x10.plt", 52,
                                           {{"QUORLAX_APPDIR", app.Path()}});
            EXPECT_EQ(Occurrences(log, connection) > 1, fault.reconnects) << log;
        } else {
            // Never reached: the file waits in the data directory.
            EXPECT_TRUE(FileExists(hot.File("job.plt")));
            EXPECT_EQ(Occurrences(log, started), 0u) << log;
        }
        EXPECT_EQ(Occurrences(log, std::regex("arrived during point-stream reception")), 0u) << log;
        ::unlink(hot.File("job.plt").c_str());
        ::unlink(RecoveryPath(app.Path()).c_str());
    }
}

TEST_F(FaultsTest, SigtermDuringAJobLeavesTheJobToTheMachineAndSavesTheSettings) {
    StartSim({"--job-rate", "60000"});  // a job of some seconds
    WriteSettings("AutoStartWork=1\n");
    test::WriteFile(hot.File("job.plt"), test::ReadFile(kPlots + "10x10.plt"));
    auto quorlax = StartQuorlax();
    ASSERT_TRUE(sim->WaitFor(std::regex("job 1 started"), nullptr, 20000)) << quorlax->Output();

    quorlax->Signal(SIGTERM);
    EXPECT_EQ(quorlax->Wait(15000), 0) << quorlax->Output();  // an exit, not a signal's end
    EXPECT_NE(test::ReadFile(app.File("setting.ini")).find("AutoStartWork=1\n"), std::string::npos);
    EXPECT_FALSE(FileExists(RecoveryPath(app.Path())));
    // Neither cancelled nor left paused: the machine works the job to its end, and a second
    // program that wants it works after it.
    EXPECT_FALSE(std::regex_search(sim->Output(), std::regex("job finished")));
    const test::ProcessResult send =
        test::RunProcess({test::BinPath("quorlax-cli"), "send", kPlots + "10x10.plt", "--net",
                          "127.0.0.1:" + std::to_string(port), "--timeout", "30"},
                         {{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}}, 60000);
    EXPECT_EQ(send.exitCode, 0) << send.err.substr(send.err.size() > 600 ? send.err.size() - 600
                                                                         : 0);
    EXPECT_TRUE(sim->WaitFor(std::regex("job finished[^]*job 2 started[^]*job finished")))
        << sim->Output();
}

// A drawing whose reading does not end (blocks inserted a vast number of times) holds up neither
// SIGTERM nor the exit: the window saves what it keeps and ends, leaving the file where it is.
TEST_F(FaultsTest, SigtermEndsTheWindowWhileAFileIsStillBeingRead) {
    StartSim({});
    WriteSettings("AutoStartWork=0\n");
    auto quorlax = StartQuorlax();
    const std::string endless =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nE\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nE\n10\n0\n20\n0\n"
        "70\n2000000000\n71\n2000000000\n0\nENDSEC\n0\nEOF\n";
    names = {"a.plt", "b-endless.dxf"};
    test::WriteFile(staging.File(names[0]), test::ReadFile(kPlots + "10x10.plt"));
    test::WriteFile(staging.File(names[1]), endless);
    for (const std::string& name : names) {
        ASSERT_EQ(::rename(staging.File(name).c_str(), hot.File(name).c_str()), 0);
    }
    // The plot file is taken; the drawing after it is being read.
    ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(hot.File(names[0])); }, 15000))
        << quorlax->Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    quorlax->Signal(SIGTERM);
    const int status = quorlax->Wait(10000);
    if (status == -1) {
        quorlax->Signal(SIGKILL);
        quorlax->Wait();
    }
    EXPECT_EQ(status, 0) << quorlax->Output();
    // A clean exit: the page taken is held, the copy removed.
    EXPECT_FALSE(FileExists(RecoveryPath(app.Path())));
    // The drawing is left unread where it is (or, with a reader that gives up on it in time,
    // set aside): never lost.
    if (FileExists(hot.File(names[1]))) {
        EXPECT_NE(quorlax->Output().find("left where it is"), std::string::npos)
            << quorlax->Output();
    } else {
        EXPECT_TRUE(FileExists(hot.File(std::string("rejected/") + names[1])));
    }
}

}  // namespace
}  // namespace quorlax
