/*
 * Decides automatic starts from its arguments alone; the confirmation check builds on the start
 * decision.
 */
#include "core/job/auto_start.h"

namespace quorlax {

AutoStart AutoStartOf(int autoStartWork, const PageOrigin* first) {
    if (first != nullptr) {
        return first->autoStart ? AutoStart::Starts : AutoStart::FolderWaits;
    }
    return autoStartWork != 0 ? AutoStart::Starts : AutoStart::Off;
}

bool NextStartConfirms(int autoStartWork, const PageOrigin* first) {
    // The left test matters for FolderWaits: with autoStartWork 1 the result is still true.
    return autoStartWork != 0 || AutoStartOf(autoStartWork, first) == AutoStart::Starts;
}

}  // namespace quorlax
