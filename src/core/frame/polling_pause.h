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
