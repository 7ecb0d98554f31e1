#include "core/job/job_preparation.h"

#include "core/job/point_stream.h"
#include "core/model/page_ops.h"

namespace quorlax {

void PreparedJob::Clear() {
    workPage.Clear();
    FreeNodes(nodes);
}

JobPreparation PrepareJob(const COnePage& page, const JobSettings& settings, PreparedJob& job,
                          const Affine2* sheetCorrection) {
    job.Clear();
    job.workPage.CopyFrom(page);
    if (job.workPage.Curves.empty()) {
        return JobPreparation::EmptyPage;
    }
    PrepareForOutput(job.workPage, settings.page);
    if (sheetCorrection != nullptr) {
        ApplyToWorkPage(job.workPage, *sheetCorrection);
    }
    if (BuildNodes(job.workPage, settings, job.nodes) == -1) {
        return JobPreparation::DataOverflow;
    }
    ComputeExtents(job.nodes);
    return JobPreparation::Ready;
}

}  // namespace quorlax
