#include "core/job/job_runner.h"
#include "core/job/job_preparation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/job/node_list.h"
#include "core/job/point_record.h"
#include "core/job/point_stream.h"
#include "core/job/work_page.h"
#include "core/layout/layout_job_split.h"
#include "core/link/link_state.h"
#include "core/link/link_transport.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/link/status_thread.h"
#include "core/platform/events.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"
#include "core/platform/sleep.h"
#include "core/platform/work_log.h"

namespace quorlax {
namespace {

// Result of the job thread's steps when the window is closing: nothing more is sent or shown.
constexpr int kStopped = -100;
// Result of waiting for a state reply when a cancel could not be sent for long enough.
constexpr int kCancelNotTold = -101;
// Result of the wait when the machine came back from a lost link without the job.
constexpr int kEndNotSeen = -102;

using Clock = std::chrono::steady_clock;

int64_t ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// trunc(lengthMm × pulsesPerMm); a value outside int64 (a broken parameter block) saturates.
int64_t PulseLimit(int lengthMm, double pulsesPerMm) {
    double v = std::trunc(static_cast<double>(lengthMm) * pulsesPerMm);
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double kMax = 9.0e18;
    if (v > kMax) {
        return static_cast<int64_t>(kMax);
    }
    if (v < -kMax) {
        return -static_cast<int64_t>(kMax);
    }
    return static_cast<int64_t>(v);
}

// The job's points, placed at origin, lie between -limit and limit.
bool WithinMachine(int32_t minNode, int32_t maxNode, int32_t origin, int64_t limit) {
    return int64_t{maxNode} + origin <= limit && int64_t{minNode} + origin >= -limit;
}

}  // namespace

const char* RefusalHint(StartRefusal why, const COnePage& page) {
    switch (why) {
        case StartRefusal::DataOverflow:
            // Only for a page of too many points, not for points the stream cannot convert.
            if (MostNodesOf(page, Settings().SharpAngleCompensite.load() > 0) <
                static_cast<size_t>(kMaxJobNodes)) {
                return nullptr;
            }
            return PickText("可用“拆分任务...”把页面分成机器容纳得下的几个任务。",
                            "Split into jobs... makes the page jobs the machine can hold.");
        case StartRefusal::OutOfSizeX:
        case StartRefusal::OutOfSizeY:
            return PickText("可用“分块...”把页面分成台面放得下的几块。",
                            "Split into panels... cuts the page into panels the table holds.");
        default:
            return nullptr;
    }
}

bool NormalJobEnd(bool seenWorking, uint8_t endState) {
    return seenWorking && (endState == kStateReady || endState == kStateProcessingData);
}

bool CancelTaken(uint8_t replyState) {
    return replyState != kStateWorking && replyState != kStatePaused;
}

uint8_t NextStartCode() {
    const CSettings& s = Settings();
    return (s.NextStartConfirm != 0 || s.FirstPageConfirm != 0) ? CMD_START_AFTER_CONFIRM
                                                                : CMD_START_NOW;
}

CJobRunner::CJobRunner(CQuorlaxDoc& doc, JobRunnerListener* listener)
    : doc_(doc), listener_(listener) {}

CJobRunner::~CJobRunner() {
    closing_ = true;
    WaitForJobThread();
}

bool CJobRunner::JobThreadExists() const {
    return ::quorlax::JobThreadExists();
}

void CJobRunner::WaitForJobThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CJobRunner::ShowFirstPage() {
    if (listener_ != nullptr) {
        listener_->ShowFirstPage();
    }
}

int CJobRunner::Refuse(StartRefusal why) {
    refusal_ = why;
    return -1;
}

int CJobRunner::StartWork() {
    // A start that waits in a message box is not started again from that box's event loop.
    if (starting_) {
        return Refuse(StartRefusal::JobRunning);
    }
    struct Starting {
        bool& flag;
        bool was;
        explicit Starting(bool& f) : flag(f), was(std::exchange(f, true)) {}
        ~Starting() { flag = was; }
    } starting(starting_);
    refusal_ = StartRefusal::None;
    if (closing_) {
        return Refuse(StartRefusal::Closed);
    }
    // Checked before the work data is touched: a job thread may still be packing it.
    if (JobThreadExists() || inJobDone_) {
        return Refuse(StartRefusal::JobRunning);
    }
    if (LinkUp.load() != 1 || MachineState.load() != kStateReady || doc_.pages.empty()) {
        return Refuse(StartRefusal::NotReady);
    }
    Settings().JobRequest = kJobRequestNone;
    // The previous thread has had its job-done event handled and is on its way out.
    WaitForJobThread();

    if (doc_.pages[0]->Curves.empty()) {
        doc_.DeletePage(0);
        ShowFirstPage();
        return Refuse(StartRefusal::EmptyPage);
    }
    ReadJobOrigin();
    if (PrepareJob(*doc_.pages[0]) == JobPreparation::DataOverflow) {
        return FailureCleanUp(kDataOverflowText, StartRefusal::DataOverflow);
    }
    const CSettings& s = Settings();
    int64_t limX = PulseLimit(s.MachineLenX, s.XPulsePerMm);
    int64_t limY = PulseLimit(s.MachineLenY, s.YPulsePerMm);
    // Measured from the machine's zero point, no point may lie further out than the machine
    // is long, on either side: small negative overcuts and knife offsets at the origin pass, a
    // page thrown far below the origin (a negative scale or calibration) does not.
    const CNodeList& nodes = NodeList();
    if (!WithinMachine(nodes.MinNodeX, nodes.MaxNodeX, origin_.X, limX)) {
        return FailureCleanUp("OutofSize X", StartRefusal::OutOfSizeX);
    }
    if (!WithinMachine(nodes.MinNodeY, nodes.MaxNodeY, origin_.Y, limY)) {
        return FailureCleanUp("OutofSize Y", StartRefusal::OutOfSizeY);
    }
    Settings().SetPolling(0);
    if (JobThreadExists()) {
        return Refuse(StartRefusal::JobRunning);
    }
    jobPage_ = JobListNameText(*doc_.pages[0]);
    jobStart_ = Clock::now();
    awaitingPanelConfirm_ = false;
    worklog::JobStarted(jobPage_, doc_.pages[0]->Copies, Settings().ConnectViaNet.load() != 0);
    doc_.BeginWork(0);
    SetJobThreadExists(true);
    thread_ = std::thread(&CJobRunner::JobThreadBody, this);
    return 0;
}

void CJobRunner::ReadJobOrigin() {
    uint8_t param = 1;
    ReplyBuffer reply{};
    if (MyCommu().SendRequest(CMD_READ_JOB_ORIGIN, 1, &param, 8, reply) == 0) {
        origin_.X = LoadLEInt32(reply.data());
        origin_.Y = LoadLEInt32(reply.data() + 4);
    } else {
        // Without an answer the job is placed as if its origin were the machine's zero point.
        origin_ = JobOrigin{};
    }
}

int CJobRunner::FailureCleanUp(const char* message, StartRefusal why) {
    // The list is emptied, but what it held is kept: the message says where.
    const std::string page = JobListNameText(*doc_.pages[0]);
    std::string path;
    const std::string held = HoldList(HoldReason::StartRefused, &path);
    worklog::JobFailed(page, message, held);
    // While the message is open the pages are kept already: a close meanwhile (a signal) does
    // not keep them a second time.
    refusedHeld_ = !path.empty();
    std::string text = std::string(message) + "\n" + held;
    if (const char* hint = RefusalHint(why, *doc_.pages[0])) {
        text += (held.empty() ? "" : "\n") + std::string(hint);
    }
    ShowMessage(text);
    refusedHeld_ = false;
    WorkPage().Clear();
    doc_.DeleteAllPages();
    ShowFirstPage();
    return Refuse(why);
}

std::string CJobRunner::HoldList(HoldReason why, std::string* heldIn) {
    if (doc_.pages.empty()) {
        return {};
    }
    std::string error;
    const std::string path = HoldAllPages(doc_, why, &error);
    if (heldIn != nullptr) {
        *heldIn = path;
    }
    return HeldNote(doc_.pages.size(), path, error);
}

Clock::time_point CJobRunner::LastAnswer() const {
    return Clock::time_point(Clock::duration(lastAnswerNs_.load()));
}

void CJobRunner::NoteAnswer() {
    lastAnswerNs_ = Clock::now().time_since_epoch().count();
}

void CJobRunner::JobThreadBody() {
    JobOutcome outcome;
    int doneCode = kJobDoneEnded;
    NoteAnswer();
    seenWorking_ = false;
    endState_ = 0;
    cancelAnsweredWorking_ = false;
    int r = SendJob();
    outcome.sendResult = r;
    outcome.sendTries = sendTries_;
    if (r == kStopped || closing_) {
        return;
    }
    if (r != 0) {
        // A start that failed may still have reached the machine.
        outcome.unsure = r == -3;
        ShowMessage(PickText("发送命令失败,错误码 ", "Send Command failed ") + std::to_string(r));
    } else {
        int w = WaitJob();
        if (w == kStopped) {
            return;
        }
        if (w == kEndNotSeen) {
            outcome.endSeen = false;
            w = 0;
        }
        // Whether the cancel of the wait itself was acknowledged.
        bool told = false;
        if (w == kCancelNotTold) {
            w = 3;
        } else if (w == 3) {
            told = cancelConfirmed_;
        }
        outcome.waitResult = w;
        outcome.seenWorking = seenWorking_;
        outcome.endState = endState_;
        outcome.unsure = w == 0 && outcome.endSeen && !NormalJobEnd(seenWorking_, endState_);
        if (w == 3) {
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
    // Read by the window thread only after the blocking send below has delivered the event.
    outcome_ = outcome;
    if (!closing_) {
        SendJobDone(doneCode);
    }
}

// Tries the send again while it failed before the start command; the work log says each try.
int CJobRunner::SendJob() {
    sendTries_ = 0;
    for (;;) {
        ++sendTries_;
        bool retryable = false;
        const int r = SendJobOnce(retryable);
        if (r == 0 || !retryable || sendTries_ >= kSendTries || closing_) {
            return r;
        }
        worklog::SendTried(jobPage_, r, sendTries_, kSendTries);
        if (!PauseBeforeRetry()) {
            return closing_ ? kStopped : r;
        }
    }
}

// The pause before another try; false when the window closes or the operator cancels meanwhile.
// A network link starts the try on a new connection: the old one may be dead.
bool CJobRunner::PauseBeforeRetry() {
    for (int waited = 0; waited < kSendRetryPauseMs; waited += 10) {
        if (closing_ || Settings().JobRequest.load() == kJobRequestCancel) {
            return false;
        }
        SleepMs(10);
    }
    if (Settings().ConnectViaNet.load() != 0) {
        MyEth().Reset();
    }
    return !closing_;
}

// One send: command 16, the point stream, the start command. retryable tells a failure before
// the start command that another try may mend (not a stream too long to pack).
int CJobRunner::SendJobOnce(bool& retryable) {
    retryable = true;
    if (MyCommu().SendCommand(CMD_JOB_BEGIN) != 0) {
        return -1;
    }
    SleepMs(200);
    int32_t count = 0;
    int32_t maxX = 0;
    {
        std::lock_guard lock(workMutex_);
        if (closing_) {
            return kStopped;
        }
        BulkProgress progress = [this](int64_t sent, int64_t total) {
            NoteAnswer();
            if (listener_ != nullptr) {
                listener_->SendProgress(sent, total);
            }
        };
        int packed = PackPoints([&progress](const uint8_t* data, int length) {
            return MyCommu().SendBulk(data, length, progress);
        });
        if (packed != 0) {
            retryable = packed == -2;
            return -2;
        }
        count = static_cast<int32_t>(NodeList().Nodes.size());
        maxX = NodeList().MaxNodeX;
    }
    // A window closed while the stream went out does not start the job on the machine.
    if (closing_) {
        return kStopped;
    }
    retryable = false;
    uint8_t params[8];
    StoreLEInt32(params, count);
    StoreLEInt32(params + 4, maxX);
    ReplyBuffer reply{};
    const uint8_t code = NextStartCode();
    int result = MyCommu().SendRequest(code, 8, params, 1, reply);
    awaitingPanelConfirm_ = result == 0 && code == CMD_START_AFTER_CONFIRM;
    Settings().NextStartConfirm = 0;
    if (result == 0) {
        seenWorking_ = MachineState.load() == kStateWorking;
    } else if (StartedDespiteLostReply()) {
        result = 0;
    }
    return result == 0 ? 0 : -3;
}

// A start whose reply was lost may still have reached the machine: working, or paused while it
// waits for the operator's confirmation, it has the job, which is then watched (and cancelled)
// as any started job instead of being reported as not sent. Over the network the machine is
// asked on a new connection: the reply may have been lost with the connection (a reset), and a
// late reply on the old one would answer the wrong question.
bool CJobRunner::StartedDespiteLostReply() {
    const bool net = Settings().ConnectViaNet.load() != 0;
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
bool CJobRunner::SendCancel() {
    const bool answered = MyCommu().SendCommand(CMD_CANCEL) == 0;
    const bool taken = answered && CancelTaken(MachineState.load());
    cancelAnsweredWorking_ = cancelAnsweredWorking_ || (answered && !taken);
    return taken;
}

namespace {

bool ConnectionBroke() {
    const ExchangeFault fault = LastExchangeFailure().fault;
    return fault == ExchangeFault::Closed || fault == ExchangeFault::NotWritten;
}

}  // namespace

// Repeats the state query every 10 ms until the machine answers. A machine that stops
// answering is shown as lost, as the status thread would show it; an Ethernet connection that
// died (machine restarted, connection closed) never recovers by itself, so it is reopened: at
// once when it broke, then at a pace the machine can take, until the machine is back. A cancel
// that cannot reach the machine ends the wait after a while instead of waiting for it for ever.
int CJobRunner::AwaitStateReply() {
    const CSettings& s = Settings();
    int failures = 0;
    Clock::time_point lastReopen{};
    Clock::time_point cancelSeen{};
    bool cancelPending = false;
    while (MyCommu().SendCommand(CMD_STATUS) != 0) {
        if (closing_) {
            return kStopped;
        }
        ++failures;
        if (failures == 1 && s.ConnectViaNet.load() != 0 && ConnectionBroke()) {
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
                    jobPage_ +
                    PickText("。连接恢复后继续监视；若机器已重启，该页面不会未经确认再次加工。",
                             ". The job is watched again when the machine answers; if it "
                             "restarted, the page is not worked again unasked."),
                NoticeLevel::Warning);
        }
        if (s.JobRequest.load() == kJobRequestCancel) {
            if (!cancelPending) {
                cancelPending = true;
                cancelSeen = Clock::now();
            } else if (ElapsedMs(cancelSeen) >= lostLinkTiming_.cancelGiveUpMs) {
                Settings().JobRequest = kJobRequestNone;
                return kCancelNotTold;
            }
        }
        if (failures >= kLinkLossFailures && s.ConnectViaNet.load() != 0) {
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
        ShowNotice(PickText("与机器的连接已恢复：", "Link to the machine back: ") + jobPage_);
    }
    NoteAnswer();
    return 0;
}

int CJobRunner::WaitJob() {
    CSettings& s = Settings();
    lostSinceJobSeen_ = false;
    for (;;) {
        if (int r = AwaitStateReply(); r != 0) {
            return r;
        }
        if (closing_) {
            return kStopped;
        }
        // Taken and cleared in one step, so a request made while this one is being sent waits
        // for the next round instead of being lost.
        int request = s.JobRequest.exchange(kJobRequestNone);
        if (request == kJobRequestCancel) {
            SleepMs(10);
            cancelConfirmed_ = SendCancel();
            return 3;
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
            return lostSinceJobSeen_ ? kEndNotSeen : 0;
        }
        lostSinceJobSeen_ = false;
        SleepMs(100);
        uint8_t param = 8;
        ReplyBuffer reply{};
        if (MyCommu().SendRequest(CMD_READ_POSITION, 1, &param, 8, reply) == 0) {
            HeadPosX = LoadLEInt32(reply.data());
            HeadPosY = LoadLEInt32(reply.data() + 4);
        }
        SleepMs(10);
        SleepMs(10);
    }
}

int CJobRunner::OnJobDone(int doneCode) {
    inJobDone_ = true;
    awaitingPanelConfirm_ = false;
    // outcome_ was stored by the job thread before it sent this event.
    const bool endSeen = outcome_.endSeen || doneCode != kJobDoneEnded;
    const bool copyGone = ReportJobEnd(doneCode, endSeen);
    // The page the job was started on, wherever it stands now; none when it left the list.
    const long worked = doc_.JobPageIndex();
    if (worked >= 0 && copyGone) {
        const auto at = static_cast<size_t>(worked);
        const int32_t copies = doc_.pages[at]->Copies;
        if (copies >= 2) {
            doc_.SetCopies(at, copies - 1);
        } else {
            doc_.DeletePage(static_cast<int32_t>(at));
        }
    }
    if (doneCode == kJobDoneCancelled) {
        doc_.DeleteAllPages();
    }
    ShowFirstPage();
    Settings().SetPolling(1);
    // After a job whose end was not seen the machine may have restarted: it asks before working
    // the next page, whoever starts it (the unsure copy itself is held, or stays when it could
    // not be).
    if (!doc_.pages.empty() && (Settings().AutoStartWork != 0 || !endSeen || outcome_.unsure)) {
        Settings().NextStartConfirm = 1;
    }
    doc_.EndWork();
    SetJobThreadExists(false);
    inJobDone_ = false;
    return 1;
}

// Says how the job ended, in the work log and, where pages leave the list unworked, to the
// operator; keeps what a cancel or a failed send takes off the list before the list is changed.
// Whether the copy the job was working leaves the list: worked to its end, or kept elsewhere.
bool CJobRunner::ReportJobEnd(int doneCode, bool endSeen) {
    const long at = doc_.JobPageIndex();
    const COnePage* worked = at < 0 ? nullptr : doc_.pages[static_cast<size_t>(at)];
    const std::string page = worked == nullptr ? jobPage_ : JobListNameText(*worked);
    if (doneCode == kJobDoneCancelled) {
        // Every page goes, the cancelled one with the copy it was working.
        const std::string held = HoldList(HoldReason::Cancel);
        worklog::JobCancelled(page, held);
        if (!held.empty()) {
            ShowNotice(held, NoticeLevel::Warning);
        }
        return true;
    }
    if (outcome_.unsure) {
        return HoldUnsureCopy(worked, page, UnsureCause(outcome_));
    }
    if (outcome_.sendResult != 0) {
        // The copy the failed send consumes was never worked: it is kept as one copy.
        std::string held;
        if (worked != nullptr) {
            std::string error;
            const std::string path =
                HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::SendFailed, &error);
            held = HeldNote(1, path, error);
            ShowNotice(held, NoticeLevel::Warning);
        }
        std::string reason = PickText("发送命令失败,错误码 ", "Send Command failed ") +
                             std::to_string(outcome_.sendResult);
        if (outcome_.sendTries > 1) {
            reason += PickText("，共尝试 ", ", after ") + std::to_string(outcome_.sendTries) +
                      PickText(" 次", " tries");
        }
        worklog::JobFailed(page, reason, held);
        return true;
    }
    if (!endSeen) {
        // The machine may have cut the copy before the link came back, or lost it in a restart.
        // Worked again on the next confirmation it could be cut twice; it is kept apart for the
        // operator to check against the sheet, and the list goes on with what is certain. Where
        // it cannot be kept it stays in the list. The log and the operator are told the same.
        std::string error;
        const std::string path = worked == nullptr ? std::string()
                                                   : HoldPages(Settings().AppDir, {{worked, 1}},
                                                               HoldReason::Interrupted, &error);
        worklog::JobEndNotSeen(page, path, error);
        ShowNotice(EndNotSeenNote(page, path, error), NoticeLevel::Warning);
        return !path.empty();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - jobStart_).count();
    worklog::JobFinished(page, seconds);
    return true;
}

// A copy whose end is unsure is kept apart as the copy of a lost link is: never counted as
// worked, never merged with pages that certainly were not. When it cannot be kept it stays in
// the list, and the machine asks on its panel before working it.
bool CJobRunner::HoldUnsureCopy(const COnePage* worked, const std::string& page,
                                const std::string& cause) {
    worklog::JobEndUnsure(page, cause);
    std::string error;
    const std::string path =
        worked == nullptr ? std::string()
                          : HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::Unsure, &error);
    const std::string held = UnsureNote(page, cause, path, error);
    worklog::PagesHeld(held);
    ShowNotice(held, NoticeLevel::Warning);
    return !path.empty();
}

std::string UnsureCause(const JobOutcome& outcome) {
    if (outcome.sendResult != 0) {
        return PickText("开始命令未得到回复，机器可能已开始加工",
                        "the start command got no reply; the machine may have started the job");
    }
    std::string state = std::to_string(outcome.endState);
    if (outcome.endState == kStateMemoryError) {
        state += PickText("，内存错误", ", a memory error");
    } else if (outcome.endState == kStateInitialising || outcome.endState == kStateSeekingOrigin) {
        state += PickText("，机器重新启动", ", the machine restarted");
    }
    if (!outcome.seenWorking) {
        return PickText("机器未报告加工中，状态 ",
                        "the machine never reported it working; state ") +
               state;
    }
    return PickText("机器以状态 ", "the machine ended it in state ") + state;
}

void CJobRunner::OnStartCommand() {
    if (JobThreadExists()) {
        if ((MachineState.load() & 0x0F) == kStatePaused) {
            Settings().JobRequest = kJobRequestResume;
        }
        return;
    }
    if (StartWork() != 0) {
        Settings().SetPolling(1);
    }
}

void CJobRunner::OnPauseCommand() {
    if (JobThreadExists()) {
        Settings().JobRequest = kJobRequestPause;
    }
}

void CJobRunner::OnCancelCommand() {
    if (JobThreadExists()) {
        Settings().JobRequest = kJobRequestCancel;
        return;
    }
    Settings().SetPolling(0);
    cancelAnsweredWorking_ = false;
    cancelConfirmed_ = SendCancel();
    if (!doc_.pages.empty()) {
        const std::string page = JobListNameText(*doc_.pages[0]);
        const std::string held = HoldList(HoldReason::Cancel);
        worklog::JobCancelled(page, held);
        ShowNotice(held, NoticeLevel::Warning);
    }
    doc_.DeleteAllPages();
    ShowFirstPage();
    Settings().SetPolling(1);
}

void CJobRunner::HoldStarts() {
    doc_.Worked().HoldStarts();
}

void CJobRunner::ReleaseStarts() {
    doc_.Worked().ReleaseStarts();
}

CJobRunner::StartHold::StartHold(CJobRunner& runner) : hold_(runner.doc_.Worked()) {}

void CJobRunner::OnMachineReady() {
    if (JobThreadExists() || Settings().AutoStartWork == 0 || starting_ ||
        doc_.Worked().StartsHeld()) {
        return;
    }
    if (StartWork() != 0) {
        Settings().SetPolling(1);
    }
}

std::string CJobRunner::HoldAtExit(bool* kept) {
    if (kept != nullptr) {
        *kept = true;
    }
    std::vector<HeldPage> held;
    const bool working = JobThreadExists();
    // The machine goes on working the current copy of the page the job was started on.
    const long at = working ? doc_.JobPageIndex() : -1;
    const COnePage* worked = at < 0 ? nullptr : doc_.pages[static_cast<size_t>(at)];
    // While a refused start's message is open, its held file has them all.
    for (size_t i = 0; !refusedHeld_ && i < doc_.pages.size(); ++i) {
        const COnePage* page = doc_.pages[i];
        const int32_t copies = page == worked ? page->Copies - 1 : page->Copies;
        if (page != worked || copies >= 1) {
            held.push_back({page, std::max<int32_t>(copies, 1)});
        }
    }
    std::string note;
    if (!held.empty()) {
        std::string error;
        const std::string path = HoldPages(Settings().AppDir, held, HoldReason::Exit, &error);
        if (path.empty() && kept != nullptr) {
            *kept = false;
        }
        note = HeldNote(held.size(), path, error);
        worklog::PagesHeld(note);
    }
    if (working && lostSinceJobSeen_.load() && worked != nullptr) {
        // Kept apart, never merged with the pages that were certainly not worked: cutting it
        // again unchecked could cut it twice.
        std::string error;
        const std::string path =
            HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::Interrupted, &error);
        if (path.empty() && kept != nullptr) {
            *kept = false;
        }
        const std::string unsure = InterruptedNote(jobPage_, path, error);
        worklog::PagesHeld(unsure);
        note += (note.empty() ? "" : "\n") + unsure;
    }
    return note;
}

void CJobRunner::Close() {
    closing_ = true;
    std::lock_guard lock(workMutex_);
    WorkPage().Clear();
    FreeNodes();
}

}  // namespace quorlax
