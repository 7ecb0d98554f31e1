#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../link/link_fixture.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/headless_frame.h"
#include "core/job/job_preparation.h"
#include "core/job/job_runner.h"
#include "core/job/node_list.h"
#include "core/job/point_record.h"
#include "core/link/link_state.h"
#include "core/link/machine_params.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/link/status_thread.h"
#include "core/link/usb_api.h"
#include "core/platform/sleep.h"
#include "sim/machine_model.h"
#include "sim/sim_usb.h"
#include "sim/tcp_server.h"
#include "test_support.h"

namespace quorlax::test {

// The simulated USB device with hooks into the exchanges, so a test can act at an exact point
// of the job thread's conversation with the machine. Hooks run on the exchanging thread.
class HookedUsb : public UsbApi {
  public:
    explicit HookedUsb(sim::SimUsbDevice& device) : device_(device) {}

    // After the machine's reply to a frame with this code has been read.
    std::function<void(uint8_t code, char* reply, int size)> afterReply;
    // Before the point stream goes out; a result of 0 or more replaces the transfer's result.
    std::function<int(int size)> beforeBulk;

    void Init() override { device_.Init(); }
    int FindBusses() override { return device_.FindBusses(); }
    int FindDevices() override { return device_.FindDevices(); }
    struct usb_bus* GetBusses() override {
        return device_.GetBusses();
    }
    usb_dev_handle* Open(struct usb_device* device) override { return device_.Open(device); }
    int Close(usb_dev_handle* handle) override { return device_.Close(handle); }
    int ClaimInterface(usb_dev_handle* h, int i) override { return device_.ClaimInterface(h, i); }
    int ReleaseInterface(usb_dev_handle* h, int i) override {
        return device_.ReleaseInterface(h, i);
    }
    int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override {
        if (endpoint == 0x02 && size >= 2) {
            lastCode_ = static_cast<uint8_t>(bytes[1]);
        }
        if (endpoint == 0x03 && beforeBulk) {
            if (int r = beforeBulk(size); r >= 0) {
                return r;
            }
        }
        return device_.BulkWrite(handle, endpoint, bytes, size, timeoutMs);
    }
    int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                 int timeoutMs) override {
        int n = device_.BulkRead(handle, endpoint, bytes, size, timeoutMs);
        if (n > 0 && afterReply) {
            afterReply(lastCode_, bytes, n);
        }
        return n;
    }

  private:
    sim::SimUsbDevice& device_;
    uint8_t lastCode_ = 0;
};

// Remembers what the runner tells the window.
struct RecordingListener : JobRunnerListener {
    std::atomic<int> listChanges{0};
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> progress;
    void ShowFirstPage() override { ++listChanges; }
    void SendProgress(int64_t sent, int64_t total) override {
        std::lock_guard lock(mutex);
        progress.emplace_back(sent, total);
    }
};

inline sim::SimOptions FastMachine() {
    sim::SimOptions options;
    options.timing.startupMs = 0;
    options.timing.confirmMs = 0;
    options.timing.jobPulsesPerSecond = 1e9;
    return options;
}

// A simulated machine behind both media (USB with hooks, TCP on a free loopback port), every
// wait of the program shortened twentyfold, and an empty job list.
class SimMachineTest : public LinkTest {
  protected:
    explicit SimMachineTest(sim::SimOptions options = FastMachine())
        : model(options), device(model), hooked(device), server(model) {}

    void SetUp() override {
        LinkTest::SetUp();
        previousSleeper_ = SetSleeper(
            [](int ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms * 50)); });
        ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
        SetMachinePortOverride(server.Port());
        SetUsbApi(&hooked);
        RecreateUsbTransport();
        Settings().YStartPlotPos = 0;
    }

    void TearDown() override {
        StopStatusThread();
        sim::RestoreRealUsb();
        server.Stop();
        SetSleeper(previousSleeper_);
        LinkTest::TearDown();
    }

    void UseNet(bool net) { Settings().ConnectViaNet = net ? 1 : 0; }

    // Brings the link up the way the status thread does and reads the machine's state.
    void Connect() {
        ASSERT_EQ(ReadMachineParams(), 0);
        ASSERT_EQ(MyCommu().SendCommand(CMD_STATUS), 0);
        ASSERT_EQ(MachineState.load(), kStateReady);
    }

    // Appends a page with one pen line per segment given.
    COnePage& AddPage(int copies, std::vector<PointList> curves) {
        auto page = std::make_unique<COnePage>();
        page->Copies = copies;
        for (auto& points : curves) {
            CCurve& curve = page->AppendNewCurve();
            curve.Points = std::move(points);
            curve.ToolType = ToolPen;
        }
        page->ComputeBounds();
        doc.AppendPage(std::move(page));
        return *doc.EditPage(doc.pages.size() - 1);
    }
    COnePage& AddLinePage(int copies = 1) { return AddPage(copies, {{{0, 0}, {4000, 4000}}}); }

    // Codes of the frames the machine received from the last one with code from on.
    std::vector<uint8_t> CodesFrom(uint8_t from) {
        std::vector<uint8_t> codes = model.Codes();
        for (size_t i = codes.size(); i-- > 0;) {
            if (codes[i] == from) {
                return {codes.begin() + static_cast<std::ptrdiff_t>(i), codes.end()};
            }
        }
        return {};
    }
    int Count(uint8_t code) {
        int n = 0;
        for (uint8_t c : model.Codes()) {
            n += c == code ? 1 : 0;
        }
        return n;
    }

    sim::MachineModel model;
    sim::SimUsbDevice device;
    HookedUsb hooked;
    sim::TcpServer server;
    CQuorlaxDoc doc;

  private:
    Sleeper previousSleeper_;
};

// A job runner on the job list, driven by a headless window on the test thread.
class RunnerTest : public SimMachineTest {
  protected:
    using SimMachineTest::SimMachineTest;

    void SetUp() override {
        SimMachineTest::SetUp();
        runner = std::make_unique<CJobRunner>(doc, &listener);
        frame = std::make_unique<CHeadlessFrame>(doc, *runner);
        frame->onJobDone = [this](int code) { doneCodes.push_back(code); };
    }
    void TearDown() override {
        StopStatusThread();
        frame->Detach();
        runner->Close();
        runner->WaitForJobThread();
        frame.reset();
        runner.reset();
        SimMachineTest::TearDown();
    }

    // Handles the worker threads' events until pred holds; false after timeoutMs.
    bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool timedOut = false;
        frame->RunUntil(
            [&] {
                timedOut = std::chrono::steady_clock::now() > end;
                return timedOut || pred();
            },
            2);
        return !timedOut || pred();
    }
    bool RunUntilJobDone(size_t count = 1) {
        return RunUntil([&] { return doneCodes.size() >= count && !runner->JobThreadExists(); });
    }

    // The start command's frame carries the node count and the largest X of the runner's job,
    // and the machine received exactly that job's records.
    void ExpectRunnersJobSent(const std::vector<uint8_t>& start) {
        const CNodeList& nodes = runner->Job().nodes;
        ASSERT_EQ(start.size(), 10u);
        int32_t count = 0;
        int32_t maxX = 0;
        std::memcpy(&count, start.data() + 2, 4);
        std::memcpy(&maxX, start.data() + 6, 4);
        EXPECT_EQ(static_cast<size_t>(count), nodes.Nodes.size());
        EXPECT_EQ(maxX, nodes.MaxNodeX);
        std::vector<uint8_t> expected(nodes.Nodes.size() * kPointRecordSize);
        for (size_t i = 0; i < nodes.Nodes.size(); ++i) {
            WritePointRecord(nodes.Nodes[i], expected.data() + i * kPointRecordSize);
        }
        std::vector<uint8_t> received = model.JobBytes();
        received.resize(expected.size());
        EXPECT_EQ(received, expected);
    }

    RecordingListener listener;
    std::unique_ptr<CJobRunner> runner;
    std::unique_ptr<CHeadlessFrame> frame;
    std::vector<int> doneCodes;
};

}  // namespace quorlax::test
