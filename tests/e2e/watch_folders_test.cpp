// quorlax-cli watch --folders against quorlax-sim on loopback: two watched folders with their
// presets beside the data directory.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "background_process.h"
#include "core/platform/paths.h"
#include "hot_folder.h"
#include "process.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::kTestPlots;

// Pens 1, 5 and 6: all the pen tool with the settings' knives, two knives with the preset's.
constexpr const char* kThreePens =
    "IN;SP1;PU0,0;PD400,0;SP5;PU0,0;PD0,400;SP6;PU100,100;PD300,300;";

// Directories of one run, kept apart by role: app is the application directory and also holds the
// ini files, the log and the staged drops; hot is the data directory given to watch; stickers and
// knives are the folders with presets; records receives the simulator's job files.
struct FolderDirs {
    test::TempDir app;
    test::TempDir hot;
    test::TempDir stickers;
    test::TempDir knives;
    test::TempDir records;
    // The watcher and the later stream runs share this environment, so both work with the same
    // application directory and differ only by what a preset or an extra argument adds.
    test::Env Env() const {
        return {{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
};

// The stream quorlax-cli gives for file with the extra arguments equals what the machine
// recorded for job n, which started with startCode.
void ExpectJob(const FolderDirs& dirs, int n, const std::string& file, int startCode,
               const std::vector<std::string>& extra = {}) {
    SCOPED_TRACE("job " + std::to_string(n) + ": " + file);
    const std::string bin = dirs.app.File("stream.bin");
    std::vector<std::string> command = {test::BinPath("quorlax-cli"), "stream", file, "-o", bin};
    command.insert(command.end(), extra.begin(), extra.end());
    const test::ProcessResult streamed = test::RunProcess(command, dirs.Env());
    // Stops here on failure, because stream.bin is reused by each call and could still hold the
    // previous job's bytes.
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    char base[32];
    std::snprintf(base, sizeof base, "job-%04d", n);
    EXPECT_EQ(test::ReadFile(dirs.records.File(std::string(base) + ".bin")), test::ReadFile(bin));
    const std::string header = test::ReadFile(dirs.records.File(std::string(base) + ".txt"));
    // Tests for a prefix; the newline in it keeps a code of 52 from matching 520.
    EXPECT_EQ(header.rfind("start " + std::to_string(startCode) + "\n", 0), 0u) << header;
}

// Drops one file at a time and waits for its done message before the next, which fixes the job
// numbers: 1 and 2 are the sticker copies, 3 the knives' file, 4 the data directory's file. The
// recordings are compared after the watcher has ended.
TEST(WatchFolders, EachFolderWorksItsFilesWithItsPreset) {
    // Declared before the simulator and the watcher, so the directories outlive both processes.
    FolderDirs dirs;
    test::WriteFile(dirs.app.File("intake.ini"), "[Intake]\nSettleSeconds=0\n");
    // Folder3 names the data directory on purpose, to provoke the "not watched" message checked
    // below.
    test::WriteFile(dirs.app.File("folders.ini"),
                    "[Folder1]\nPath=" + dirs.stickers.Path() +
                        "\nPreset=Two copies\nCopies=2\nPlanCutOrder=1\n"
                        "[Folder2]\nPath=" +
                        dirs.knives.Path() +
                        "\nPreset=Knives\nFullCutPen=6\nHalfCutPen=5\n"
                        "[Folder3]\nPath=" +
                        dirs.hot.Path() + "\n");
    test::WriteFile(dirs.app.File("pens.plt"), kThreePens);
    // Started before the watcher, which needs its address for --net.
    test::SimProcess sim({"--record-dir", dirs.records.Path(), "--startup-ms", "0", "--job-rate",
                          "1e7", "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch({test::BinPath("quorlax-cli"), "watch", dirs.hot.Path(), "--net",
                                   sim.Target(), "--folders", dirs.app.File("folders.ini")},
                                  dirs.Env());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    // The data directory itself is no watched folder.
    EXPECT_NE(watch.Output().find("not watched: Folder3 " + dirs.hot.Path() +
                                  ": it is the data directory"),
              std::string::npos)
        << watch.Output();

    test::Drop(dirs.app, dirs.stickers.Path(), kTestPlots + "10x10.plt", "s.plt");
    // The message must appear twice, once per copy. [^]* also crosses line ends, which a dot would
    // not.
    ASSERT_TRUE(
        watch.WaitFor(std::regex("done s\\.plt page 1[^]*done s\\.plt page 1"), nullptr, 20000))
        << watch.Output();
    test::Drop(dirs.app, dirs.knives.Path(), dirs.app.File("pens.plt"), "k.plt");
    ASSERT_TRUE(watch.WaitFor(std::regex("done k\\.plt page 1"), nullptr, 20000)) << watch.Output();
    test::Drop(dirs.app, dirs.hot.Path(), dirs.app.File("pens.plt"), "d.plt");
    ASSERT_TRUE(watch.WaitFor(std::regex("done d\\.plt page 1"), nullptr, 20000)) << watch.Output();
    // This one must be turned away: it ends up in the folder's rejected subdirectory with a reason
    // file beside it, and starts no job.
    test::WriteFile(dirs.knives.File("notes.txt"), "to do\n");
    ASSERT_TRUE(watch.WaitFor(std::regex("rejected notes\\.txt"), nullptr, 20000))
        << watch.Output();
    // Keeps the watcher running a little longer, so that an unwanted fifth job would have time to
    // appear before the check for job-0005.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();

    const std::string& out = watch.Output();
    EXPECT_NE(out.find("taken s.plt from " + dirs.stickers.Path() + " (preset Two copies)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("taken k.plt from " + dirs.knives.Path() + " (preset Knives)"),
              std::string::npos)
        << out;
    // The newline right after the name shows that a file from the data directory is reported
    // without folder or preset.
    EXPECT_NE(out.find("taken d.plt\n"), std::string::npos) << out;
    for (const std::string& gone : {dirs.stickers.File("s.plt"), dirs.knives.File("k.plt"),
                                    dirs.hot.File("d.plt"), dirs.knives.File("notes.txt")}) {
        EXPECT_FALSE(FileExists(gone)) << gone;
    }
    EXPECT_TRUE(FileExists(dirs.knives.File("rejected/notes.txt")));
    EXPECT_TRUE(FileExists(dirs.knives.File("rejected/notes.txt.reason.txt")));
    // Two copies of the sticker page, planned; the knives' file with pens 6 and 5 as the knives;
    // the data directory's file with the settings' pens.
    ExpectJob(dirs, 1, kTestPlots + "10x10.plt", 52, {"--plan"});
    // The second copy carries the same stream as the first but starts with code 51 instead of 52.
    ExpectJob(dirs, 2, kTestPlots + "10x10.plt", 51, {"--plan"});
    // The extra settings reproduce the Knives preset: FullCutPen=6 and HalfCutPen=5.
    ExpectJob(dirs, 3, dirs.app.File("pens.plt"), 52,
              {"--set", "FCPenNumber=6", "--set", "HCPenNumber=5"});
    // The same file without extra settings, so the presets of the other folders must not have
    // leaked into this job.
    ExpectJob(dirs, 4, dirs.app.File("pens.plt"), 52);
    // Two copies and two single files make four jobs; a fifth would mean a file was worked twice
    // or the rejected one was sent.
    EXPECT_FALSE(FileExists(dirs.records.File("job-0005.bin")));
    // The two knife readings differ: the preset's pens made it to the machine.
    EXPECT_NE(test::ReadFile(dirs.records.File("job-0003.bin")),
              test::ReadFile(dirs.records.File("job-0004.bin")));

    // The work log must name the folder and preset too, not just the console output.
    const std::string log = test::ReadFile(dirs.app.File("log/work.log"));
    EXPECT_NE(log.find("from watched folder " + dirs.stickers.Path() + ", preset Two copies"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("from watched folder " + dirs.knives.Path() + ", preset Knives"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace quorlax
