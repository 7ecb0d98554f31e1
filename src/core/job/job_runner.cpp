#include "core/job/job_runner.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/app/settings.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/job/auto_start.h"
#include "core/job/point_stream.h"
#include "core/layout/layout_job_split.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/platform/events.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"
#include "core/platform/work_log.h"

namespace quorlax {
namespace {

using Clock = std::chrono::steady_clock;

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
    : doc_(doc),
      listener_(listener),
      conversation_(job_, requests_, workMutex_, closing_, listener) {}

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
    // No request made for an earlier job reaches this one.
    requests_.Post(kJobRequestNone);
    // The previous thread has had its job-done event handled and is on its way out.
    WaitForJobThread();

    if (doc_.pages[0]->Curves.empty()) {
        doc_.DeletePage(0);
        ShowFirstPage();
        return Refuse(StartRefusal::EmptyPage);
    }
    ReadJobOrigin();
    const JobSettings settings = JobSettings::FromSettings();
    const COnePage& first = *doc_.pages[0];
    std::optional<Affine2> correction;
    if (sheetPage_ == &first) {
        correction = WorkPageCorrection(sheet_, first, settings, origin_.X, origin_.Y);
    }
    if (PrepareJob(first, settings, job_, correction ? &*correction : nullptr) ==
        JobPreparation::DataOverflow) {
        return FailureCleanUp(kDataOverflowText, StartRefusal::DataOverflow);
    }
    const int64_t limX = PulseLimit(settings.machineLenX, settings.xPulsePerMm);
    const int64_t limY = PulseLimit(settings.machineLenY, settings.yPulsePerMm);
    // Measured from the machine's zero point, no point may lie further out than the machine
    // is long, on either side: small negative overcuts and knife offsets at the origin pass, a
    // page thrown far below the origin (a negative scale or calibration) does not.
    const CNodeList& nodes = job_.nodes;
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
    conversation_.ClearPanelConfirm();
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

void CJobRunner::JobThreadBody() {
    JobOutcome outcome;
    if (!conversation_.Run(jobPage_, outcome)) {
        return;
    }
    // Read by the window thread only after the blocking send below has delivered the event.
    outcome_ = outcome;
    if (!closing_) {
        SendJobDone(outcome.doneCode);
    }
}

void CJobRunner::OnStartCommand() {
    if (JobThreadExists()) {
        if ((MachineState.load() & 0x0F) == kStatePaused) {
            requests_.Post(kJobRequestResume);
        }
        return;
    }
    if (StartWork() != 0) {
        Settings().SetPolling(1);
    }
}

void CJobRunner::OnPauseCommand() {
    if (JobThreadExists()) {
        requests_.Post(kJobRequestPause);
    }
}

void CJobRunner::OnCancelCommand() {
    if (JobThreadExists()) {
        requests_.Post(kJobRequestCancel);
        return;
    }
    Settings().SetPolling(0);
    conversation_.CancelWithoutJob();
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
    if (JobThreadExists() || starting_ || doc_.Worked().StartsHeld()) {
        return;
    }
    const COnePage* first = doc_.pages.empty() ? nullptr : doc_.pages.front();
    const PageOrigin* origin = doc_.Origins().Of(first);
    const AutoStart start = AutoStartOf(Settings().AutoStartWork, origin);
    if (start == AutoStart::FolderWaits && doc_.Origins().FirstTold(first)) {
        worklog::PageWaits(JobListNameText(*first), origin->folder, origin->preset);
    }
    if (start != AutoStart::Starts) {
        return;
    }
    if (StartWork() != 0) {
        Settings().SetPolling(1);
    }
}

void CJobRunner::Close() {
    closing_ = true;
    std::lock_guard lock(workMutex_);
    job_.Clear();
}

}  // namespace quorlax
