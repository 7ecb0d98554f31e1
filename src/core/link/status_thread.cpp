#include "core/link/status_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/events.h"
#include "core/platform/little_endian.h"

namespace quorlax {
namespace {

// Held by the status thread across each of its exchanges together with the test that allows
// it. Never destroyed, so SetPolling stays safe during process end.
std::mutex& ExchangeGate() {
    static auto* gate = new std::mutex;
    return *gate;
}

void WaitForStatusExchange() {
    std::lock_guard gate(ExchangeGate());
}

using Clock = std::chrono::steady_clock;

// When the next connection attempt over Ethernet may be made. A connection that failed is
// closed at once, so nothing more is written to it, and opened again at a pace a restarting
// machine can take: first after reopenFirstMs, then backing off to reopenMaxMs. A reset by
// anyone else (the operator's reconnect, the choice of the network link) allows the next
// attempt at once.
class ReopenPacer {
  public:
    void Start(const StatusTiming& timing) {
        timing_ = timing;
        pending_ = false;
        delayMs_ = timing.reopenFirstMs;
    }
    bool AttemptDue() const {
        return !pending_ || Clock::now() >= at_ || MyEth().ResetCount() != resets_;
    }
    // The link was lost, or an attempt failed: close the connection and wait.
    void Failed() {
        MyEth().Reset();
        resets_ = MyEth().ResetCount();
        pending_ = true;
        at_ = Clock::now() + std::chrono::milliseconds(delayMs_);
        delayMs_ = std::min(delayMs_ * 2, std::max(timing_.reopenMaxMs, timing_.reopenFirstMs));
    }
    void Connected() {
        pending_ = false;
        delayMs_ = timing_.reopenFirstMs;
    }

  private:
    StatusTiming timing_;
    bool pending_ = false;
    int delayMs_ = 0;
    Clock::time_point at_{};
    uint64_t resets_ = 0;
};

}  // namespace

bool QueryHeadPosition() {
    const uint8_t param = 8;
    ReplyBuffer reply{};
    if (MyCommu().SendRequest(CMD_READ_POSITION, 1, &param, 8, reply) != 0) {
        return false;
    }
    HeadPosX.store(LoadLEInt32(reply.data()));
    HeadPosY.store(LoadLEInt32(reply.data() + 4));
    return true;
}

namespace {

bool OverEthernet() {
    return Settings().ConnectViaNet.load() != 0;
}

class StatusThread {
  public:
    // The link objects are made first, so that they outlive this object, whose destructor
    // joins the thread at process end.
    StatusThread() {
        MyCommu();
        MyEth();
        MyUSB();
    }
    ~StatusThread() { Stop(); }

    void Start(const StatusTiming& timing) {
        std::lock_guard control(controlMutex_);
        SetPollFence(&WaitForStatusExchange);
        if (thread_.joinable()) {
            return;
        }
        {
            std::lock_guard lock(waitMutex_);
            stop_ = false;
        }
        timing_ = timing;
        pacer_.Start(timing);
        cycles_.store(0);
        thread_ = std::thread([this] { Run(); });
    }

    void Stop() {
        std::lock_guard control(controlMutex_);
        if (!thread_.joinable()) {
            return;
        }
        {
            std::lock_guard lock(waitMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    bool Running() {
        std::lock_guard control(controlMutex_);
        return thread_.joinable();
    }

    uint64_t Cycles() const { return cycles_.load(); }

  private:
    // Waits, or returns false at once when the thread is asked to end.
    bool Wait(int milliseconds) {
        std::unique_lock lock(waitMutex_);
        return !wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return stop_; });
    }

    bool StopRequested() {
        std::lock_guard lock(waitMutex_);
        return stop_;
    }

    void Run() {
        int failCount = 0;
        if (!Wait(timing_.startDelayMs)) {
            return;
        }
        while (!StopRequested()) {
            if (MayPoll()) {
                if (LinkUp.load() == 0) {
                    if (!OverEthernet()) {
                        Connect();
                    } else if (pacer_.AttemptDue()) {
                        Connect();
                        if (LinkUp.load() == 1) {
                            pacer_.Connected();
                        } else {
                            pacer_.Failed();
                        }
                    }
                    cycles_.fetch_add(1);
                    if (!Wait(timing_.cyclePauseMs)) {
                        return;
                    }
                    continue;
                }
                // The ready event goes out after the gate is left: its handler may start a job,
                // and starting one waits for the gate.
                const bool queried = Gated([&] { QueryState(failCount); });
                // Over Ethernet nothing more goes to a connection that just failed.
                const bool lostOverNet = queried && LinkUp.load() == 0 && OverEthernet();
                if (lostOverNet) {
                    pacer_.Failed();
                }
                if (queried && !JobThreadExists() && (MachineState.load() & 0x0F) == kStateReady) {
                    SendMachineReady();
                }
                if (!Wait(timing_.positionDelayMs)) {
                    return;
                }
                if (!lostOverNet) {
                    Gated([] { QueryHeadPosition(); });
                }
            }
            SendScanDataDir();
            cycles_.fetch_add(1);
            if (!Wait(timing_.tickPauseMs) || !Wait(timing_.cyclePauseMs)) {
                return;
            }
        }
    }

    // The flag is read again right before every exchange, and under the gate that
    // SetPolling(0) waits for: a job start clears it before its first command, so no status
    // exchange can fall between the job's begin command, its point stream and its start
    // command. A running job thread also keeps the thread quiet, whoever set the flag again.
    static bool MayPoll() { return Settings().PollEnabled.load() != 0 && !JobThreadExists(); }

    template <typename F>
    static bool Gated(F&& exchange) {
        std::lock_guard gate(ExchangeGate());
        if (!MayPoll()) {
            return false;
        }
        exchange();
        return true;
    }

    static void Connect() {
        CSettings& settings = Settings();
        bool answered = true;
        if (settings.PreconnectValue.load() == 0) {
            Gated([&] {
                const uint8_t param = kPreconnectParam;
                ReplyBuffer reply{};
                answered = MyCommu().SendRequest(CMD_PRECONNECT_QUERY, 1, &param,
                                                 kPreconnectReplyLength, reply) == 0;
                if (answered) {
                    uint32_t value;
                    std::memcpy(&value, reply.data(), sizeof value);
                    settings.PreconnectValue.store(value);
                }
            });
        }
        // Over Ethernet a reply that did not come in time may still come, and would be taken
        // for the parameter block: the attempt ends, and the next one opens a new connection.
        if (!answered && OverEthernet()) {
            return;
        }
        Gated([] { ReadMachineParams(); });
    }

    static void QueryState(int& failCount) {
        if (MyCommu().SendCommand(CMD_STATUS) != 0) {
            if (++failCount >= kLinkLossFailures) {
                SetLinkUp(0);
                MachineState.store(kStateLinkLost);
                failCount = 0;
            }
        } else {
            failCount = 0;
        }
    }

    std::mutex controlMutex_;
    std::mutex waitMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    StatusTiming timing_;
    ReopenPacer pacer_;
    std::atomic<uint64_t> cycles_{0};
    std::thread thread_;
};

StatusThread& Instance() {
    static StatusThread instance;
    return instance;
}

}  // namespace

void StartStatusThread(const StatusTiming& timing) {
    Instance().Start(timing);
}

void StopStatusThread() {
    Instance().Stop();
}

bool StatusThreadRunning() {
    return Instance().Running();
}

uint64_t StatusCycles() {
    return Instance().Cycles();
}

}  // namespace quorlax
