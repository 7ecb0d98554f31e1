#pragma once

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/my_eth.h"
#include "core/link/status_thread.h"
#include "core/platform/events.h"
#include "test_support.h"

namespace quorlax::test {

// Every link test starts with loopback-only Ethernet aimed at 127.0.0.1, fresh link words and
// short receive time-outs, and leaves the link as it found it.
class LinkTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ResetLinkState();
        SetLoopbackOnly(true);
        Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
        SetEthReceiveTimeoutMs(150);
        MyEth().Reset();
    }
    void TearDown() override {
        StopStatusThread();
        SetMainWindowEvents(nullptr);
        MyEth().Reset();
        SetMachinePortOverride(0);
        SetEthReceiveTimeoutMs(kEthDefaultReceiveTimeoutMs);
        ResetLinkState();
        SettingsTest::TearDown();
    }
};

}  // namespace quorlax::test
