#pragma once

#include "core/app/settings.h"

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

}  // namespace quorlax
