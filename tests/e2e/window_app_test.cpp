/*
 * Runs the real window program offscreen as a child process and judges it from outside, by its
 * exit code and the files in a temporary application directory. Each test starts the program,
 * waits for its start-up files, ends it with a signal and only then reads setting.ini, because the
 * close path writes the settings. The keys found there are compared with the table of names below,
 * in full or by their number.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "background_process.h"
#include "core/platform/paths.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::BackgroundProcess;
using test::TempDir;

// The keys of setting.ini in the order the program writes them.
const char* const kKeyOrder[] = {"BGColor",
                                 "FRColor",
                                 "PenColor",
                                 "FcColor",
                                 "HcColor",
                                 "DispSizeX",
                                 "DispSizeY",
                                 "Language",
                                 "SharpAngleCompensite",
                                 "AutoDelPlt",
                                 "AutoStartWork",
                                 "FirstPageConfirm",
                                 "DataDir",
                                 "PLTSCALE",
                                 "PLTFilePageLen",
                                 "FCPenNumber",
                                 "HCPenNumber",
                                 "CurveCutSpeed",
                                 "DisplayStartAndDir",
                                 "DisplaySequence",
                                 "AutoMoveToLeft",
                                 "AutoMoveToBottom",
                                 "YStartPlotPos",
                                 "XPltExportScale",
                                 "YPltExportScale",
                                 "MachineIP",
                                 "ConnectViaNet",
                                 "FindOutline"};

// Takes the text before the first '=' of each line, in file order and with duplicates kept. Lines
// without '=' are skipped: "[Para]\nDispSizeX=2000\n" gives just "DispSizeX".
std::vector<std::string> Keys(const std::string& ini) {
    std::vector<std::string> keys;
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);) {
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            keys.push_back(line.substr(0, eq));
        }
    }
    return keys;
}

class AppTest : public ::testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", appDir.Path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
    // The program has written its files and set up its window.
    bool WaitUntilStarted() {
        // The manual's appearance stands for the whole set of start-up files.
        const bool files = test::WaitUntil(
            [&] { return FileExists(appDir.File("User Manual for Parameter.pdf")); }, 15000);
        // No file tells when the window itself is up, so a fixed wait follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return files;
    }
    // Belongs to the fixture, so it outlives the program started in the test body.
    TempDir appDir;
};

TEST_F(AppTest, OpensAnArchiveRaisesOnSecondStartAndSavesEverySettingOnSigterm) {
    // No setting.ini: the USB link (nothing is sent over the network, and the process may only
    // reach loopback anyway), and the file is created in the table's order.
    BackgroundProcess app({test::BinPath("quorlax"), test::DataPath("archive/good_two_pages.bin")},
                          Env());
    ASSERT_TRUE(WaitUntilStarted()) << app.Output();
    for (const char* plot : {"10x10", "20x20", "30x30", "40x40", "50x50"}) {
        EXPECT_TRUE(FileExists(appDir.File(std::string("TestPlt/") + plot + ".plt"))) << plot;
    }

    // The first program is still running with the same application directory. The second start has
    // to end by itself with code 0 within 15 seconds.
    const test::ProcessResult second = test::RunProcess({test::BinPath("quorlax")}, Env(), 15000);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(second.timedOut);

    app.Signal(SIGTERM);
    ASSERT_EQ(app.Wait(15000), 0) << app.Output();
    const std::string ini = test::ReadFile(appDir.File("setting.ini"));
    // Compares whole lists, so a missing, extra, doubled or moved key fails.
    EXPECT_EQ(Keys(ini), std::vector<std::string>(std::begin(kKeyOrder), std::end(kKeyOrder)))
        << ini;
}

TEST_F(AppTest, SigintEndsThroughTheClosePathAndWritesTheSettings) {
    test::WriteFile(appDir.File("setting.ini"), "[Para]\nMachineIP=16777343\nDispSizeX=2000\n");
    BackgroundProcess app({test::BinPath("quorlax")}, Env());
    ASSERT_TRUE(WaitUntilStarted()) << app.Output();
    app.Signal(SIGINT);
    ASSERT_EQ(app.Wait(15000), 0) << app.Output();
    const std::string ini = test::ReadFile(appDir.File("setting.ini"));
    EXPECT_EQ(Keys(ini).size(), std::size(kKeyOrder)) << ini;
    // The newline makes the match exact: "DispSizeX=20000" would not pass for 2000.
    EXPECT_NE(ini.find("MachineIP=16777343\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DispSizeX=2000\n"), std::string::npos) << ini;
}

// The message about a plot file named on the command line waits for the operator when SIGTERM
// comes: the program still ends through its close path and saves.
TEST_F(AppTest, SigtermWhileACommandLineFileIsReportedStillEndsTheProgram) {
    // Nothing creates missing.plt, so the program has a file to report.
    BackgroundProcess app({test::BinPath("quorlax"), appDir.File("missing.plt")}, Env());
    ASSERT_TRUE(WaitUntilStarted()) << app.Output();
    app.Signal(SIGTERM);
    ASSERT_EQ(app.Wait(15000), 0) << app.Output();
    EXPECT_EQ(Keys(test::ReadFile(appDir.File("setting.ini"))).size(), std::size(kKeyOrder));
}

}  // namespace
}  // namespace quorlax
