#pragma once

#include "core/model/page.h"

namespace quorlax {

enum class JobPreparation {
    Ready,         // WorkPage() and NodeList() hold the job
    EmptyPage,     // the page has no curves: nothing to work
    DataOverflow,  // more nodes than the machine takes (kDataOverflowText); the list is empty
};

// The one way a page becomes the job the link sends. The page is copied into the work page,
// prepared for output with the settings in force, turned into the node list and its extents
// are computed. The work page (WorkPage()) and the node list (NodeList()) are the process's
// hand-off: the job thread packs and sends them, quorlax-cli stream writes them, until the next
// preparation.
JobPreparation PrepareJob(const COnePage& page);

}  // namespace quorlax
