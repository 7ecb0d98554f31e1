// The real window while others reach for its machine or its list: a second start of the window
// for the same application directory, quorlax-cli send while the window's job runs, and a plot
// file of almost the reader's limit dropped into the data directory during a job.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "window_work.h"

namespace quorlax {
namespace {

// The window's job of one test plot lasts about five seconds at this rate.
constexpr int kSlowJobRate = 50000;

const std::regex kJobStarted("job 1 started");

class WindowSharedMachine : public test::WindowWork {
  protected:
    // The program has written its files at start-up and set up its window.
    bool WaitUntilStarted() const {
        const bool files = test::WaitUntil(
            [&] { return FileExists(app.File("User Manual for Parameter.pdf")); }, 15000);
        Settle(1000);
        return files;
    }
};

// Plot text of short polylines (a pen-up move and four short pen-down steps each), the
// shape of text, hatching and CAD exports, of at most maxBytes bytes.
std::string ShortPolylines(size_t maxBytes) {
    std::string out = "IN;SP1;";
    uint32_t seed = 54321;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % n);
    };
    char buf[96];
    for (;;) {
        int x = next(4000);
        int y = next(4000);
        int n = std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        for (int i = 0; i < 4; ++i) {
            x += next(81) - 40;
            y += next(81) - 40;
            n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n),
                               i < 3 ? "%d,%d," : "%d,%d;", x, y);
        }
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            return out;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

off_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

size_t CurveCount(const std::vector<std::unique_ptr<COnePage>>& pages) {
    size_t count = 0;
    for (const auto& page : pages) {
        count += page->Curves.size();
    }
    return count;
}

// A second start for the same application directory brings the first window to the front and
// ends with status 0; the first one goes on taking and working files.
TEST_F(WindowSharedMachine, SecondStartRaisesTheFirstWhichGoesOnWorking) {
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    ASSERT_TRUE(WaitUntilStarted()) << window.Output();

    const test::ProcessResult second =
        test::RunProcess({test::BinPath("quorlax")}, WindowEnv(), 15000);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;  // 1 would be "Application running"

    Drop("10x10.plt", "a.plt");
    ASSERT_TRUE(machine.WaitFor(test::Finished(1), nullptr, 20000)) << machine.Output();
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    ExpectJob(1, "10x10.plt", 52);
}

// quorlax-cli send while the window's job runs: the machine serves one link, the newest; the
// window's job takes it back and the run hears nothing more, so it ends after its time-out,
// naming the busy state it heard (when it heard one) and having sent nothing. The machine
// finishes the window's job exactly as streamed.
TEST_F(WindowSharedMachine, CliSendDuringTheWindowsJobLeavesTheJobWhole) {
    test::BackgroundProcess machine = StartMachine(kSlowJobRate);
    test::BackgroundProcess window = StartWindow();
    Drop("10x10.plt", "a.plt");
    ASSERT_TRUE(machine.WaitFor(kJobStarted, nullptr, 20000)) << machine.Output();

    const std::string target = "127.0.0.1:" + std::to_string(port);
    const test::ProcessResult cli =
        test::RunProcess({test::BinPath("quorlax-cli"), "send", test::kTestPlots + "20x20.plt",
                          "--net", target, "--timeout", "2"},
                         WindowEnv(), 20000);
    EXPECT_EQ(cli.exitCode, 1) << cli.err;
    const std::regex reason(
        "quorlax-cli send: machine not reachable(; it was busy \\(state 12, working\\) when "
        "last heard: another program may hold its link)?\n$");
    EXPECT_TRUE(std::regex_search(cli.err, reason)) << cli.err;

    ASSERT_TRUE(machine.WaitFor(test::Finished(1), nullptr, 20000)) << machine.Output();
    Settle(500);
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    EXPECT_EQ(machine.Output().find("job 2 started"), std::string::npos) << machine.Output();
    ExpectJob(1, "10x10.plt", 52);
}

// A file just under the reader's 8,000,000-byte limit, dropped while a job runs: its pages
// join the list, the job goes on undisturbed, and the longest stall of the window's event loop
// is measured.
TEST_F(WindowSharedMachine, AlmostEightMegabytesDuringAJob) {
    const std::string big = ShortPolylines(7999000);
    ASSERT_GT(big.size(), 7990000u);
    ASSERT_LT(big.size(), 8000000u);
    test::WriteFile(app.File("big.part"), big);

    test::BackgroundProcess machine = StartMachine(kSlowJobRate);
    test::BackgroundProcess window = StartWindow({{"QUORLAX_STALL_PROBE", "1"}});
    Drop("10x10.plt", "a.plt");
    ASSERT_TRUE(machine.WaitFor(kJobStarted, nullptr, 20000)) << machine.Output();
    ASSERT_EQ(::rename(app.File("big.part").c_str(), data.File("big.plt").c_str()), 0);

    // Taken, deleted and then written into the recovery copy, all while the job runs.
    const std::string recovery = RecoveryPath(app.Path());
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return !FileExists(data.File("big.plt")) &&
                   FileSize(recovery) > static_cast<off_t>(big.size() / 4);
        },
        20000))
        << window.Output();
    std::vector<std::unique_ptr<COnePage>> listed;
    std::string error;
    ASSERT_TRUE(LoadRecovery(test::ReadFile(recovery), listed, &error)) << error;
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0]->Name, "a.plt");
    EXPECT_EQ(machine.Output().find("job finished"), std::string::npos)
        << "the job ended before the file was taken: the measurement is not during a job";

    window.Signal(SIGTERM);
    ASSERT_EQ(window.Wait(15000), 0) << window.Output();
    std::smatch stall;
    const std::string out = window.Output();
    ASSERT_TRUE(std::regex_search(out, stall, std::regex("longest event-loop stall: ([0-9]+) ms")))
        << out;
    std::printf("longest event-loop stall with a %zu-byte file taken during a job: %s ms\n",
                big.size(), stall[1].str().c_str());
    RecordProperty("longest_stall_ms", stall[1].str());

    // The pages listed are those the file gives.
    CQuorlaxDoc expected;
    const std::string copy = app.File("expected.plt");
    test::WriteFile(copy, big);
    ASSERT_EQ(expected.AddPlotFile(copy, AfterRead::Keep), 0);
    std::vector<std::unique_ptr<COnePage>> taken(std::make_move_iterator(listed.begin() + 1),
                                                 std::make_move_iterator(listed.end()));
    EXPECT_EQ(taken.size(), expected.pages.size());
    EXPECT_EQ(CurveCount(taken), CurveCount(expected.pages.List()));
    EXPECT_EQ(taken.front()->Name, "big.plt");

    ASSERT_TRUE(AskUntilFinished(machine, 1)) << machine.Output();
    ExpectJob(1, "10x10.plt", 52);
}

}  // namespace
}  // namespace quorlax
