#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/document/held_jobs.h"
#include "core/document/worked_page.h"
#include "core/job/job_conversation.h"
#include "core/job/job_preparation.h"
#include "core/job/job_requests.h"

namespace quorlax {

class CQuorlaxDoc;

// Where the machine puts the job's origin (reply of command 34), in pulses.
struct JobOrigin {
    int32_t X = 0;
    int32_t Y = 0;
};

// What the job-done event carries.
inline constexpr int kJobDoneEnded = 1;
inline constexpr int kJobDoneCancelled = 2;

// The start command the next job uses: CMD_START_AFTER_CONFIRM when NextStartConfirm or
// FirstPageConfirm is set, else CMD_START_NOW.
uint8_t NextStartCode();

// Why the last StartWork returned -1.
enum class StartRefusal {
    None,
    NotReady,      // link down, machine not exactly ready, or empty job list
    EmptyPage,     // the first page had no curves and was removed
    DataOverflow,  // too many nodes
    OutOfSizeX,
    OutOfSizeY,
    JobRunning,
    Closed,  // the work data has been released for good
};

// The command that makes a page the start refused for its size or its points into pages it
// takes, said after the refusal; null for the other refusals, and for an overflow that comes
// from points the stream cannot convert rather than from too many of them.
const char* RefusalHint(StartRefusal why, const COnePage& page);

// How the last job thread ended, for programs that report it.
struct JobOutcome {
    int sendResult = 0;  // 0, or the error code shown to the operator (kSend...: -1, -2, -3)
    int waitResult = 0;  // kWaitEnded (0) or kWaitCancelled (3)
    int doneCode = 0;    // kJobDoneEnded or kJobDoneCancelled
    // False when the link was lost while the machine worked the job and the machine came back
    // without it (restarted, or finished unseen): the copy is kept on its own as interrupted
    // (it stays in the list only when it cannot be kept), and the machine asks for confirmation
    // on its panel before the next job.
    bool endSeen = true;
    // How often the send before the start command was tried (see kSendTries).
    int sendTries = 0;
    // Whether the start command went out (answered or not): it used up the panel confirmation
    // NextStartConfirm asked for, which the job-done handler then clears.
    bool startSent = false;
    // Whether the machine reported the job working (the start's reply or a state query), and
    // the state that ended the wait.
    bool seenWorking = false;
    uint8_t endState = 0;
    // The end was not a normal one: the machine never reported the job working or ended it in
    // a state other than ready (a memory error, a restart), or the start may have reached the
    // machine without being confirmed (a failed start, -3). The copy is not counted as worked
    // nor sent again unasked: it is held apart as an unsure copy.
    bool unsure = false;
};

// A send that failed before the start command (command 16 not answered, the point stream not
// taken) never reached the machine as a job; it is tried again, this many times in all, after
// this pause, before the copy is given up as failed. A start command is never sent twice.
inline constexpr int kSendTries = 3;
inline constexpr int kSendRetryPauseMs = 2000;

// Whether a job the wait saw end in endState ended normally: the machine reported it working
// and then left the job's states for ready (or for processing data).
bool NormalJobEnd(bool seenWorking, uint8_t endState);

// Why a job's end is unsure, in the display language ("the machine ended it in state 15, a
// memory error").
std::string UnsureCause(const JobOutcome& outcome);

// Whether the reply to a cancel command says the machine let the job go: any state but working
// or paused (a machine still working answers 12).
bool CancelTaken(uint8_t replyState);

// Shown when a job was cancelled while the machine could not be reached.
inline constexpr const char* kCancelNotToldZh = "无法连接机器,取消命令未能送达";
inline constexpr const char* kCancelNotToldEn =
    "The machine could not be reached; it was not told to cancel the job";

// Shown when the machine answered the cancel, but still working (or paused) on the job.
inline constexpr const char* kCancelNotTakenZh = "机器回复取消时仍在加工，取消未得到确认";
inline constexpr const char* kCancelNotTakenEn =
    "The machine answered the cancel still working the job; the cancel is not confirmed";

// What the runner tells the window that drives it.
class JobRunnerListener {
  public:
    virtual ~JobRunnerListener() = default;
    // Window thread: the runner changed the job list or the work page; the views show the list
    // from its first page (the list itself hears of every change from the document).
    virtual void ShowFirstPage() {}
    // Job thread: the machine has acknowledged `sent` bytes of the `total` bytes of the point
    // stream. Only the Ethernet link reports chunk by chunk.
    virtual void SendProgress(int64_t sent, int64_t total) {
        (void)sent;
        (void)total;
    }
};

// Works the first page of the job list on the machine, one copy at a time, with at most one
// job thread. Every public operation except the listener's progress callback runs on the
// window thread; the job thread reports its end with SendJobDone, whose handler must call
// OnJobDone on the window thread. The runner owns what a job is made of for the job's life:
// the prepared job (work page and nodes) and the operator's requests to it; the job thread's
// talk with the machine is its CJobConversation, and the job list's side (the job's end, held
// pages, clean-up) stays on the window thread.
class CJobRunner {
  public:
    explicit CJobRunner(CQuorlaxDoc& doc, JobRunnerListener* listener = nullptr);
    CJobRunner(const CJobRunner&) = delete;
    CJobRunner& operator=(const CJobRunner&) = delete;
    // Stops watching a running job and waits for its thread (see Close). A job thread already
    // waiting for its job-done event is released only when that event is handled or discarded,
    // so the runner goes after the window that receives the events.
    ~CJobRunner();

    // Prepares the first page and starts the job thread: 0 when started, -1 otherwise (the
    // caller then re-enables polling).
    int StartWork();
    // The job-done handler. Result 1.
    int OnJobDone(int doneCode);

    // The operator's start (265), pause (266) and cancel (267, already confirmed) commands.
    void OnStartCommand();
    void OnPauseCommand();
    void OnCancelCommand();
    // Automatic start when the machine reports ready and idle; nothing while a start hold lives.
    void OnMachineReady();

    // While one lives, the machine's ready reports start nothing: the operator is being asked
    // something that may decide about the work (a cancel, a restored job list). The holds are
    // the worked page's (WorkedPage::HoldStarts), which the list's own questions take too.
    void HoldStarts();
    void ReleaseStarts();
    class StartHold {
      public:
        explicit StartHold(CJobRunner& runner);

      private:
        WorkedPage::StartHold hold_;
    };

    // At a clean exit: keeps the pages of the list in a held file, less the copy the machine is
    // working when a job thread exists. When the link was lost during that job, nobody knows
    // whether the machine will finish the copy: it is kept too, in a file of its own the
    // operator checks against the sheet. The operator's lines about it; empty when nothing was
    // left. *kept (when given) is false when a held file could not be written.
    std::string HoldAtExit(bool* kept = nullptr);

    // Whether a job thread exists (from its start until its job-done event was handled).
    bool JobThreadExists() const;
    // Whether StartWork runs now: it may wait in a message box, whose event loop must not
    // change the list under the start.
    bool Starting() const { return starting_; }
    // Waits until the job thread, if any, has returned. Only when nothing it could wait for is
    // pending: after Close, or after its job-done event was handled.
    void WaitForJobThread();

    // The close path: the job thread, if any, stops watching the machine after its current
    // exchange and never reports; the work page and the node list are released once the
    // thread is no longer packing them. After this the runner starts nothing.
    void Close();

    // Tests shorten the waits for a lost link.
    void SetLostLinkTiming(const LostLinkTiming& timing) {
        conversation_.SetLostLinkTiming(timing);
    }
    // When the machine last answered the job thread (its start if it never did); read from any
    // thread, so that a program can give up on a machine that stays silent.
    std::chrono::steady_clock::time_point LastAnswer() const { return conversation_.LastAnswer(); }
    // Whether the machine acknowledged the last cancel: the one sent without a job, or the one
    // that ended the last job thread (valid from its job-done handler on).
    bool LastCancelConfirmed() const { return conversation_.LastCancelConfirmed(); }
    // Whether that cancel was answered, but with the machine still working or paused: not
    // confirmed, though the machine was told.
    bool LastCancelAnsweredWorking() const { return conversation_.LastCancelAnsweredWorking(); }

    // Whether the running job was started to wait for the operator's confirmation on the
    // machine's panel and the machine has not begun it yet. Read from any thread.
    bool AwaitingPanelConfirm() const { return conversation_.AwaitingPanelConfirm(); }

    // The operator's request the job thread has not taken yet (kJobRequestNone when none).
    int PendingRequest() const { return requests_.Pending(); }
    // The job last prepared by StartWork (the design's WorkPage and NodeList), kept until the
    // next start or Close. The window thread reads it; the job thread only packs its nodes.
    const PreparedJob& Job() const { return job_; }

    const JobOrigin& Origin() const { return origin_; }
    // The printed sheet the page lies on, aligned to its marks: while `page` is the first page,
    // every start sends it through the sheet's correction (for the job origin read at that
    // start). Null forgets the sheet. Window thread.
    void SetSheet(const COnePage* page, const SheetPlacement& sheet) {
        sheetPage_ = page;
        sheet_ = sheet;
    }
    const COnePage* SheetPage() const { return sheetPage_; }
    StartRefusal LastRefusal() const { return refusal_; }
    // Valid from the job-done handler on.
    const JobOutcome& LastOutcome() const { return outcome_; }

  private:
    void JobThreadBody();
    void ReadJobOrigin();
    int Refuse(StartRefusal why);
    // The job list's side (job_end.cpp).
    int FailureCleanUp(const char* message, StartRefusal why);
    // Writes every page of the list to a held file; the operator's line about it (empty for an
    // empty list).
    std::string HoldList(HoldReason why, std::string* heldIn = nullptr);
    bool ReportJobEnd(int doneCode, bool endSeen);
    // worked: the page the job was started on, null when it left the list.
    bool HoldUnsureCopy(const COnePage* worked, const std::string& page, const std::string& cause);
    void ShowFirstPage();

    CQuorlaxDoc& doc_;
    JobRunnerListener* listener_;
    JobOrigin origin_;
    const COnePage* sheetPage_ = nullptr;
    SheetPlacement sheet_;
    StartRefusal refusal_ = StartRefusal::None;
    JobOutcome outcome_;

    // The job being worked, or the last one; the job thread packs its nodes under workMutex_.
    PreparedJob job_;
    JobRequests requests_;
    // Held by the job thread while it packs the node list, and by Close while it frees it.
    std::mutex workMutex_;
    std::atomic<bool> closing_{false};
    CJobConversation conversation_;

    std::thread thread_;
    // The page the job thread works, as the list names it, and when it started.
    std::string jobPage_;
    std::chrono::steady_clock::time_point jobStart_{};
    bool starting_ = false;
    // Set while a refused start's message is open: the list is in its held file already.
    bool refusedHeld_ = false;
    // Set while the job-done handler runs: the job thread waits for it and cannot be joined.
    bool inJobDone_ = false;
};

}  // namespace quorlax
