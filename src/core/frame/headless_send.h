#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "core/job/job_runner.h"
#include "core/link/status_thread.h"

namespace quorlax {

class CQuorlaxDoc;

struct HeadlessSendOptions {
    // Copies of every page (0 or less: the page is worked once).
    int copies = 1;
    // How long the machine may stay unreachable or silent, with or without a job, before the
    // run gives up.
    int connectTimeoutMs = 10000;
    // How long the run may take to end after the first interrupt; then it stops as after a
    // second one.
    int interruptGraceMs = 5000;
    // The job's waits for a lost link (tests shorten them).
    LostLinkTiming lostLinkTiming;
    // Operator interrupts so far (Ctrl+C): the first cancels, the second stops at once.
    const std::atomic<int>* interrupts = nullptr;
    // The status thread's waits (tests shorten them).
    StatusTiming statusTiming;
    // Progress lines (page, copy, machine state, head position, bytes sent); may be null.
    std::ostream* progress = nullptr;
    // A printed sheet aligned to its marks, for one page of the list (null: none): that page is
    // sent through the sheet's correction, as the window sends it.
    const COnePage* sheetPage = nullptr;
    SheetPlacement sheet;
};

struct HeadlessSendResult {
    bool ok = false;     // every page was worked
    std::string reason;  // why not
    int jobsWorked = 0;  // job threads that ended normally
};

// Works the whole job list through the link as the main window does with automatic work: the
// status thread connects, each page starts when the machine reports ready, each copy is one job,
// until the list is empty. Installs its own receiver of the worker threads' events and runs their
// handlers on the calling thread; the link and MachineIP must be chosen before.
HeadlessSendResult SendJobList(CQuorlaxDoc& doc, const HeadlessSendOptions& options);

}  // namespace quorlax
