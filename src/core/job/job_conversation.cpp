#include "core/job/job_conversation.h"

#include "core/app/settings.h"
#include "core/job/job_runner.h"
#include "core/job/point_record.h"
#include "core/link/link_state.h"
#include "core/link/link_transport.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/link/status_thread.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"
#include "core/platform/sleep.h"
#include "core/platform/work_log.h"

namespace quorlax {
namespace {

using Clock = std::chrono::steady_clock;

int64_t ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

bool OverEthernet() {
    return Settings().ConnectViaNet.load() != 0;
}

bool ConnectionBroke() {
    const ExchangeFault fault = LastExchangeFailure().fault;
    return fault == ExchangeFault::Closed || fault == ExchangeFault::NotWritten;
}

}  // namespace

CJobConversation::CJobConversation(const PreparedJob& job, JobRequests& requests,
                                   std::mutex& workMutex, const std::atomic<bool>& closing,
                                   JobRunnerListener* listener)
    : job_(job),
      requests_(requests),
      workMutex_(workMutex),
      closing_(closing),
      listener_(listener) {}

Clock::time_point CJobConversation::LastAnswer() const {
    return Clock::time_point(Clock::duration(lastAnswerNs_.load()));
}

void CJobConversation::NoteAnswer() {
    lastAnswerNs_ = Clock::now().time_since_epoch().count();
}

bool CJobConversation::Run(const std::string& page, JobOutcome& outcome) {
    page_ = page;
    outcome = JobOutcome{};
    int doneCode = kJobDoneEnded;
    NoteAnswer();
    seenWorking_ = false;
    endState_ = 0;
    cancelAnsweredWorking_ = false;
    const SendResult sent = SendJob();
    outcome.sendResult = sent.code;
    outcome.sendTries = sendTries_;
    outcome.startSent = sent.code == 0 || sent.code == kSendStartFailed;
    if (sent.step == Step::Stopped || closing_) {
        return false;
    }
    if (sent.code != 0) {
        // A start that failed may still have reached the machine.
        outcome.unsure = sent.code == kSendStartFailed;
        ShowMessage(PickText("发送命令失败,错误码 ", "Send Command failed ") +
                    std::to_string(sent.code));
    } else {
        const WaitResult waited = WaitJob();
        if (waited.step == Step::Stopped) {
            return false;
        }
        outcome.endSeen = waited.step != Step::EndNotSeen;
        const int w = waited.step == Step::CancelNotTold ? kWaitCancelled : waited.code;
        // Whether the cancel of the wait itself was acknowledged.
        const bool told = waited.step == Step::Done && w == kWaitCancelled && cancelConfirmed_;
        outcome.waitResult = w;
        outcome.seenWorking = seenWorking_;
        outcome.endState = endState_;
        outcome.unsure =
            w == kWaitEnded && outcome.endSeen && !NormalJobEnd(seenWorking_, endState_);
        if (w == kWaitCancelled) {
            const bool again = SendCancel();
            cancelConfirmed_ = told || again;
            if (!cancelConfirmed_) {
                ShowMessage(cancelAnsweredWorking_ ? PickText(kCancelNotTakenZh, kCancelNotTakenEn)
                                                   : PickText(kCancelNotToldZh, kCancelNotToldEn));
            }
            doneCode = kJobDoneCancelled;
        }
    }
    outcome.doneCode = doneCode;
    return true;
}

// Tries the send again while it failed before the start command; the work log says each try.
CJobConversation::SendResult CJobConversation::SendJob() {
    sendTries_ = 0;
    for (;;) {
        ++sendTries_;
        bool retryable = false;
        const SendResult r = SendJobOnce(retryable);
        if (r.step != Step::Done || r.code == 0 || !retryable || sendTries_ >= kSendTries ||
            closing_) {
            return r;
        }
        worklog::SendTried(page_, r.code, sendTries_, kSendTries);
        if (!PauseBeforeRetry()) {
            return closing_ ? SendResult{Step::Stopped, r.code} : r;
        }
    }
}

// The pause before another try; false when the window closes or the operator cancels meanwhile.
// A network link starts the try on a new connection: the old one may be dead.
bool CJobConversation::PauseBeforeRetry() {
    for (int waited = 0; waited < kSendRetryPauseMs; waited += 10) {
        if (closing_ || requests_.Pending() == kJobRequestCancel) {
            return false;
        }
        SleepMs(10);
    }
    if (OverEthernet()) {
        MyEth().Reset();
    }
    return !closing_;
}

// One send: command 16, the point stream, the start command. retryable tells a failure before
// the start command that another try may mend (not a stream too long to pack).
CJobConversation::SendResult CJobConversation::SendJobOnce(bool& retryable) {
    retryable = true;
    if (MyCommu().SendCommand(CMD_JOB_BEGIN) != 0) {
        return {Step::Done, kSendBeginFailed};
    }
    SleepMs(200);
    int32_t count = 0;
    int32_t maxX = 0;
    {
        std::lock_guard lock(workMutex_);
        if (closing_) {
            return {Step::Stopped, 0};
        }
        BulkProgress progress = [this](int64_t sent, int64_t total) {
            NoteAnswer();
            if (listener_ != nullptr) {
                listener_->SendProgress(sent, total);
            }
        };
        const std::vector<Node>& nodes = job_.nodes.Nodes;
        int packed = PackPoints(nodes, [&progress](const uint8_t* data, int length) {
            return MyCommu().SendBulk(data, length, progress);
        });
        if (packed != 0) {
            retryable = packed == -2;
            return {Step::Done, kSendStreamFailed};
        }
        count = static_cast<int32_t>(nodes.size());
        maxX = job_.nodes.MaxNodeX;
    }
    // A window closed while the stream went out does not start the job on the machine.
    if (closing_) {
        return {Step::Stopped, 0};
    }
    retryable = false;
    uint8_t params[8];
    StoreLEInt32(params, count);
    StoreLEInt32(params + 4, maxX);
    ReplyBuffer reply{};
    const uint8_t code = NextStartCode();
    int result = MyCommu().SendRequest(code, 8, params, 1, reply);
    awaitingPanelConfirm_ = result == 0 && code == CMD_START_AFTER_CONFIRM;
    if (result == 0) {
        seenWorking_ = MachineState.load() == kStateWorking;
    } else if (StartedDespiteLostReply()) {
        result = 0;
    }
    return {Step::Done, result == 0 ? 0 : kSendStartFailed};
}

// A start whose reply was lost may still have reached the machine: working, or paused while it
// waits for the operator's confirmation, it has the job, which is then watched (and cancelled)
// as any started job instead of being reported as not sent. Over the network the machine is
// asked on a new connection: the reply may have been lost with the connection (a reset), and a
// late reply on the old one would answer the wrong question.
bool CJobConversation::StartedDespiteLostReply() {
    const bool net = OverEthernet();
    for (int attempt = 0; attempt < kLinkLossFailures; ++attempt) {
        if (closing_) {
            return false;
        }
        if (net) {
            MyEth().Reset();
        }
        if (MyCommu().SendCommand(CMD_STATUS) == 0) {
            const uint8_t state = MachineState.load();
            seenWorking_ = state == kStateWorking;
            return state == kStateWorking || state == kStatePaused;
        }
        SleepMs(10);
    }
    return false;
}

// Whether the machine answered the cancel and let the job go; an answer that it still works
// the job is remembered, so that what the operator is told says so.
bool CJobConversation::SendCancel() {
    const bool answered = MyCommu().SendCommand(CMD_CANCEL) == 0;
    const bool taken = answered && CancelTaken(MachineState.load());
    cancelAnsweredWorking_ = cancelAnsweredWorking_ || (answered && !taken);
    return taken;
}

bool CJobConversation::CancelWithoutJob() {
    cancelAnsweredWorking_ = false;
    cancelConfirmed_ = SendCancel();
    return cancelConfirmed_;
}

// Repeats the state query every 10 ms until the machine answers. A machine that stops
// answering is shown as lost, as the status thread would show it; an Ethernet connection that
// died (machine restarted, connection closed) never recovers by itself, so it is reopened: at
// once when it broke, then at a pace the machine can take, until the machine is back. A cancel
// that cannot reach the machine ends the wait after a while instead of waiting for it for ever.
CJobConversation::Step CJobConversation::AwaitStateReply() {
    int failures = 0;
    Clock::time_point lastReopen{};
    Clock::time_point cancelSeen{};
    bool cancelPending = false;
    while (MyCommu().SendCommand(CMD_STATUS) != 0) {
        if (closing_) {
            return Step::Stopped;
        }
        ++failures;
        if (failures == 1 && OverEthernet() && ConnectionBroke()) {
            // The connection itself broke (reset or closed by the machine): the next query goes
            // out at once on a new one. Whatever the machine did meanwhile (a restart drops the
            // connection too) is unknown, so the job counts as unseen until it is reported
            // working again.
            lostSinceJobSeen_ = true;
            MyEth().Reset();
        }
        if (failures == kLinkLossFailures) {
            SetLinkUp(0);
            MachineState = kStateLinkLost;
            lostSinceJobSeen_ = true;
            ShowNotice(
                PickText("与机器的连接中断，正在加工：",
                         "Link to the machine lost while working ") +
                    page_ +
                    PickText("。连接恢复后继续监视；若机器已重启，该页面不会未经确认再次加工。",
                             ". The job is watched again when the machine answers; if it "
                             "restarted, the page is not worked again unasked."),
                NoticeLevel::Warning);
        }
        if (requests_.Pending() == kJobRequestCancel) {
            if (!cancelPending) {
                cancelPending = true;
                cancelSeen = Clock::now();
            } else if (ElapsedMs(cancelSeen) >= lostLinkTiming_.cancelGiveUpMs) {
                requests_.Take();
                return Step::CancelNotTold;
            }
        }
        if (failures >= kLinkLossFailures && OverEthernet()) {
            // One new connection per interval: the rest of it is waited out first.
            const auto cancelDue = [&] {
                return cancelPending && ElapsedMs(cancelSeen) >= lostLinkTiming_.cancelGiveUpMs;
            };
            while (!closing_ && !cancelDue() &&
                   ElapsedMs(lastReopen) < lostLinkTiming_.reopenIntervalMs) {
                SleepMs(10);
            }
            MyEth().Reset();
            lastReopen = Clock::now();
            continue;
        }
        SleepMs(10);
    }
    if (failures >= kLinkLossFailures) {
        ShowNotice(PickText("与机器的连接已恢复：", "Link to the machine back: ") + page_);
    }
    NoteAnswer();
    return Step::Done;
}

CJobConversation::WaitResult CJobConversation::WaitJob() {
    lostSinceJobSeen_ = false;
    for (;;) {
        if (const Step r = AwaitStateReply(); r != Step::Done) {
            return {r, kWaitEnded};
        }
        if (closing_) {
            return {Step::Stopped, kWaitEnded};
        }
        // Taken in one step, so a request made while this one is being sent waits for the next
        // round instead of being lost.
        const int request = requests_.Take();
        if (request == kJobRequestCancel) {
            SleepMs(10);
            cancelConfirmed_ = SendCancel();
            return {Step::Done, kWaitCancelled};
        }
        if (request == kJobRequestResume) {
            MyCommu().SendCommand(CMD_RESUME);
        } else if (request == kJobRequestPause) {
            MyCommu().SendCommand(CMD_PAUSE);
        }
        const uint8_t state = MachineState.load();
        if (state == kStateWorking) {
            awaitingPanelConfirm_ = false;
            seenWorking_ = true;
        }
        if (state != kStateWorking && state != kStatePaused) {
            endState_ = state;
            // Back from a lost link without the job, the machine cannot say whether it worked
            // the job to its end or lost it (a restart): the page is not counted as worked.
            return {lostSinceJobSeen_ ? Step::EndNotSeen : Step::Done, kWaitEnded};
        }
        lostSinceJobSeen_ = false;
        SleepMs(100);
        QueryHeadPosition();
        SleepMs(10);
        SleepMs(10);
    }
}

}  // namespace quorlax
