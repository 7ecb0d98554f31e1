// scripts/run-quorlax with a stand-in for the window: the simulator side of `make run`.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/platform/paths.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

bool SomethingListensOn(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

TEST(RunScript, StartsTheSimulatorForTheWindowAndStopsItWhenTheWindowCloses) {
    // A build tree of its own holding the real simulator, and a window that records what it was
    // given, works a test plot through the simulator over the network and closes.
    test::TempDir build;
    ASSERT_EQ(::mkdir(build.File("bin").c_str(), 0755), 0);
    ASSERT_EQ(
        ::symlink(test::BinPath("quorlax-sim").c_str(), build.File("bin/quorlax-sim").c_str()), 0);
    ASSERT_EQ(::mkdir(build.File("run").c_str(), 0755), 0);
    // An earlier run's settings: the operator's language stays, the link is set for the
    // simulator.
    test::WriteFile(build.File("run/setting.ini"),
                    "[Para]\nLanguage=1\nmachineip=-1062731775\nConnectViaNet=0\n");
    const std::string window = build.File("window.sh");
    test::WriteFile(window,
                    "#!/bin/sh\n"
                    "env | grep '^QUORLAX_' | sort > \"" +
                        build.File("env.txt") +
                        "\"\n"
                        "\"" +
                        test::BinPath("quorlax-cli") +
                        "\" send \"$QUORLAX_APPDIR/TestPlt/10x10.plt\" "
                        "--net 127.0.0.1:$QUORLAX_MACHINE_PORT 2> \"" +
                        build.File("send.txt") +
                        "\"\n"
                        "echo $? > \"" +
                        build.File("send-status.txt") +
                        "\"\n"
                        "exit 7\n");
    ASSERT_EQ(::chmod(window.c_str(), 0755), 0);

    test::ProcessResult run =
        test::RunProcess({std::string(QUORLAX_SOURCE_DIR) + "/scripts/run-quorlax", build.Path()},
                         {{"QUORLAX_RUN_PROGRAM", window},
                          {"QUORLAX_SIM_OPTIONS", "--startup-ms 0 --job-rate 1e7"},
                          {"QT_QPA_PLATFORM", "offscreen"}},
                         60000);
    // The window's exit status is the script's.
    EXPECT_EQ(run.exitCode, 7) << run.err;

    const std::string appDir = build.File("run/");
    const std::string env = test::ReadFile(build.File("env.txt"));
    EXPECT_NE(env.find("QUORLAX_APPDIR=" + build.Path() + "run\n"), std::string::npos) << env;
    EXPECT_NE(env.find("QUORLAX_LOOPBACK_ONLY=1\n"), std::string::npos) << env;
    const size_t at = env.find("QUORLAX_MACHINE_PORT=");
    ASSERT_NE(at, std::string::npos) << env;
    const int port = std::stoi(env.substr(at + 21));
    EXPECT_GT(port, 0);

    EXPECT_EQ(test::ReadFile(build.File("send-status.txt")), "0\n")
        << test::ReadFile(build.File("send.txt"));
    EXPECT_TRUE(FileExists(appDir + "jobs/job-0001.bin"));
    for (const char* plot : {"10x10.plt", "20x20.plt", "30x30.plt", "40x40.plt", "50x50.plt"}) {
        EXPECT_TRUE(FileExists(appDir + "TestPlt/" + plot)) << plot;
    }
    const std::string ini = test::ReadFile(appDir + "setting.ini");
    EXPECT_EQ(ini, "[Para]\nConnectViaNet=1\nMachineIP=16777343\nLanguage=1\n");
    // The simulator is gone with the window.
    EXPECT_FALSE(SomethingListensOn(port));
}

TEST(RunScript, RefusesAMissingBuild) {
    test::TempDir build;
    test::ProcessResult run = test::RunProcess(
        {std::string(QUORLAX_SOURCE_DIR) + "/scripts/run-quorlax", build.Path()}, {}, 10000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("build first"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorlax
