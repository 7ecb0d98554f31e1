#pragma once

#include "core/job/job_settings.h"
#include "core/job/node_list.h"
#include "core/job/sheet_placement.h"
#include "core/model/page.h"

namespace quorlax {

// A job as the link sends it: the working copy of the page prepared for output (the design's
// `WorkPage`) and its point list with the extents (`NodeList`, `MaxNodeX`, ...). Whoever
// prepares it owns it: the job runner keeps the one of the job it works from the start of work
// until the next start or the window closes, and its job thread packs the nodes of that one
// only, so nothing else that prepares a job can change what the machine is sent.
struct PreparedJob {
    COnePage workPage;
    CNodeList nodes;

    // Empties the work page and the node list (FreeNodes keeps the storage of a job the machine
    // could take).
    void Clear();
};

enum class JobPreparation {
    Ready,         // the prepared job holds the page and its nodes
    EmptyPage,     // the page has no curves: nothing to work; the prepared job is empty
    DataOverflow,  // more nodes than the machine takes (kDataOverflowText); the list is empty
};

// The one way a page becomes the job the link sends. The prepared job is emptied, the page is
// copied into its work page, prepared for output with `settings`, turned into its node list and
// the extents are computed. A sheet correction (WorkPageCorrection of an aligned sheet) moves the
// prepared work page's points before they become nodes; the page in the list stays as it is.
JobPreparation PrepareJob(const COnePage& page, const JobSettings& settings, PreparedJob& job,
                          const Affine2* sheetCorrection = nullptr);

}  // namespace quorlax
