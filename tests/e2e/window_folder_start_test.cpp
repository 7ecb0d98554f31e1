// The real window, offscreen, against quorlax-sim on loopback: a watched folder's AutoStart
// decides whether its pages start by themselves, whatever AutoStartWork says.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "window_work.h"

namespace quorlax {
namespace {

using test::Finished;

// Both tests set the two switches against each other, so a page that starts or waits can only be
// following its folder's own setting. Configure comes before StartWindow, so the window finds both
// files when it comes up.
class WindowFolderStart : public test::WindowWork {
  protected:
    // The window's settings with AutoStartWork as given, English, and one watched folder.
    void Configure(int autoStartWork, bool folderAutoStart) {
        test::WriteFile(app.File("setting.ini"),
                        "[Para]\nConnectViaNet=1\nMachineIP=16777343\nAutoStartWork=" +
                            std::to_string(autoStartWork) +
                            "\nFirstPageConfirm=0\nLanguage=1\nDataDir=" + data.Path() + "\n");
        // The preset's name and the folder's path written here come back in the log line the
        // second test looks for.
        test::WriteFile(app.File("folders.ini"),
                        "[Folder1]\nPath=" + folder.Path() +
                            "\nPreset=Proofs\nAutoStart=" + (folderAutoStart ? "1" : "0") + "\n");
    }
    void DropInFolder(const std::string& plot, const std::string& name) const {
        test::Drop(app, folder.Path(), test::kTestPlots + plot, name);
    }
    std::string Log() const { return test::ReadFile(app.File("log/work.log")); }

    test::TempDir folder;
};

TEST_F(WindowFolderStart, FolderThatStartsItsPagesWorksThemWithAutomaticWorkOff) {
    Configure(0, true);
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    DropInFolder("10x10.plt", "a.plt");
    ASSERT_TRUE(test::WaitUntil([&] { return Recorded(1); }, 20000)) << window.Output();
    // Job 1 has to be over before the next file is dropped; otherwise b.plt might be waiting only
    // because the machine is busy.
    ASSERT_TRUE(machine.WaitFor(Finished(1), nullptr, 30000)) << machine.Output();
    // A data directory's file still waits for the operator, as automatic work is off.
    Drop("20x20.plt", "b.plt");
    // The file leaving the directory shows that the window took it. Without this wait, the check
    // for a second job could pass just because b.plt had not been read yet.
    ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(data.File("b.plt")); }, 20000));
    Settle(1500);
    EXPECT_FALSE(Recorded(2));
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    ExpectJob(1, "10x10.plt", 52);
    EXPECT_EQ(Log().find("Waiting for the operator's start"), std::string::npos) << Log();
}

TEST_F(WindowFolderStart, FolderThatStartsNoPageKeepsItWaitingWithAutomaticWorkOn) {
    Configure(1, false);
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    DropInFolder("10x10.plt", "proof.plt");
    ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(folder.File("proof.plt")); }, 20000))
        << window.Output();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Log().find("Waiting for the operator's start") != std::string::npos; }, 20000))
        << Log();
    Settle(1500);
    EXPECT_FALSE(Recorded(1));
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    const std::string log = Log();
    // The whole line is matched, so the log must name the page, its folder, the preset and the
    // reason for waiting, not just say that something waits.
    EXPECT_NE(
        log.find("Waiting for the operator's start: proof.plt---Page 001, from watched "
                 "folder " +
                 folder.Path() + ", preset Proofs: the folder's pages do not start by themselves"),
        std::string::npos)
        << log;
    // Said once, not at every ready report.
    const size_t first = log.find("Waiting for the operator's start");
    // The wait above has already found the text, so first is a real position; searching from first
    // + 1 skips that hit and can only find a second one.
    EXPECT_EQ(log.find("Waiting for the operator's start", first + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace quorlax
