#pragma once

#include "core/model/page.h"

namespace quorlax {

// The working copy of the first job page, prepared for output. One object for the whole
// process; it keeps the last job's content until the next start of work or the window closes.
COnePage& WorkPage();

// Empties the work page and the node list, then copies page into the work page. Returns false
// when the page has no curves.
bool LoadWorkPage(const COnePage& page);

// Empties the work page and puts its other fields back to their initial values (tests).
void ResetWorkPage();

}  // namespace quorlax
