// quorlax-cli watch against quorlax-sim on loopback: the hot folder worked headlessly.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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

// A folder to watch, an application directory and a folder for the machine's records.
struct WatchDirs {
    // Each test that starts processes declares its WatchDirs first. Locals are destroyed in
    // reverse order, so the directories outlive the programs that use them.
    test::TempDir app;
    test::TempDir hot;
    test::TempDir records;
    test::Env Env() const {
        return {{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
};

test::BackgroundProcess StartWatch(const WatchDirs& dirs, const std::string& target) {
    return test::BackgroundProcess(
        {test::BinPath("quorlax-cli"), "watch", dirs.hot.Path(), "--net", target}, dirs.Env());
}

// The copy is prepared in the application directory and moved from there, so the watched folder
// never shows it half written.
void Drop(const WatchDirs& dirs, const std::string& source, const std::string& name) {
    test::Drop(dirs.app, dirs.hot.Path(), source, name);
}

// Jobs are numbered from 1 in the order the machine received them. The start code is 52 for the
// first page of a run, which starts at once, and 51 for a page that waits for confirmation.
void ExpectRecordedAsStreamed(const WatchDirs& dirs, int n, const std::string& file,
                              int startCode) {
    test::ExpectRecordedAsStreamed(dirs.app, dirs.records.Path(), n, file, startCode, dirs.Env());
}

// The search goes on one character after the start of each match, so overlapping matches count
// too: "aa" is found twice in "aaa". An empty search text would count one more than the length of
// the text.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(WatchCommand, DroppedFilesAreEachWorkedOnceInAutomaticRuns) {
    WatchDirs dirs;
    // Dropped whole (moved in): taken once two looks saw them unchanged.
    test::WriteFile(dirs.app.File("intake.ini"), "[Intake]\nSettleSeconds=0\n");
    // Slow enough that the later files arrive while the first job runs.
    test::SimProcess sim({"--record-dir", dirs.records.Path(), "--startup-ms", "0", "--job-rate",
                          "150000", "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    // The subfolder is filled before the watch starts, so its file is there for every look at the
    // folder. It must still be there at the end, as only the folder itself is worked.
    const std::string sub = dirs.hot.File("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    test::WriteFile(sub + "/inside.plt", test::ReadFile(kTestPlots + "10x10.plt"));

    test::BackgroundProcess watch = StartWatch(dirs, sim.Target());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    Drop(dirs, kTestPlots + "10x10.plt", "a.plt");
    // The next files are dropped only once the first page is in work. Dropped earlier, they could
    // not be relied on to join a run already going, which the start codes checked at the end
    // depend on.
    ASSERT_TRUE(watch.WaitFor(std::regex("working a\\.plt"))) << watch.Output();
    Drop(dirs, kTestPlots + "20x20.plt", "b.plt");
    // A name without an extension is worked like the others, while the text file below is
    // rejected.
    Drop(dirs, kTestPlots + "10x10.plt", "c");
    test::WriteFile(dirs.hot.File("notes.txt"), "to do\n");
    ASSERT_TRUE(watch.WaitFor(std::regex("done c page 1"), nullptr, 20000)) << watch.Output();
    // A few more ticks: nothing is taken or worked twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();

    const std::string& out = watch.Output();
    for (const char* name : {"a.plt", "b.plt", "c"}) {
        // The line end belongs to the search text: without it "taken c" would also match a longer
        // name that begins with c, and "page 1" would match "page 10".
        EXPECT_EQ(Occurrences(out, std::string("taken ") + name + "\n"), 1u) << name << out;
        EXPECT_EQ(Occurrences(out, std::string("done ") + name + " page 1\n"), 1u) << name << out;
        EXPECT_FALSE(FileExists(dirs.hot.File(name))) << name;
    }
    EXPECT_NE(out.find("rejected notes.txt"), std::string::npos) << out;
    EXPECT_FALSE(FileExists(dirs.hot.File("notes.txt")));
    EXPECT_TRUE(FileExists(sub + "/inside.plt"));
    // Three files were worked, so a fourth record would mean that a file was worked twice or that
    // the text file or the one in the subfolder reached the machine.
    EXPECT_FALSE(FileExists(dirs.records.File("job-0004.bin")));
    // The first page of the run starts at once; the pages after it wait for confirmation.
    ExpectRecordedAsStreamed(dirs, 1, kTestPlots + "10x10.plt", 52);
    ExpectRecordedAsStreamed(dirs, 2, kTestPlots + "20x20.plt", 51);
    ExpectRecordedAsStreamed(dirs, 3, kTestPlots + "10x10.plt", 51);
}

TEST(WatchCommand, FilesWaitWhileTheLinkIsDown) {
    WatchDirs dirs;
    // The port is chosen before anything listens on it: the watch needs an address to keep trying,
    // and the simulator must later appear at that same address.
    const int port = test::FreePort();
    ASSERT_GT(port, 0);
    const std::string target = "127.0.0.1:" + std::to_string(port);
    test::BackgroundProcess watch = StartWatch(dirs, target);
    ASSERT_TRUE(watch.WaitFor(std::regex("waiting for the machine"))) << watch.Output();
    Drop(dirs, kTestPlots + "10x10.plt", "a.plt");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(FileExists(dirs.hot.File("a.plt")));
    EXPECT_EQ(watch.Output().find("taken"), std::string::npos) << watch.Output();

    // The simulator is started directly here because it has to take the port chosen above.
    test::BackgroundProcess sim({test::BinPath("quorlax-sim"), "--port", std::to_string(port),
                                 "--record-dir", dirs.records.Path(), "--startup-ms", "0",
                                 "--job-rate", "1e7"});
    // The time allowed covers the new connection, the settling of the file and the job itself.
    ASSERT_TRUE(watch.WaitFor(std::regex("done a\\.plt page 1"), nullptr, 20000)) << watch.Output();
    EXPECT_FALSE(FileExists(dirs.hot.File("a.plt")));
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();
    ExpectRecordedAsStreamed(dirs, 1, kTestPlots + "10x10.plt", 52);
}

TEST(WatchCommand, FileHeldOpenForWritingIsTakenOnlyWhenClosed) {
    WatchDirs dirs;
    test::SimProcess sim(
        {"--record-dir", dirs.records.Path(), "--startup-ms", "0", "--job-rate", "1e7"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch = StartWatch(dirs, sim.Target());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();

    const std::string whole = test::ReadFile(kTestPlots + "20x20.plt");
    const std::string path = dirs.hot.File("slow.plt");
    // The descriptor stays open across both writes. O_CLOEXEC keeps it from programs started
    // meanwhile, where an inherited copy would hold the file open after the close here.
    const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    // The second write takes the size less this half, so an odd byte is not lost: 101 bytes are
    // written as 50 and 51.
    const size_t half = whole.size() / 2;
    ASSERT_EQ(::write(writer, whole.data(), half), static_cast<ssize_t>(half));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(FileExists(path));
    // The bare name is looked for, so a rejection would fail the test as well as an early taking.
    EXPECT_EQ(watch.Output().find("slow.plt"), std::string::npos) << watch.Output();

    ASSERT_EQ(::write(writer, whole.data() + half, whole.size() - half),
              static_cast<ssize_t>(whole.size() - half));
    ::close(writer);
    ASSERT_TRUE(watch.WaitFor(std::regex("done slow\\.plt page 1"), nullptr, 20000))
        << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();
    // The job is the complete file's.
    ExpectRecordedAsStreamed(dirs, 1, kTestPlots + "20x20.plt", 52);
    EXPECT_EQ(Occurrences(watch.Output(), "taken slow.plt"), 1u);
}

// A file server account uploads in chunks more than a second apart, closing the file between
// them: the upload is worked whole, once, after the default settle time. A proof dropped by
// mistake gives no page and is set aside, not deleted.
TEST(WatchCommand, AnUploadOfAnotherUserIsWorkedWholeAndAFileOfNoPageIsSetAside) {
    WatchDirs dirs;
    // The upload runs under another account, which must be able to create its file in this folder.
    ASSERT_EQ(::chmod(dirs.hot.Path().c_str(), 0777), 0);
    test::SimProcess sim(
        {"--record-dir", dirs.records.Path(), "--startup-ms", "0", "--job-rate", "1e7"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch = StartWatch(dirs, sim.Target());
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();

    // A proof: a PDF whose one page draws nothing.
    const std::string proof =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
        "trailer << /Root 1 0 R >>\n%%EOF\n";
    test::WriteFile(dirs.hot.File("proof.pdf"), proof);
    test::UploadOfAnotherUser upload;
    std::string why;
    // Three chunks 1200 ms apart leave two gaps in which the file is closed but incomplete. A
    // return of 0 means the upload could not be started as another user; the watch is then ended
    // before the test is skipped with the reason.
    if (upload.Start(dirs.hot.File("upload.plt"), test::ReadFile(kTestPlots + "20x20.plt"), 3, 1200,
                     why) == 0) {
        watch.Signal(SIGINT);
        watch.Wait();
        GTEST_SKIP() << why;
    }
    // The output is checked throughout the upload, so a file taken during a gap is caught at once
    // and not only by its wrong job at the end.
    while (upload.Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(watch.Output().find("upload.plt"), std::string::npos) << watch.Output();
    }
    // A failed upload ends the test here, before it could show up as a job that differs from the
    // drawing.
    ASSERT_TRUE(upload.Wait());
    ASSERT_TRUE(watch.WaitFor(std::regex("done upload\\.plt page 1"), nullptr, 20000))
        << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();
    ExpectRecordedAsStreamed(dirs, 1, kTestPlots + "20x20.plt", 52);
    // A second record would mean that the upload was worked in parts or that the proof reached the
    // machine.
    EXPECT_FALSE(FileExists(dirs.records.File("job-0002.bin")));
    const std::string& out = watch.Output();
    EXPECT_EQ(Occurrences(out, "taken upload.plt"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "rejected proof.pdf (the file gives no page)"), 1u) << out;
    // The file set aside must match what was dropped byte for byte.
    EXPECT_EQ(test::ReadFile(dirs.hot.File("rejected/proof.pdf")), proof);
    EXPECT_FALSE(FileExists(dirs.hot.File("proof.pdf")));
}

TEST(WatchCommand, UsageErrors) {
    WatchDirs dirs;
    const std::string cli = test::BinPath("quorlax-cli");
    // The arguments leave out the program's name, which the loop puts in front.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // A wrong command line ends with 2, a well-formed one whose folder does not exist with 1. No
    // folder and two folders give the same message, and a host name is refused even where it
    // stands for loopback.
    const Case cases[] = {
        {{"watch", dirs.hot.Path()}, 2, "choose the link"},
        {{"watch", "--usb"}, 2, "name one folder"},
        {{"watch", dirs.hot.Path(), dirs.app.Path(), "--usb"}, 2, "name one folder"},
        {{"watch", dirs.hot.Path(), "--net", "localhost"}, 2, "IPv4 address"},
        {{"watch", dirs.hot.File("missing"), "--usb"}, 1, "not a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {cli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The time limit ends the wait if a case is wrongly accepted and the program starts
        // watching instead of exiting.
        test::ProcessResult r = test::RunProcess(argv, dirs.Env(), 20000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quorlax
