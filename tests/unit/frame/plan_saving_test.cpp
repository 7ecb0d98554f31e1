#include "core/frame/plan_saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax {
namespace {

class PlanSavingTest : public test::SettingsTest {};

// Squares of 10 mm, full cuts, in a grid of rows and columns 50 mm apart, listed in a shuffled
// order: the head zigzags across the table between them.
COnePage Stickers(int side, unsigned seed) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            cells.emplace_back(c * 2000, r * 2000);
        }
    }
    std::mt19937 rng(seed);
    std::shuffle(cells.begin(), cells.end(), rng);
    COnePage page;
    for (auto [x, y] : cells) {
        CCurve& c = page.AppendNewCurve();
        c.ToolType = ToolFullCut;
        for (auto [dx, dy] : {std::pair{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}) {
            c.AddPoint(x + dx, y + dy);
        }
    }
    page.ComputeBounds();
    return page;
}

// The page's estimate with no measured jobs, at the settings' speeds.
double Estimate(const COnePage& page) {
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    return EstimateJob({}, MeasureJob(page, speeds), speeds).seconds;
}

std::vector<PlotPoint> PointsOf(const COnePage& page) {
    std::vector<PlotPoint> out;
    for (const auto& c : page.Curves) {
        out.insert(out.end(), c->Points.begin(), c->Points.end());
    }
    return out;
}

TEST_F(PlanSavingTest, AShuffledSheetSavesTimeAPlannedOneNone) {
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    COnePage page = Stickers(8, 3);
    const std::vector<PlotPoint> before = PointsOf(page);
    const double saving = PlanSavingSeconds(page, Estimate(page), {}, speeds, PlanOptions{});
    EXPECT_GT(saving, 1.0);
    // The page asked about is left as it is.
    EXPECT_EQ(PointsOf(page), before);

    PlanCutOrder(page, PlanOptions{});
    EXPECT_EQ(PlanSavingSeconds(page, Estimate(page), {}, speeds, PlanOptions{}), 0.0);
}

TEST_F(PlanSavingTest, NothingIsSaidForAnEmptyOrAVeryLargePage) {
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    EXPECT_EQ(PlanSavingSeconds(COnePage{}, 0.0, {}, speeds, PlanOptions{}), 0.0);
    // 55 x 55 squares: more curves than are planned on the side.
    const COnePage large = Stickers(55, 1);
    ASSERT_GT(large.Curves.size(), kPlanSavingMaxCurves);
    EXPECT_EQ(PlanSavingSeconds(large, Estimate(large), {}, speeds, PlanOptions{}), 0.0);
}

}  // namespace
}  // namespace quorlax
