#pragma once

#include <cstddef>
#include <vector>

#include "core/job/job_estimate.h"
#include "core/model/page.h"
#include "core/plan/cut_plan.h"

namespace quorlax {

// Pages of more curves than this are not planned on the side to tell what planning would save:
// the estimate is shown whenever the page shown changes, and planning a page of this many curves
// takes a few milliseconds, a larger one up to a quarter of a second.
inline constexpr size_t kPlanSavingMaxCurves = 3000;

// What planning the page's cut order would take off its time estimate, in seconds: the page's
// estimate as it is (estimatedSeconds, from EstimateJob with the same jobs and speeds) less that
// of a planned copy (the page itself is not changed). 0 when planning would change nothing or
// save no time, and for a page of more than kPlanSavingMaxCurves curves.
double PlanSavingSeconds(const COnePage& page, double estimatedSeconds,
                         const std::vector<MeasuredJob>& jobs, const JobSpeeds& speeds,
                         const PlanOptions& options);

}  // namespace quorlax
