// The window program's command line and its end by SIGTERM before its window is up.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "background_process.h"
#include "core/platform/paths.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

class WindowCommandLineTest : public ::testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", appDir.Path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
    TempDir appDir;
};

// Help and version need no display; an unknown option is a usage error. Nothing starts: no
// settings file, no restored files.
TEST_F(WindowCommandLineTest, HelpVersionAndUnknownOptionsEndBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quorlax [OPTIONS] [FILE...]", ""},
        {{"-h"}, 0, "Usage: quorlax", ""},
        {{"--version"}, 0, "quorlax ", ""},
        {{"--bogus"}, 2, "", "quorlax: unknown option --bogus\n\nUsage: quorlax"},
        {{"file.plt", "-x"}, 2, "", "quorlax: unknown option -x"},
    };
    auto env = Env();
    // No display at all: the information options must not need one.
    env.emplace_back("DISPLAY", "");
    env.emplace_back("WAYLAND_DISPLAY", "");
    for (const Case& c : cases) {
        std::vector<std::string> argv = {test::BinPath("quorlax")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto run = env;
        if (c.exitCode == 0) {
            run.emplace_back("QT_QPA_PLATFORM", "xcb");
        }
        const test::ProcessResult r = test::RunProcess(argv, run, 15000);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(appDir.File("setting.ini")));
}

// A box shown during start-up (here: an archive that cannot be read) has its own message loop;
// SIGTERM still ends the program at once.
TEST_F(WindowCommandLineTest, SigtermEndsAStartUpBox) {
    test::BackgroundProcess app(
        {test::BinPath("quorlax"), test::DataPath("archive/broken_truncated_count.bin")}, Env());
    ASSERT_TRUE(test::WaitUntil(
        [&] { return FileExists(appDir.File("User Manual for Parameter.pdf")); }, 15000))
        << app.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    app.Signal(SIGTERM);
    const int status = app.Wait(5000);
    EXPECT_NE(status, -1) << app.Output();
    if (status == -1) {
        app.Signal(SIGKILL);  // the end of the scope would wait for it for ever
        app.Wait();
    }
}

}  // namespace
}  // namespace quorlax
