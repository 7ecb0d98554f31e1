/*
 * Runs the quorlax-sim executable as a separate process and checks it from two sides: its command
 * line, by help text and exit codes, and the program's own link code talking to it over loopback.
 * The link tests work on process-wide state, namely the settings, LinkUp, MachineState and the
 * MyEth connection. So the fixture's SetUp resets the connection, and each test calls Use to aim
 * the link at its own simulator before sending a command.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_commu.h"
#include "core/link/status_thread.h"
#include "core/platform/events.h"
#include "link_test.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using Bytes = std::vector<uint8_t>;

using test::WaitUntil;

TEST(SimExecutable, HelpDocumentsEveryOption) {
    const test::ProcessResult sim = test::RunProcess({test::BinPath("quorlax-sim"), "--help"});
    const std::string& help = sim.out;
    EXPECT_EQ(sim.exitCode, 0);
    // The last entry is an environment variable rather than an option; the help text must name it
    // too.
    for (const char* option : {"--port", "--bind", "--record-dir", "--startup-ms", "--job-rate",
                               "--jog-rate", "--confirm-ms", "--close-after", "--drop-every",
                               "--reply-delta", "--delay-ms", "--restart-after", "--drop-reply",
                               "--test-head-file", "--verbose", "QUORLAX_MACHINE_PORT"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(SimExecutable, RefusesBadOptionsAndAddressesOutsideLoopback) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Refused before any socket is made, so nothing leaves the host.
    const Case cases[] = {
        {{"--bind", "0.0.0.0", "--port", "0"}, 1},
        {{"--bind", "10.1.2.3", "--port", "0"}, 1},
        {{"--bind", "localhost", "--port", "0"}, 1},
        {{"--port", "70000"}, 2},
        {{"--reply-delta"}, 2},
        {{"--frobnicate", "1"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {test::BinPath("quorlax-sim")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProcessResult sim = test::RunProcess(args);
        EXPECT_EQ(sim.out, "") << c.args[0];
        EXPECT_EQ(sim.exitCode, c.code) << c.args[0] << " " << c.args.back();
    }
}

// The program's link against the simulator executable on a free loopback port.
class SimLinkE2e : public test::LinkTest {
  protected:
    // The base fixture is set up first, then adjusted for the network link. The 300 ms receive
    // timeout keeps a reply that never comes from stalling a test.
    void SetUp() override {
        LinkTest::SetUp();
        Settings().ConnectViaNet = 1;
        SetEthReceiveTimeoutMs(300);
        MyEth().Reset();
    }
    // Must come before a test's first command, because the override decides which port the link
    // connects to.
    void Use(const test::SimProcess& sim) {
        ASSERT_GT(sim.Port(), 0);
        SetMachinePortOverride(sim.Port());
    }
};

TEST_F(SimLinkE2e, JobIsReceivedRunAndRecorded) {
    test::TempDir dir;
    test::SimProcess sim({"--startup-ms", "0", "--job-rate", "100000", "--record-dir", dir.Path()});
    Use(sim);
    // No separate connect call is needed: this first exchange brings the link up, as the next
    // check shows.
    ASSERT_EQ(ReadMachineParams(), 0);
    EXPECT_EQ(LinkUp.load(), 1);
    EXPECT_EQ(Settings().MachineIP.load(), MakeIPv4(127, 0, 0, 1));

    // Three records; the stream is padded to a whole chunk on the wire.
    Bytes stream;
    // Each record takes 12 bytes: x in bytes 0 to 3, y in bytes 4 to 7, then bytes 8 and 10 set
    // and the rest zero. Three records make 36 bytes.
    const int32_t points[3][2] = {{0, 0}, {2000, 0}, {2000, 1000}};
    for (const auto& p : points) {
        uint8_t r[12] = {};
        std::memcpy(r, &p[0], 4);
        std::memcpy(r + 4, &p[1], 4);
        r[8] = 2;
        r[10] = '2';
        stream.insert(stream.end(), r, r + 12);
    }
    ASSERT_EQ(MyCommu().SendCommand(CMD_JOB_BEGIN), 0);
    EXPECT_EQ(MachineState.load(), kStateProcessingData);
    // The result counts the caller's 36 bytes, not the padded 1400 that the simulator reports
    // below as received.
    ASSERT_EQ(MyCommu().SendBulk(stream.data(), static_cast<int>(stream.size())), 36);
    // Two little-endian 32-bit values: 3, and 0x07D0 = 2000. They match the point count and the
    // largest x of the stream, which the job's text file must repeat.
    uint8_t start[8] = {3, 0, 0, 0, 0xD0, 0x07, 0, 0};
    ReplyBuffer reply{};
    ASSERT_EQ(MyCommu().SendRequest(CMD_START_NOW, 8, start, 1, reply), 0);
    EXPECT_EQ(MachineState.load(), kStateWorking);
    // No status thread runs in this test, so the loop itself sends the status command that
    // refreshes MachineState. A failed send ends that round before the state is looked at.
    ASSERT_TRUE(WaitUntil([] {
        return MyCommu().SendCommand(CMD_STATUS) == 0 && MachineState.load() == kStateReady;
    }));

    std::string bin = test::ReadFile(dir.File("job-0001.bin"));
    // The recording must hold the 36 bytes of the job without the padding.
    EXPECT_EQ(Bytes(bin.begin(), bin.end()), stream);
    std::string txt = test::ReadFile(dir.File("job-0001.txt"));
    EXPECT_NE(txt.find("points 3\nmax_x 2000\nbytes_received 1400\n"), std::string::npos) << txt;
}

TEST_F(SimLinkE2e, StatusThreadConnectsAndSeesTheMachineBoot) {
    test::SimProcess sim({"--startup-ms", "150"});
    Use(sim);
    struct Events : MainWindowEvents {
        // Atomic because the status thread counts while the test thread reads.
        std::atomic<int> scans{0}, ready{0};
        void JobDone(int) override {}
        void ScanDataDir() override { ++scans; }
        void MachineReady() override { ++ready; }
    } events;
    // The status thread calls the events until it stops, so it stops before they end, also
    // when an assertion leaves the test early.
    struct StopFirst {
        // Being declared after sim and events, this object is destroyed before both. Inside, the
        // thread stops first and the pointer is cleared afterwards, so no running thread meets the
        // change.
        ~StopFirst() {
            StopStatusThread();
            SetMainWindowEvents(nullptr);
        }
    } stopFirst;
    // Registered before the thread starts, so that no early event is missed.
    SetMainWindowEvents(&events);
    Settings().PollEnabled = 1;
    StartStatusThread({5, 5, 5, 5});
    ASSERT_TRUE(WaitUntil([] { return LinkUp.load() == 1; }));
    // The machine boots through states 0 and 1; the ready event follows once it reports 4.
    ASSERT_TRUE(WaitUntil([&] { return events.ready.load() > 0; }));
    // Only the low four bits are compared; higher bits of the state do not matter here.
    EXPECT_EQ(MachineState.load() & 0x0F, kStateReady);
    EXPECT_GT(events.scans.load(), 0);
}

TEST_F(SimLinkE2e, FaultOptionsShowOnTheLink) {
    {
        // The same fault surfaces with a different code per call: -2 from SendCommand, -1 from
        // SendRequest.
        test::SimProcess sim({"--startup-ms", "0", "--reply-delta", "1"});
        Use(sim);
        EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), -2);
        ReplyBuffer reply{};
        const uint8_t eight = 8;
        EXPECT_EQ(MyCommu().SendRequest(CMD_READ_POSITION, 1, &eight, 8, reply), -1);
        MyEth().Reset();
    }
    {
        // The first status succeeds, the second and third fail, and only after Reset does one
        // succeed again: the link does not recover by itself between these calls.
        test::SimProcess sim({"--startup-ms", "0", "--close-after", "2"});
        Use(sim);
        EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), 0);
        EXPECT_NE(MyCommu().SendCommand(CMD_STATUS), 0);
        EXPECT_NE(MyCommu().SendCommand(CMD_STATUS), 0);
        MyEth().Reset();
        EXPECT_EQ(MyCommu().SendCommand(CMD_STATUS), 0);
        MyEth().Reset();
    }
}

}  // namespace
}  // namespace quorlax
