#pragma once

// The real window, offscreen, with automatic work on against quorlax-sim on loopback, for the
// end-to-end tests that drop plot files into its data directory and read what the machine
// recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "background_process.h"
#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/paths.h"
#include "hot_folder.h"
#include "process.h"
#include "test_support.h"

namespace quorlax::test {

// The simulator's log once it has finished n jobs.
inline std::regex Finished(int n) {
    std::string pattern = "job finished";
    for (int i = 1; i < n; ++i) {
        pattern += "[\\s\\S]*job finished";
    }
    return std::regex(pattern);
}

class WindowWork : public ::testing::Test {
  protected:
    void SetUp() override {
        port = FreePort();
        ASSERT_GT(port, 0);
        // Ethernet to 127.0.0.1 (first octet in the lowest byte), automatic work, the data
        // directory of this test.
        WriteFile(app.File("setting.ini"),
                  "[Para]\nConnectViaNet=1\nMachineIP=16777343\n"
                  "AutoStartWork=1\nFirstPageConfirm=0\nDataDir=" +
                      data.Path() + "\n");
        // Files are dropped whole (moved in): taken once two looks saw them unchanged.
        WriteFile(app.File("intake.ini"), "[Intake]\nSettleSeconds=0\n");
    }
    Env WindowEnv() const {
        return {{"QUORLAX_APPDIR", app.Path()},
                {"QUORLAX_MACHINE_PORT", std::to_string(port)},
                {"QUORLAX_LOOPBACK_ONLY", "1"},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    BackgroundProcess StartWindow(Env extra = {}) const {
        Env env = WindowEnv();
        env.insert(env.end(), extra.begin(), extra.end());
        return BackgroundProcess({BinPath("quorlax")}, env);
    }
    // A strict machine recording every job; at the default rate a test plot takes one to three
    // seconds.
    BackgroundProcess StartMachine(int jobRate = 200000) const {
        return BackgroundProcess({BinPath("quorlax-sim"), "--port", std::to_string(port),
                                  "--record-dir", records.Path(), "--startup-ms", "0", "--job-rate",
                                  std::to_string(jobRate), "--confirm-ms", "100", "--verbose"});
    }
    std::string Record(int n, const char* ext) const {
        char name[32];
        std::snprintf(name, sizeof name, "job-%04d.%s", n, ext);
        return records.File(name);
    }
    bool Recorded(int n) const { return FileExists(Record(n, "txt")); }
    void Drop(const std::string& plot, const std::string& name) const {
        test::Drop(app, data.Path(), kTestPlots + plot, name);
    }
    void ExpectJob(int n, const std::string& plot, int startCode) const {
        ExpectRecordedAsStreamed(app, records.Path(), n, kTestPlots + plot, startCode, WindowEnv());
    }
    // The simulated machine's time moves on only while a host asks it something: once the
    // window is gone, this process asks the state, over the network link, until the machine
    // logs the natural end of n jobs.
    bool AskUntilFinished(BackgroundProcess& machine, int n, int timeoutMs = 20000) const {
        SetLoopbackOnly(true);
        Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
        Settings().ConnectViaNet = 1;
        SetMachinePortOverride(port);
        MyEth().Reset();
        const bool finished = WaitUntil(
            [&] {
                MyCommu().SendCommand(CMD_STATUS);
                return machine.WaitFor(Finished(n), nullptr, 100);
            },
            timeoutMs);
        MyEth().Reset();
        SetMachinePortOverride(0);
        return finished;
    }
    static void Settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    TempDir app;
    TempDir data;
    TempDir records;
    int port = 0;
};

}  // namespace quorlax::test
