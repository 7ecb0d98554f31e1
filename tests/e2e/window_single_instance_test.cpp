// The window's one copy per user against another user of the machine who got to the shared
// temporary directory first: the window still starts, says what it passed over, and a second
// start hands its files to it and to nobody else.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "background_process.h"
#include "core/platform/paths.h"
#include "other_user.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

constexpr const char* kSetpriv = "/usr/bin/setpriv";

class WindowSingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        owner = test::EnsureOtherUser("quorlax-owner", &why);
        stranger = owner ? test::EnsureOtherUser("quorlax-other", &why) : std::nullopt;
        if (!owner || !stranger) {
            GTEST_SKIP() << why;
        }
        if (::access(kSetpriv, X_OK) != 0) {
            GTEST_SKIP() << "no " << kSetpriv << " to run the window as another user";
        }
        ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);  // as /tmp
        for (const std::string& dir : {app(), home()}) {
            ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
            ASSERT_EQ(::chown(dir.c_str(), owner->uid, owner->gid), 0);
        }
        test::WriteFile(app() + "a.plt", "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
        ASSERT_EQ(::chmod((app() + "a.plt").c_str(), 0644), 0);
    }

    std::string app() const { return shared.File("app/"); }
    std::string home() const { return shared.File("home"); }

    // The window as the owner; $XDG_RUNTIME_DIR unset, the shared directory as $TMPDIR.
    std::vector<std::string> Window(const std::vector<std::string>& files = {}) const {
        std::vector<std::string> argv = {kSetpriv,
                                         "--reuid=" + std::to_string(owner->uid),
                                         "--regid=" + std::to_string(owner->gid),
                                         "--clear-groups",
                                         "--",
                                         test::BinPath("quorlax")};
        argv.insert(argv.end(), files.begin(), files.end());
        return argv;
    }
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", app()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"},
                {"TMPDIR", shared.Path()},
                {"XDG_RUNTIME_DIR", ""},
                {"HOME", home()},
                {"XDG_CACHE_HOME", home() + "/.cache"}};
    }
    // The part of the lock's and the socket's names that tells application directories apart.
    std::string KeyHash() const {
        const test::ProcessResult r =
            test::RunProcess({"/bin/sh", "-c", "printf %s \"$0\" | sha1sum", app()});
        return r.out.substr(0, 12);
    }

    TempDir shared;
    std::optional<test::OtherUser> owner;
    std::optional<test::OtherUser> stranger;
};

// The stranger made every name the window could have used in the shared directory: the
// private directory's name, Qt's runtime directory, lock files, and sockets that answer "ok".
TEST_F(WindowSingleInstance, AnotherUsersNamesInTheSharedTemporaryDirectoryTakeNothing) {
    const std::string uid = std::to_string(owner->uid);
    const std::string hash = KeyHash();
    ASSERT_EQ(hash.size(), 12u);
    const std::string base = shared.Path();  // ends in '/'
    const std::string privateDir = base + "quorlax-" + uid;
    const std::string runtimeDir = base + "runtime-" + owner->name;
    test::OtherUserListener squatter(
        *stranger, {privateDir, runtimeDir},
        {base + "QuorlaxMutex-" + uid + "-" + hash + ".lock",
         runtimeDir + "/QuorlaxMutex-" + uid + "-" + hash + ".lock",
         privateDir + "/QuorlaxMutex-" + hash + ".lock"},
        {base + "Quorlax-" + uid + "-" + hash, privateDir + "/Quorlax-" + hash});
    ASSERT_TRUE(squatter.Ready());

    test::BackgroundProcess window(Window(), Env());
    ASSERT_TRUE(
        test::WaitUntil([&] { return FileExists(app() + "User Manual for Parameter.pdf"); }, 15000))
        << window.Output();
    // The place passed over is named on standard error (the window says it in its status bar).
    EXPECT_TRUE(window.WaitFor(std::regex("单实例锁的目录不可用"), nullptr, 5000))
        << window.Output();
    EXPECT_NE(window.Output().find(privateDir + " (属于其他用户)"), std::string::npos)
        << window.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    const test::ProcessResult second = test::RunProcess(Window({app() + "a.plt"}), Env(), 15000);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    window.Signal(SIGTERM);
    ASSERT_EQ(window.Wait(15000), 0) << window.Output();
    // The running window took the file (it is its most recent one); the stranger heard nothing.
    EXPECT_NE(test::ReadFile(app() + "window.ini").find("File1=" + app() + "a.plt"),
              std::string::npos)
        << test::ReadFile(app() + "window.ini");
    EXPECT_EQ(squatter.Received(), 0u);
}

}  // namespace
}  // namespace quorlax
