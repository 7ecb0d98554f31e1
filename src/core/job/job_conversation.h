#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/job/job_preparation.h"
#include "core/job/job_requests.h"

namespace quorlax {

class JobRunnerListener;
struct JobOutcome;

// How a job waits for a machine that stopped answering.
struct LostLinkTiming {
    // An Ethernet connection that failed this many state queries in a row is reopened, and
    // then again at this interval, so that the job resumes when the machine is back.
    int reopenIntervalMs = 1000;
    // A cancel the machine cannot be told ends the wait after this long.
    int cancelGiveUpMs = 3000;
};

// The codes of a send the operator is shown (0 when the job was started).
inline constexpr int kSendBeginFailed = -1;   // command 16 not answered
inline constexpr int kSendStreamFailed = -2;  // the point stream not taken
inline constexpr int kSendStartFailed = -3;   // the start command not answered
// What the wait for a job's end gives: the machine left the job's states, or it was cancelled.
inline constexpr int kWaitEnded = 0;
inline constexpr int kWaitCancelled = 3;

// The job thread's conversation with the machine: sends the prepared job's stream and the start
// command, watches the machine until the job ends, relays the operator's requests and confirms
// a cancel. Everything here but the read-outs runs on the job thread, while the job runner (on
// the window thread) keeps the job list's side.
class CJobConversation {
  public:
    // job: the runner's prepared job, whose nodes are packed under workMutex; closing: set when
    // the window closes, after which nothing more is sent or shown.
    CJobConversation(const PreparedJob& job, JobRequests& requests, std::mutex& workMutex,
                     const std::atomic<bool>& closing, JobRunnerListener* listener);

    // Job thread: sends and watches the job of the page named page. False when the window
    // closed meanwhile (nothing is to be reported); otherwise outcome says how it ended.
    bool Run(const std::string& page, JobOutcome& outcome);

    // Window thread, while no job thread exists: tells the machine to cancel; whether it let
    // the job go (see LastCancelConfirmed).
    bool CancelWithoutJob();

    void SetLostLinkTiming(const LostLinkTiming& timing) { lostLinkTiming_ = timing; }
    std::chrono::steady_clock::time_point LastAnswer() const;
    bool LastCancelConfirmed() const { return cancelConfirmed_; }
    bool LastCancelAnsweredWorking() const { return cancelAnsweredWorking_; }
    bool AwaitingPanelConfirm() const { return awaitingPanelConfirm_.load(); }
    // Window thread, while the job thread does not talk to the machine (before it starts, or
    // while it waits for its job-done event to be handled): the panel's wait is over.
    void ClearPanelConfirm() { awaitingPanelConfirm_ = false; }
    // Whether the link was declared lost since the machine last reported the job.
    bool LostSinceJobSeen() const { return lostSinceJobSeen_.load(); }

  private:
    // How a step of the conversation ended, beyond the codes the operator is shown.
    enum class Step {
        Done,           // the step's own result stands
        Stopped,        // the window is closing: nothing more is sent or shown
        CancelNotTold,  // a cancel could not reach the machine for long enough
        EndNotSeen,     // the machine came back from a lost link without the job
    };
    struct SendResult {
        Step step = Step::Done;
        int code = 0;  // 0 or a kSend... code
    };
    struct WaitResult {
        Step step = Step::Done;
        int code = kWaitEnded;  // kWaitEnded or kWaitCancelled
    };

    SendResult SendJob();
    SendResult SendJobOnce(bool& retryable);
    bool PauseBeforeRetry();
    bool StartedDespiteLostReply();
    bool SendCancel();
    WaitResult WaitJob();
    Step AwaitStateReply();
    void NoteAnswer();

    const PreparedJob& job_;
    JobRequests& requests_;
    std::mutex& workMutex_;
    const std::atomic<bool>& closing_;
    JobRunnerListener* listener_;
    // The page the job works, as the list names it (for the notices).
    std::string page_;
    LostLinkTiming lostLinkTiming_;
    std::atomic<int64_t> lastAnswerNs_{0};
    std::atomic<bool> cancelConfirmed_{false};
    std::atomic<bool> cancelAnsweredWorking_{false};
    std::atomic<bool> lostSinceJobSeen_{false};
    // Set when the job was started with the panel confirmation and the machine has not begun it.
    std::atomic<bool> awaitingPanelConfirm_{false};
    int sendTries_ = 0;
    bool seenWorking_ = false;
    uint8_t endState_ = 0;
};

}  // namespace quorlax
