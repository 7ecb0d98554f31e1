#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_eth.h"
#include "core/link/status_thread.h"
#include "core/link/usb_api.h"
#include "core/platform/sleep.h"
#include "link_fixture.h"

namespace quorlax {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr StatusTiming kFast{1, 1, 1, 1};

// The status thread against the simulated machine, over USB unless a test says otherwise.
class StatusThreadTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        SetParamBlock({});
        SetMainWindowEvents(&events);
        Settings().PollEnabled = 1;
    }
    void TearDown() override {
        StopStatusThread();
        SetParamBlock({});
        SimLinkTest::TearDown();
    }
    static size_t Count(const Bytes& codes, uint8_t code) {
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
    // Waits for the thread to complete n more cycles.
    static bool RunCycles(uint64_t n) {
        uint64_t target = StatusCycles() + n;
        return test::WaitUntil([&] { return StatusCycles() >= target; });
    }

    test::EventCounter events;
};

TEST_F(StatusThreadTest, SilentMachineGetsConnectionAttemptsAndNoTicks) {
    // The machine answers nothing: every cycle is a connection attempt.
    usbModel.InjectFault(CMD_PRECONNECT_QUERY, 0, 1000000, true);
    usbModel.InjectFault(CMD_READ_PARAMS, 0, 1000000, true);
    StartStatusThread(kFast);
    ASSERT_TRUE(RunCycles(5));
    StopStatusThread();
    Bytes codes = usbModel.Codes();
    ASSERT_GE(codes.size(), 10u);
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], i % 2 == 0 ? CMD_PRECONNECT_QUERY : CMD_READ_PARAMS) << i;
    }
    EXPECT_EQ(events.scans.load(), 0);
    EXPECT_EQ(events.ready.load(), 0);
    EXPECT_EQ(LinkUp.load(), 0);
}

TEST_F(StatusThreadTest, AbsentMachineSendsNoTicks) {
    usb.SetPlugged(false);
    Settings().ConnectViaNet = 1;
    server.Stop();
    StartStatusThread(kFast);
    ASSERT_TRUE(RunCycles(5));
    StopStatusThread();
    EXPECT_EQ(events.scans.load(), 0);
    EXPECT_EQ(LinkUp.load(), 0);
}

TEST_F(StatusThreadTest, ConnectsByReadingParametersThenPollsStateAndPosition) {
    MachineParamBlock machine = sim::DefaultSimParams(MakeIPv4(127, 0, 0, 1));
    machine[24] = 0xD0;  // MachineLenX 2000
    machine[25] = 0x07;
    usbModel.SetParams(machine);
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    // The link rises inside the connecting cycle, which may end only after the wait: one cycle
    // more, so that three polling cycles are counted whichever way it went.
    ASSERT_TRUE(RunCycles(4));
    StopStatusThread();

    EXPECT_EQ(Settings().MachineLenX.load(), 2000);
    EXPECT_NE(Settings().PreconnectValue.load(), 0u);
    Bytes codes = usbModel.Codes();
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(codes[0], CMD_PRECONNECT_QUERY);
    EXPECT_EQ(codes[1], CMD_READ_PARAMS);
    // Once connected: state, then position, every cycle; no more connection attempts.
    for (size_t i = 2; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], i % 2 == 0 ? CMD_STATUS : CMD_READ_POSITION) << i;
    }
    auto frames = usbModel.Frames();
    EXPECT_EQ(frames[0], (Bytes{3, CMD_PRECONNECT_QUERY, kPreconnectParam}));
    EXPECT_EQ(frames[3], (Bytes{3, CMD_READ_POSITION, 8}));
    EXPECT_EQ(MachineState.load(), kStateReady);
    EXPECT_GE(events.scans.load(), 3);
}

TEST_F(StatusThreadTest, PreconnectQueryRepeatsUntilItGivesAValue) {
    // Two connection attempts fail entirely, the third succeeds.
    usbModel.InjectFault(CMD_PRECONNECT_QUERY, 0, 2, true);
    usbModel.InjectFault(CMD_READ_PARAMS, 0, 2, true);
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    StopStatusThread();
    Bytes codes = usbModel.Codes();
    EXPECT_EQ(Count(codes, CMD_PRECONNECT_QUERY), 3u);
    EXPECT_EQ(Count(codes, CMD_READ_PARAMS), 3u);
}

TEST_F(StatusThreadTest, HeadPositionFollowsTheMachine) {
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    ReplyBuffer reply{};
    // Move the head by a start with one point; the job finishes at once at the job rate used
    // here, leaving the head at the page's lower right corner.
    Settings().PollEnabled = 0;
    ASSERT_TRUE(RunCycles(2));
    ASSERT_EQ(MyCommu().SendCommand(CMD_JOB_BEGIN), 0);
    uint8_t record[12] = {0x10, 0x27, 0, 0, 0x88, 0x13, 0, 0, 1, 1, '1', 0};
    ASSERT_EQ(MyCommu().SendBulk(record, 12), 12);
    uint8_t start[8] = {1, 0, 0, 0, 0x10, 0x27, 0, 0};
    ASSERT_EQ(MyCommu().SendRequest(CMD_START_NOW, 8, start, 1, reply), 0);
    Settings().PollEnabled = 1;
    EXPECT_TRUE(
        test::WaitUntil([] { return HeadPosX.load() == 10000 && HeadPosY.load() == 5000; }));
}

// The one position query the status thread and the job thread share: an answer sets both
// words, a failed query leaves the last known position.
TEST_F(StatusThreadTest, APositionQueryThatFailsKeepsTheLastPosition) {
    ReplyBuffer reply{};
    ASSERT_EQ(MyCommu().SendCommand(CMD_JOB_BEGIN), 0);
    uint8_t record[12] = {0x10, 0x27, 0, 0, 0x88, 0x13, 0, 0, 1, 1, '1', 0};
    ASSERT_EQ(MyCommu().SendBulk(record, 12), 12);
    uint8_t start[8] = {1, 0, 0, 0, 0x10, 0x27, 0, 0};
    ASSERT_EQ(MyCommu().SendRequest(CMD_START_NOW, 8, start, 1, reply), 0);
    ASSERT_TRUE(test::WaitUntil(
        [] { return QueryHeadPosition() && HeadPosX.load() == 10000 && HeadPosY.load() == 5000; }));

    usbModel.InjectFault(CMD_READ_POSITION, 0, 1, true);
    EXPECT_FALSE(QueryHeadPosition());
    EXPECT_EQ(HeadPosX.load(), 10000);
    EXPECT_EQ(HeadPosY.load(), 5000);
}

TEST_F(StatusThreadTest, TwoFailedStateQueriesKeepTheLink) {
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    usbModel.InjectFault(CMD_STATUS, 0, 2, true);
    size_t statusBefore = Count(usbModel.Codes(), CMD_STATUS);
    ASSERT_TRUE(
        test::WaitUntil([&] { return Count(usbModel.Codes(), CMD_STATUS) >= statusBefore + 4; }));
    StopStatusThread();
    EXPECT_EQ(LinkUp.load(), 1);
    EXPECT_EQ(Count(usbModel.Codes(), CMD_READ_PARAMS), 1u);
    EXPECT_EQ(MachineState.load(), kStateReady);
}

TEST_F(StatusThreadTest, ThreeFailedStateQueriesDropTheLinkUntilTheNextParameterRead) {
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    // The machine goes quiet for state queries and parameter reads.
    usbModel.InjectFault(CMD_READ_PARAMS, 0, 1000000, true);
    usbModel.InjectFault(CMD_STATUS, 0, 3, true);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 0; }));
    EXPECT_EQ(MachineState.load(), kStateLinkLost);
    ASSERT_TRUE(RunCycles(3));
    Bytes codes = usbModel.Codes();
    // The losing cycle still asks for the position; after it only parameter reads follow, as
    // the preconnect value is already known.
    auto lastStatus = std::find(codes.rbegin(), codes.rend(), CMD_STATUS);
    ASSERT_GE(lastStatus - codes.rbegin(), 2);
    EXPECT_EQ(*(lastStatus - 1), CMD_READ_POSITION);
    for (auto it = codes.rbegin(); it != lastStatus - 1; ++it) {
        EXPECT_EQ(*it, CMD_READ_PARAMS);
    }
    EXPECT_EQ(Count(codes, CMD_PRECONNECT_QUERY), 1u);
    int scans = events.scans.load();
    ASSERT_TRUE(RunCycles(3));
    EXPECT_EQ(events.scans.load(), scans);

    // The state stays 255 after the link comes back, until the next state query.
    usbModel.ClearInjectedFaults();
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    ASSERT_TRUE(test::WaitUntil([] { return MachineState.load() == kStateReady; }));
}

TEST_F(StatusThreadTest, SuspendedThreadOnlyTicks) {
    Settings().PollEnabled = 0;
    StartStatusThread(kFast);
    ASSERT_TRUE(RunCycles(5));
    StopStatusThread();
    EXPECT_TRUE(usbModel.Codes().empty());
    EXPECT_GE(events.scans.load(), 5);
    EXPECT_EQ(events.ready.load(), 0);
}

TEST_F(StatusThreadTest, ReadyEventNeedsLowBitsFourAndNoJobThread) {
    struct Case {
        uint8_t state;
        bool job;
        bool ready;
    };
    const Case cases[] = {{kStateReady, false, true},
                          {0x14, false, true},
                          {kStateWorking, false, false},
                          {kStatePaused, false, false}};
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    for (const Case& c : cases) {
        usbModel.ForceState(c.state);
        SetJobThreadExists(c.job);
        // Let a full cycle pass with the new state before counting.
        ASSERT_TRUE(test::WaitUntil([&] { return MachineState.load() == c.state; }));
        ASSERT_TRUE(RunCycles(2));
        int before = events.ready.load();
        ASSERT_TRUE(RunCycles(3));
        EXPECT_EQ(events.ready.load() > before, c.ready) << int{c.state} << " job " << c.job;
    }
    SetJobThreadExists(false);
}

TEST_F(StatusThreadTest, RunningJobThreadKeepsTheThreadQuietWhoeverSetsTheFlag) {
    // A window-thread command that sets the flag again while a job runs must not let status
    // queries in among the job's exchanges.
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    SetJobThreadExists(true);
    ASSERT_TRUE(RunCycles(2));
    size_t frames = usbModel.Codes().size();
    int ready = events.ready.load();
    int scans = events.scans.load();
    ASSERT_TRUE(RunCycles(5));
    EXPECT_EQ(usbModel.Codes().size(), frames);
    EXPECT_EQ(events.ready.load(), ready);
    EXPECT_GE(events.scans.load(), scans + 5);
    SetJobThreadExists(false);
    size_t before = usbModel.Codes().size();
    ASSERT_TRUE(RunCycles(2));
    EXPECT_GT(usbModel.Codes().size(), before);
}

// The simulated device, slow to reach: every frame is written only after a pause, which
// widens the moment between the status thread's test of the flag and its exchange.
class SlowFrameUsb : public UsbApi {
  public:
    explicit SlowFrameUsb(sim::SimUsbDevice& device) : device_(device) {}
    void Init() override { device_.Init(); }
    int FindBusses() override { return device_.FindBusses(); }
    int FindDevices() override { return device_.FindDevices(); }
    struct usb_bus* GetBusses() override {
        return device_.GetBusses();
    }
    usb_dev_handle* Open(struct usb_device* d) override { return device_.Open(d); }
    int Close(usb_dev_handle* h) override { return device_.Close(h); }
    int ClaimInterface(usb_dev_handle* h, int i) override { return device_.ClaimInterface(h, i); }
    int ReleaseInterface(usb_dev_handle* h, int i) override {
        return device_.ReleaseInterface(h, i);
    }
    int BulkWrite(usb_dev_handle* h, int endpoint, const char* bytes, int size,
                  int timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return device_.BulkWrite(h, endpoint, bytes, size, timeoutMs);
    }
    int BulkRead(usb_dev_handle* h, int endpoint, char* bytes, int size, int timeoutMs) override {
        return device_.BulkRead(h, endpoint, bytes, size, timeoutMs);
    }

  private:
    sim::SimUsbDevice& device_;
};

TEST_F(StatusThreadTest, NoStatusFrameFollowsClearingTheFlag) {
    // Without the 10 ms grace of SetPolling, only waiting for the exchange under way keeps a
    // cycle that is past its test from sending after the flag was cleared.
    Sleeper previous = SetSleeper([](int) {});
    SlowFrameUsb slow(usb);
    SetUsbApi(&slow);
    RecreateUsbTransport();
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    for (int round = 0; round < 20; ++round) {
        // Clear the flag while a state or position frame is on its way.
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + 300 * (round % 7)));
        Settings().SetPolling(0);
        size_t frames = usbModel.Codes().size();
        ASSERT_TRUE(RunCycles(2));
        ASSERT_EQ(usbModel.Codes().size(), frames) << "round " << round;
        Settings().SetPolling(1);
        ASSERT_TRUE(test::WaitUntil([&] { return usbModel.Codes().size() > frames; }));
    }
    StopStatusThread();
    sim::PlugSimulatedUsb(usb);
    SetSleeper(previous);
}

TEST_F(StatusThreadTest, FailedStateQueryStillJudgesReadinessByTheLastState) {
    // Link already up and last state ready; the machine now works, but its first two answers
    // to the state query are lost.
    LinkUp = 1;
    MachineState = kStateReady;
    usbModel.ForceState(kStateWorking);
    usbModel.InjectFault(CMD_STATUS, 0, 2, true);
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([&] { return Count(usbModel.Codes(), CMD_STATUS) >= 4; }));
    StopStatusThread();
    EXPECT_EQ(events.ready.load(), 2);
    EXPECT_EQ(MachineState.load(), kStateWorking);
    EXPECT_EQ(LinkUp.load(), 1);
}

TEST_F(StatusThreadTest, WorksOverEthernetToo) {
    Settings().ConnectViaNet = 1;
    StartStatusThread(kFast);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    ASSERT_TRUE(RunCycles(2));
    StopStatusThread();
    EXPECT_TRUE(usbModel.Codes().empty());
    Bytes codes = netModel.Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ((Bytes{codes[0], codes[1], codes[2], codes[3]}),
              (Bytes{CMD_PRECONNECT_QUERY, CMD_READ_PARAMS, CMD_STATUS, CMD_READ_POSITION}));
}

// Over Ethernet a lost link is not left on its dead connection: the connection is closed,
// nothing more is written to it, and new ones are opened at a falling pace until the machine
// answers again.
TEST_F(StatusThreadTest, LostEthernetLinkIsReopenedAtAPace) {
    Settings().ConnectViaNet = 1;
    StatusTiming timing = kFast;
    timing.reopenFirstMs = 100;
    timing.reopenMaxMs = 400;
    StartStatusThread(timing);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    netModel.InjectFault(CMD_STATUS, 0, kLinkLossFailures, true);
    netModel.InjectFault(CMD_READ_PARAMS, 0, 1000000, true);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 0; }));
    const int connections = netModel.Connections();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    // Waits of 100, 200 and 400 ms between attempts of 150 ms each: three new connections, where
    // an attempt every cycle would have made about eight.
    const int opened = netModel.Connections() - connections;
    EXPECT_GE(opened, 1);
    EXPECT_LE(opened, 4);
    netModel.ClearInjectedFaults();
    EXPECT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }, 3000));
}

// The operator's reconnect (a reset of the transport) is not kept waiting by the pace.
TEST_F(StatusThreadTest, ResetByTheOperatorReconnectsAtOnce) {
    Settings().ConnectViaNet = 1;
    StatusTiming timing = kFast;
    timing.reopenFirstMs = 60000;
    timing.reopenMaxMs = 60000;
    StartStatusThread(timing);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }));
    netModel.InjectFault(CMD_STATUS, 0, kLinkLossFailures, true);
    ASSERT_TRUE(test::WaitUntil([] { return LinkUp.load() == 0; }));
    const size_t frames = netModel.Codes().size();
    ASSERT_TRUE(RunCycles(20));
    EXPECT_EQ(netModel.Codes().size(), frames);  // nothing written while the link waits
    MyEth().Reset();
    EXPECT_TRUE(test::WaitUntil([] { return LinkUp.load() == 1; }, 2000));
}

TEST_F(StatusThreadTest, StopEndsTheThreadPromptlyWhateverItsWaits) {
    StartStatusThread(StatusTiming{60000, 60000, 60000, 60000});
    EXPECT_TRUE(StatusThreadRunning());
    auto start = std::chrono::steady_clock::now();
    StopStatusThread();
    EXPECT_FALSE(StatusThreadRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

TEST(StatusThreadExitTest, ProcessEndsCleanlyWhileTheThreadRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sim::MachineModel model(test::FastSim());
            sim::TcpServer server(model);
            if (!server.Start("127.0.0.1", 0)) {
                std::exit(3);
            }
            SetLoopbackOnly(true);
            SetMachinePortOverride(server.Port());
            Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
            Settings().ConnectViaNet = 1;
            Settings().PollEnabled = 1;
            StartStatusThread(kFast);
            test::WaitUntil([] { return LinkUp.load() == 1; });
            // No stop: the exit itself must end the thread before the link objects go.
            std::exit(LinkUp.load() == 1 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorlax
