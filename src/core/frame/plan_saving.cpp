/*
 * Plans a scratch copy of the page, estimates it with the caller's jobs and speeds, and returns
 * the difference in seconds.
 */
#include "core/frame/plan_saving.h"

#include <algorithm>

namespace quorlax {

double PlanSavingSeconds(const COnePage& page, double estimatedSeconds,
                         const std::vector<MeasuredJob>& jobs, const JobSpeeds& speeds,
                         const PlanOptions& options) {
    if (page.Curves.empty() || page.Curves.size() > kPlanSavingMaxCurves) {
        return 0.0;
    }
    COnePage planned;
    planned.CopyFrom(page);
    if (!PlanCutOrder(planned, options).changed) {
        return 0.0;
    }
    const double after = EstimateJob(jobs, MeasureJob(planned, speeds), speeds).seconds;
    // A plan can estimate slower: 120 s before and 130 s after gives 0, not -10.
    return std::max(0.0, estimatedSeconds - after);
}

}  // namespace quorlax
