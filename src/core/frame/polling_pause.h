#pragma once

#include "core/app/settings.h"
#include "core/link/link_state.h"

namespace quorlax {

// Suspends status polling around a window-thread exchange with the machine and then puts the
// flag back as it was: a job keeps polling off for its whole run, so an operator command given
// while a job is paused must not switch polling on under it.
class PollingPause {
  public:
    PollingPause() : previous_(Settings().PollEnabled.load()) { Settings().SetPolling(0); }
    ~PollingPause() { Settings().SetPolling(previous_ != 0 ? 1 : 0); }
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;

  private:
    int previous_;
};

// Status polling around commands that a queue sends from a thread of its own while the window goes
// on: each command suspends polling on the queue's thread (SetPolling(0) waits for a status
// exchange under way), and the window thread puts it back once the last command given has
// answered. Put back only when one of those commands found it on, nobody switched it on meanwhile
// (a job that ended), no job thread exists and no modal dialog holds it off; that dialog's close
// decides then.
class QueuedPollingPause {
  public:
    // The queue's thread, right before the command's exchange: whether polling was on.
    static bool Suspend() {
        const bool wasOn = Settings().PollEnabled.load() != 0;
        Settings().SetPolling(0);
        return wasOn;
    }
    // The window thread: a command that will suspend polling was given.
    void Given() { ++outstanding_; }
    // The window thread: that command answered; wasOn is what its Suspend returned (false when it
    // did not run).
    void Answered(bool wasOn, bool modalDialogOpen) {
        wasOn_ = wasOn_ || wasOn;
        if (--outstanding_ > 0) {
            return;
        }
        if (wasOn_ && !modalDialogOpen && Settings().PollEnabled.load() == 0 &&
            !JobThreadExists()) {
            Settings().SetPolling(1);
        }
        wasOn_ = false;
    }

  private:
    int outstanding_ = 0;
    bool wasOn_ = false;
};

// Whether status polling runs once a modal dialog that paused it has closed: off while a job
// thread exists (the job keeps it off for its whole run), on otherwise. Decided at the close, not
// from what was there at the opening: a job may have ended or started while the dialog was open.
inline bool PollingAfterDialog(bool jobThreadExists) {
    return !jobThreadExists;
}

// Suspends status polling while a modal dialog is open; at its close polling follows
// PollingAfterDialog.
class DialogPollingPause {
  public:
    DialogPollingPause() { Settings().SetPolling(0); }
    ~DialogPollingPause() { Settings().SetPolling(PollingAfterDialog(JobThreadExists()) ? 1 : 0); }
    DialogPollingPause(const DialogPollingPause&) = delete;
    DialogPollingPause& operator=(const DialogPollingPause&) = delete;
};

}  // namespace quorlax
