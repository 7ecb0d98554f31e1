#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/message.h"
#include "dialog_test_util.h"
#include "sim/machine_model.h"
#include "sim/tcp_server.h"

namespace quorlax::uitest {

// A simulated machine on a free loopback port, reached over the network link, for the widget
// tests. Loopback only is switched on and MachineIP aimed at 127.0.0.1 before anything talks.
class SimMachine {
  public:
    // confirmMs: how long the operator takes to confirm a job on the machine's panel (-1: never).
    explicit SimMachine(double jobPulsesPerSecond = 1e6, int confirmMs = 1500)
        : model_(FastOptions(jobPulsesPerSecond, confirmMs)), server_(model_) {
        ResetSettings();
        ResetLinkState();
        SetLoopbackOnly(true);
        Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
        Settings().ConnectViaNet = 1;
        SetEthReceiveTimeoutMs(150);
        MyEth().Reset();
        started_ = server_.Start("127.0.0.1", 0);
        SetMachinePortOverride(server_.Port());
    }
    ~SimMachine() {
        MyEth().Reset();
        SetMachinePortOverride(0);
        server_.Stop();
        SetEthReceiveTimeoutMs(kEthDefaultReceiveTimeoutMs);
        ResetLinkState();
        ResetSettings();
    }
    bool Started() const { return started_; }
    // Connects as the status thread would (reads the parameter block) and asks the state; true
    // when the machine is up and ready.
    bool Connect() {
        return ReadMachineParams() == 0 && MyCommu().SendCommand(CMD_STATUS) == 0 &&
               MachineState.load() == kStateReady;
    }
    sim::MachineModel& Model() { return model_; }
    // The machine goes away for good: its connections close and nothing listens any more.
    void Kill() { server_.Stop(); }
    // Aims the link at a loopback port where nothing listens, so every exchange fails.
    void Unplug() {
        MyEth().Reset();
        SetMachinePortOverride(1);
    }

  private:
    static sim::SimOptions FastOptions(double jobPulsesPerSecond, int confirmMs) {
        sim::SimOptions options;
        options.timing.startupMs = 0;
        options.timing.jobPulsesPerSecond = jobPulsesPerSecond;
        options.timing.confirmMs = confirmMs;
        return options;
    }

    sim::MachineModel model_;
    sim::TcpServer server_;
    bool started_ = false;
};

// Records operator messages while it lives and answers with a chosen button.
using MessageLog = MessageCapture;

// The longest the event loop went without running a 10 ms timer, from construction until Stop.
class LoopGapWatch {
  public:
    LoopGapWatch() {
        ticker_.setInterval(10);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        sinceTick_.start();
        ticker_.start();
    }
    void Stop() { ticker_.stop(); }
    qint64 Longest() const { return longest_; }

  private:
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
    QTimer ticker_;
};

// Writes a picture of the widget into the build's test artefacts folder.
inline bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
    QDir().mkpath(dir);
    return widget.grab().save(dir + QLatin1Char('/') + name);
}

}  // namespace quorlax::uitest
