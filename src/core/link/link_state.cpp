/*
 * Holds the shared machine words as atomics, so threads read them without a lock; each word is
 * atomic by itself, and no group of them changes as one.
 */
#include "core/link/link_state.h"

#include "core/platform/work_log.h"

namespace quorlax {

std::atomic<uint8_t> MachineState{0};
std::atomic<int> LinkUp{0};
std::atomic<int32_t> HeadPosX{0};
std::atomic<int32_t> HeadPosY{0};

namespace {
std::atomic<bool> gJobThreadExists{false};
}

void SetLinkUp(int up) {
    // The exchange returns the old value in the same step, so repeating a value logs nothing.
    const int before = LinkUp.exchange(up);
    if (before == up) {
        return;
    }
    if (up != 0) {
        worklog::LinkBack();
    } else {
        worklog::LinkLost();
    }
}

void SetJobThreadExists(bool exists) {
    gJobThreadExists.store(exists);
}

bool JobThreadExists() {
    return gJobThreadExists.load();
}

void ResetLinkState() {
    MachineState.store(0);
    LinkUp.store(0);
    HeadPosX.store(0);
    HeadPosY.store(0);
    gJobThreadExists.store(false);
}

}  // namespace quorlax
