/*
 * Passes events to one process-wide receiver held in an atomic pointer.
 */
#include "core/platform/events.h"

#include <atomic>

namespace quorlax {
namespace {
std::atomic<MainWindowEvents*> gEvents{nullptr};
}

// The swap does not wait for a call under way, so the previous receiver must outlive it.
MainWindowEvents* SetMainWindowEvents(MainWindowEvents* events) {
    return gEvents.exchange(events);
}

void SendJobDone(int result) {
    if (MainWindowEvents* e = gEvents.load()) {
        e->JobDone(result);
    }
}

void SendScanDataDir() {
    if (MainWindowEvents* e = gEvents.load()) {
        e->ScanDataDir();
    }
}

void SendMachineReady() {
    if (MainWindowEvents* e = gEvents.load()) {
        e->MachineReady();
    }
}

}  // namespace quorlax
