#pragma once

#include "core/document/page_origin.h"

namespace quorlax {

// Whether the first page of the job list starts by itself when the machine reports ready and
// idle. first is that page's origin (null for a page with none: one of the data directory, of
// the add-file command, of an archive or restored from the recovery copy).
enum class AutoStart {
    Starts,       // it starts
    Off,          // AutoStartWork is off: it waits for the operator's start, as the design has it
    FolderWaits,  // its watched folder's pages never start by themselves: it waits for the operator
};
// A page with no origin starts as AutoStartWork says; a watched folder's page starts when its
// folder's AutoStart is on, whatever AutoStartWork says, and never when it is off.
AutoStart AutoStartOf(int autoStartWork, const PageOrigin* first);

// Whether the job's end asks the next start to be confirmed on the machine's panel
// (NextStartConfirm) for a list whose first page is now first: when AutoStartWork is on, as the
// design has it, and when that page starts by itself.
bool NextStartConfirms(int autoStartWork, const PageOrigin* first);

}  // namespace quorlax
