#include "core/job/job_preparation.h"

#include <gtest/gtest.h>

#include "core/job/node_list.h"
#include "core/job/point_stream.h"
#include "job_test_support.h"

namespace quorlax {
namespace {

class JobPreparationTest : public test::JobTest {
  protected:
    JobPreparation Prepare(const COnePage& page) {
        return PrepareJob(page, JobSettings::FromSettings(), job);
    }

    PreparedJob job;
};

COnePage Square(int32_t tool) {
    COnePage page;
    CCurve& curve = page.AppendNewCurve();
    curve.ToolType = tool;
    for (const PlotPoint p : {PlotPoint{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}) {
        curve.AddPoint(p.x, p.y);
    }
    page.Copies = 3;
    return page;
}

// The job is built from a copy: the page in the list keeps its points and copies, and the work
// page and node list hold the job with its extents.
TEST_F(JobPreparationTest, APageBecomesTheJobLeavingTheListsPageAsItWas) {
    const COnePage page = Square(ToolFullCut);
    ASSERT_EQ(Prepare(page), JobPreparation::Ready);
    ASSERT_EQ(page.Curves.size(), 1u);
    EXPECT_EQ(page.Curves[0]->Points.size(), 5u);
    EXPECT_EQ(page.Copies, 3);
    EXPECT_FALSE(job.workPage.Curves.empty());
    EXPECT_FALSE(job.nodes.Nodes.empty());
    EXPECT_GT(job.nodes.MaxNodeX, 0);
    EXPECT_GT(job.nodes.MaxNodeY, 0);
}

// What is not a job leaves no job behind from an earlier preparation.
TEST_F(JobPreparationTest, NoJobLeavesNothingOfThePreviousOne) {
    ASSERT_EQ(Prepare(Square(ToolPen)), JobPreparation::Ready);
    EXPECT_EQ(Prepare(COnePage{}), JobPreparation::EmptyPage);
    EXPECT_TRUE(job.nodes.Nodes.empty());
    EXPECT_TRUE(job.workPage.Curves.empty());

    ASSERT_EQ(Prepare(Square(ToolPen)), JobPreparation::Ready);
    COnePage big;
    CCurve& curve = big.AppendNewCurve();
    // A zigzag of points 1 mm apart: nothing in it is thinned or joined.
    for (int i = 0; i <= kMaxJobNodes; ++i) {
        curve.AddPoint(40 * (i % 1000), 80 * (i / 1000) + 40 * (i % 2));
    }
    EXPECT_EQ(Prepare(big), JobPreparation::DataOverflow);
}

}  // namespace
}  // namespace quorlax
