/*
 * Turns a page into the job in a fixed order: nodes are built from the work page after its
 * preparation, and extents are computed only once that build succeeds.
 */
#include "core/job/job_preparation.h"

#include "core/job/node_list.h"
#include "core/job/point_stream.h"
#include "core/job/work_page.h"
#include "core/model/page_ops.h"

namespace quorlax {

JobPreparation PrepareJob(const COnePage& page) {
    if (!LoadWorkPage(page)) {
        return JobPreparation::EmptyPage;
    }
    COnePage& work = WorkPage();
    PrepareForOutput(work);
    if (BuildNodes(work) == -1) {
        return JobPreparation::DataOverflow;
    }
    ComputeExtents();
    return JobPreparation::Ready;
}

}  // namespace quorlax
