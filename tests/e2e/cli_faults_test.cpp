// quorlax-cli against the faults an unattended shop meets: a machine that restarts while idle,
// a start whose reply is lost, replies that come too late, and the messages a feeding program
// and an operator read.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "core/platform/paths.h"
#include "hot_folder.h"
#include "process.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::kTestPlots;

class CliFaultsTest : public ::testing::Test {
  protected:
    test::Env Env() const {
        return {{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
    test::ProcessResult Cli(std::vector<std::string> args, int timeoutMs = 20000) const {
        args.insert(args.begin(), test::BinPath("quorlax-cli"));
        return test::RunProcess(args, Env(), timeoutMs);
    }
    test::TempDir app;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A machine that restarts while nothing runs is found again without the operator: the dead
// connection is closed and reopened at a pace, and work goes on.
TEST_F(CliFaultsTest, WatchFindsTheMachineAgainAfterAnIdleRestart) {
    test::TempDir hot;
    auto sim = std::make_unique<test::SimProcess>(
        std::vector<std::string>{"--startup-ms", "0", "--job-rate", "1e7"});
    const int port = sim->Port();
    ASSERT_GT(port, 0);
    test::BackgroundProcess watch(
        {test::BinPath("quorlax-cli"), "watch", hot.Path(), "--net", sim->Target()}, Env());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    sim.reset();
    ASSERT_TRUE(watch.WaitFor(std::regex("link lost, reconnecting"))) << watch.Output();
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{
        "--port", std::to_string(port), "--startup-ms", "0", "--job-rate", "1e7"});
    ASSERT_EQ(sim->Port(), port);
    ASSERT_TRUE(watch.WaitFor(std::regex("link lost[^]*link up"), nullptr, 15000))
        << watch.Output();
    test::Drop(app, hot.Path(), kTestPlots + "10x10.plt", "after.plt");
    EXPECT_TRUE(watch.WaitFor(std::regex("done after\\.plt page 1"), nullptr, 15000))
        << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();
}

// send waits for a machine that is not ready yet; the machine restarts meanwhile and is found
// again within the time-out.
TEST_F(CliFaultsTest, SendFindsTheMachineAgainAfterARestart) {
    auto sim =
        std::make_unique<test::SimProcess>(std::vector<std::string>{"--startup-ms", "30000"});
    const int port = sim->Port();
    ASSERT_GT(port, 0);
    test::BackgroundProcess send({test::BinPath("quorlax-cli"), "send", kTestPlots + "10x10.plt",
                                  "--net", sim->Target(), "--timeout", "15"},
                                 Env());
    ASSERT_TRUE(send.WaitFor(std::regex("link up"))) << send.Output();
    sim.reset();
    ASSERT_TRUE(send.WaitFor(std::regex("link lost"))) << send.Output();
    sim = std::make_unique<test::SimProcess>(
        std::vector<std::string>{"--port", std::to_string(port), "--startup-ms", "0",
                                 "--confirm-ms", "0", "--job-rate", "1e7"});
    ASSERT_EQ(sim->Port(), port);
    EXPECT_EQ(send.Wait(20000), 0) << send.Output();
    EXPECT_NE(send.Output().find("1 job(s) worked"), std::string::npos) << send.Output();
}

// The machine takes the start but its reply is lost: the job is the machine's, so it is
// watched to its end, and Ctrl+C cancels it there. (The job outlasts the wait for the lost reply:
// a machine that is ready again after it cannot tell a finished job from one never started.)
TEST_F(CliFaultsTest, LostStartReplyIsWatchedAndCancelledAsAStartedJob) {
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt);
        test::SimProcess sim({"--startup-ms", "0", "--confirm-ms", "0", "--drop-reply", "52",
                              "--job-rate", interrupt ? "100" : "40000"});
        ASSERT_GT(sim.Port(), 0);
        test::BackgroundProcess send(
            {test::BinPath("quorlax-cli"), "send", kTestPlots + "10x10.plt", "--net", sim.Target()},
            Env());
        if (interrupt) {
            ASSERT_TRUE(send.WaitFor(std::regex("state 12 link 1 job 1 "))) << send.Output();
            send.Signal(SIGINT);
        }
        EXPECT_EQ(send.Wait(15000), interrupt ? 1 : 0) << send.Output();
        const std::string out = send.Output();
        EXPECT_EQ(out.find("Send Command failed"), std::string::npos) << out;
        EXPECT_NE(
            out.find(interrupt ? "cancelled; the machine confirmed the cancel" : "1 job(s) worked"),
            std::string::npos)
            << out;
    }
}

// Replies that come later than the receive time-out never count as the machine's answers: the
// run ends within its time-out plus 2 s.
TEST_F(CliFaultsTest, SendTimeOutHoldsUnderLateReplies) {
    for (const char* delay : {"1200", "1500"}) {
        SCOPED_TRACE(delay);
        test::SimProcess sim({"--startup-ms", "0", "--confirm-ms", "0", "--delay-ms", delay});
        ASSERT_GT(sim.Port(), 0);
        const Clock::time_point start = Clock::now();
        const test::ProcessResult r =
            Cli({"send", kTestPlots + "10x10.plt", "--net", sim.Target(), "--timeout", "3"});
        const double took = SecondsSince(start);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("the machine does not answer in time"), std::string::npos) << r.err;
        EXPECT_LT(took, 3.0 + 2.0) << r.err;
    }
}

// Replies of the wrong length are named so, not as an unreachable machine.
TEST_F(CliFaultsTest, RepliesOfTheWrongLengthAreNamed) {
    for (const char* delta : {"1", "-1"}) {
        SCOPED_TRACE(delta);
        test::SimProcess sim({"--startup-ms", "0", "--reply-delta", delta});
        ASSERT_GT(sim.Port(), 0);
        const test::ProcessResult r =
            Cli({"send", kTestPlots + "10x10.plt", "--net", sim.Target(), "--timeout", "1"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("the machine's replies have the wrong length"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("not reachable"), std::string::npos) << r.err;
    }
}

// The connection is reset right after the machine took the start: the machine is asked on a new
// connection, has the job, and it is watched to its end and counted once. A reset before the
// start (in the stream) is tried again and worked.
TEST_F(CliFaultsTest, ResetAroundTheStartWorksTheJobOnce) {
    for (const char* frame : {"2", "3"}) {
        SCOPED_TRACE(frame);
        test::TempDir records;
        test::SimProcess sim({"--startup-ms", "0", "--confirm-ms", "0", "--job-rate", "1e6",
                              "--reset-at-job-frame", frame, "--record-dir", records.Path()});
        ASSERT_GT(sim.Port(), 0);
        const test::ProcessResult r =
            Cli({"send", kTestPlots + "10x10.plt", "--net", sim.Target(), "--timeout", "5"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("1 job(s) worked"), std::string::npos) << r.err;
        EXPECT_TRUE(test::FilesIn(app.File("held")).empty());
        // One start reached the machine.
        size_t jobs = 0;
        for (const std::string& f : test::FilesIn(records.Path())) {
            jobs += f.size() > 4 && f.substr(f.size() - 4) == ".bin" ? 1 : 0;
        }
        EXPECT_EQ(jobs, 1u);
    }
}

// A start the machine answers with a memory error or a restart is not a worked job: the copy is
// held apart as unsure, and the held file opens in every command as a job list.
TEST_F(CliFaultsTest, StartAnsweredWithAnErrorHoldsTheCopyAsUnsure) {
    for (const char* state : {"15", "0"}) {
        SCOPED_TRACE(state);
        test::TempDir appDir;
        test::SimProcess sim({"--startup-ms", "0", "--confirm-ms", "0", "--start-state", state});
        ASSERT_GT(sim.Port(), 0);
        const test::Env env = {{"QUORLAX_APPDIR", appDir.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}};
        const test::ProcessResult r =
            test::RunProcess({test::BinPath("quorlax-cli"), "send", kTestPlots + "10x10.plt",
                              "--net", sim.Target(), "--timeout", "5"},
                             env, 20000);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("the end of a job is unsure"), std::string::npos) << r.err;
        const std::vector<std::string> held = test::FilesIn(appDir.File("held"));
        ASSERT_EQ(held.size(), 1u) << r.err;
        EXPECT_NE(held[0].find("-unsure.joblist"), std::string::npos) << held[0];
        const test::ProcessResult info =
            test::RunProcess({test::BinPath("quorlax-cli"), "info", held[0], "--json"}, env, 20000);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("\"name\":\"10x10.plt\""), std::string::npos) << info.out;
    }
}

// What a feeding program and the operator read: English whatever the Language setting, with
// the reason of every refusal, and names that cannot break a line.
TEST_F(CliFaultsTest, MessagesSayWhatIsWrongInEnglish) {
    test::WriteFile(app.File("setting.ini"), "[Para]\nLanguage=0\n");
    test::TempDir work;
    const std::string dir = work.File("plots");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {{"info", test::DataPath("plt/no_curves.plt")},
         1,
         "quorlax-cli info: the files give no page"},
        {{"info", dir}, 1, "This is a folder, not a plot file"},
        {{"info", "/dev/null"}, 1, "This is a device, not a plot file"},
        {{"info", test::DataPath("plt/beyond_32_bits.plt")},
         1,
         "Page 1: in X it spans 4294967295 plot units"},
        {{"info", test::DataPath("plt/nine_bytes.plt")},
         1,
         "The file has only 9 bytes: not a plot file"},
        {{"convert", test::DataPath("plt/no_curves.plt"), "-o", dir + "/x"},
         1,
         "the files give no page to write"},
    };
    for (const Case& c : cases) {
        const test::ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        for (const char ch : r.err) {
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80u) << r.err;
        }
    }
}

TEST_F(CliFaultsTest, ConvertNeverOverwritesItsInput) {
    test::TempDir work;
    const std::string input = work.File("in.plt");
    test::WriteFile(input, test::ReadFile(kTestPlots + "10x10.plt"));
    ASSERT_EQ(::link(input.c_str(), work.File("hard.plt").c_str()), 0);
    ASSERT_EQ(::symlink(input.c_str(), work.File("soft.plt").c_str()), 0);
    for (const std::string& out : {input, work.File("in"), work.File("hard.plt"),
                                   work.File("soft.plt"), work.File("./in.plt")}) {
        const test::ProcessResult r = Cli({"convert", input, "-o", out});
        EXPECT_EQ(r.exitCode, 2) << out << r.err;
        EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadFile(input), test::ReadFile(kTestPlots + "10x10.plt"));
    }
    EXPECT_EQ(Cli({"convert", input, "-o", work.File("out.plt")}).exitCode, 0);
}

// Every file in a watched folder is deleted once read: the application directory (however it
// is spelled), the home directory, "/" and the system's directories are refused, before any
// file is touched.
TEST_F(CliFaultsTest, WatchRefusesFoldersThatMustNotBeEmptied) {
    test::WriteFile(app.File("note.txt"), "keep me\n");
    test::TempDir home;
    test::WriteFile(home.File("letter.txt"), "keep me too\n");
    const std::string appNoSlash = app.Path().substr(0, app.Path().size() - 1);
    const std::pair<std::string, std::string> cases[] = {
        {appNoSlash, "it is the program's own directory"},
        {app.Path() + ".", "it is the program's own directory"},
        {"///", "it is the root directory"},
        {home.Path(), "it is the home directory"},
        {"/etc", "it is a system directory"},
    };
    for (const auto& [dir, says] : cases) {
        test::Env env = Env();
        env.emplace_back("HOME", home.Path());
        const test::ProcessResult r = test::RunProcess(
            {test::BinPath("quorlax-cli"), "watch", dir, "--net", "127.0.0.1:1"}, env, 10000);
        EXPECT_EQ(r.exitCode, 1) << dir << r.err;
        EXPECT_NE(r.err.find("cannot be watched: " + says), std::string::npos) << r.err;
    }
    EXPECT_TRUE(FileExists(app.File("note.txt")));
    EXPECT_TRUE(FileExists(home.File("letter.txt")));
}

// A file name that holds a line break or a terminal control cannot forge an event line.
TEST_F(CliFaultsTest, WatchEscapesControlBytesInNames) {
    test::TempDir hot;
    test::SimProcess sim({"--startup-ms", "0", "--job-rate", "1e7"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch(
        {test::BinPath("quorlax-cli"), "watch", hot.Path(), "--net", sim.Target()}, Env());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    test::Drop(app, hot.Path(), kTestPlots + "10x10.plt", "a\nquorlax-cli watch: done x\x1b[2J");
    ASSERT_TRUE(watch.WaitFor(std::regex("done a\\\\nquorlax-cli watch: done x\\\\x1B\\[2J page 1"),
                              nullptr, 15000))
        << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0);
    EXPECT_EQ(watch.Output().find("\n"
                                  "quorlax-cli watch: done x"),
              std::string::npos)
        << watch.Output();
}

}  // namespace
}  // namespace quorlax
