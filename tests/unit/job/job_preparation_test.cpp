#include "core/job/job_preparation.h"

#include <gtest/gtest.h>

#include "core/job/node_list.h"
#include "core/job/point_record.h"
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

// A page of every tool with corners, curves and dense points, so that every setting the
// preparation reads changes its stream.
COnePage EveryTool() {
    COnePage page;
    for (const int32_t tool : {ToolPen, ToolHalfCut, ToolFullCut}) {
        CCurve& curve = page.AppendNewCurve();
        curve.ToolType = tool;
        for (int i = 0; i <= 60; ++i) {
            curve.AddPoint(40 * i * (tool + 1), 40 * (i % 7) + 2000 * tool + (i % 3));
        }
        curve.AddPoint(0, 4000 + 2000 * tool);
    }
    page.ComputeBounds();
    return page;
}

std::vector<uint8_t> Records(const CNodeList& list) {
    std::vector<uint8_t> records(list.Nodes.size() * kPointRecordSize);
    for (size_t i = 0; i < list.Nodes.size(); ++i) {
        WritePointRecord(list.Nodes[i], records.data() + i * kPointRecordSize);
    }
    return records;
}

// The preparation follows the settings it is handed, whatever the process-wide record says
// meanwhile: a job prepared off the window thread is the job the settings it was given make.
TEST_F(JobPreparationTest, APreparedJobFollowsTheSettingsItWasHandedNotTheRecord) {
    Settings().YStartPlotPos = 10;
    Settings().Verticality = 97;
    const JobSettings taken = JobSettings::FromSettings();
    ASSERT_EQ(PrepareJob(EveryTool(), taken, job), JobPreparation::Ready);
    const std::vector<uint8_t> expected = Records(job.nodes);
    const int maxY = job.nodes.MaxNodeY;

    // Every field the rules read, changed in the record.
    CSettings& s = Settings();
    s.XPulsePerMm = 37.5;
    s.YPulsePerMm = 211.0;
    s.PLTSCALE = 900;
    s.XOutputPer1m = 9000;
    s.YOutputPer1m = 11000;
    s.HalfCutOffsetX = -30;
    s.HalfCutOffsetY = 70;
    s.FullCutOffsetX = 90;
    s.FullCutOffsetY = -10;
    s.SharpAngleCompensite = 0;
    s.DataSplitLen = 3;
    s.CurveCutSpeed = 7;
    s.YStartPlotPos = 0;
    s.Verticality = 104;
    PreparedJob other;
    ASSERT_EQ(PrepareJob(EveryTool(), JobSettings::FromSettings(), other), JobPreparation::Ready);
    ASSERT_NE(Records(other.nodes), expected);

    PreparedJob again;
    ASSERT_EQ(PrepareJob(EveryTool(), taken, again), JobPreparation::Ready);
    EXPECT_EQ(Records(again.nodes), expected);
    EXPECT_EQ(again.nodes.MaxNodeY, maxY);
}

}  // namespace
}  // namespace quorlax
