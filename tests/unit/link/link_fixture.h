/*
 * Gives link tests a simulated machine on each medium, with its own model, so frames recorded for
 * one medium do not mix with those of the other. SetUp brings both up and UseNet only flips the
 * setting that picks one. TearDown runs the base class first, while both are still in place.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "core/app/settings.h"
#include "core/link/my_commu.h"
#include "link_test.h"
#include "sim/machine_model.h"
#include "sim/sim_usb.h"
#include "sim/tcp_server.h"
#include "test_support.h"

namespace quorlax::test {

inline sim::SimOptions FastSim() {
    sim::SimOptions options;
    options.timing.startupMs = 0;
    options.timing.jobPulsesPerSecond = 1e6;
    return options;
}

// One simulated machine per medium: a USB device and a TCP server on a free loopback port.
class SimLinkTest : public LinkTest {
  protected:
    explicit SimLinkTest(sim::SimOptions options = FastSim())
        : usbModel(options), netModel(options), usb(usbModel), server(netModel) {}

    void SetUp() override {
        LinkTest::SetUp();
        // Port 0 lets the system pick a free port, so the override below can only be read after
        // Start.
        ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.Error();
        SetMachinePortOverride(server.Port());
        sim::PlugSimulatedUsb(usb);
    }
    void TearDown() override {
        LinkTest::TearDown();
        sim::RestoreRealUsb();
        server.Stop();
    }
    void UseNet(bool net) { Settings().ConnectViaNet = net ? 1 : 0; }

    // The models come first because usb and server are constructed from them.
    sim::MachineModel usbModel;
    sim::MachineModel netModel;
    sim::SimUsbDevice usb;
    sim::TcpServer server;
};

// Counts what the status thread tells the main window.
struct EventCounter : MainWindowEvents {
    std::atomic<int> jobDone{0};
    std::atomic<int> scans{0};
    std::atomic<int> ready{0};
    void JobDone(int) override { ++jobDone; }
    void ScanDataDir() override { ++scans; }
    void MachineReady() override { ++ready; }
};

}  // namespace quorlax::test
