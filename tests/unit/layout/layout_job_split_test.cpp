#include "core/layout/layout_job_split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/job/job_preparation.h"
#include "core/job/job_settings.h"
#include "core/job/node_list.h"
#include "test_support.h"

namespace quorlax {
namespace {

// A page of cut and pen curves of many points, as a large vector drawing gives: count curves of
// the given points each, alternately full cuts and pen lines, each a zig-zag of right angles
// (corners the knife's compensation gives a node more) with points too far apart to be thinned.
COnePage ManyPoints(size_t curves, size_t points, int32_t copies = 1) {
    COnePage page;
    page.Name = "dense.plt";
    page.PageNumber = 3;
    page.Copies = copies;
    for (size_t c = 0; c < curves; ++c) {
        CCurve& curve = page.AppendNewCurve();
        curve.ToolType = c % 2 == 0 ? ToolFullCut : ToolPen;
        for (size_t i = 0; i < points; ++i) {
            curve.AddPoint(static_cast<int32_t>(i * 60),
                           static_cast<int32_t>(c * 100 + i % 2 * 60));
        }
    }
    page.ComputeBounds();
    return page;
}

// The curves of the pieces, one after the other, as points per tool; a cut curve's pieces
// rejoined where one ends on the point the next starts on.
std::vector<std::pair<int32_t, std::vector<PlotPoint>>> Rejoined(
    const std::vector<std::unique_ptr<COnePage>>& pages, size_t from, size_t count) {
    std::vector<std::pair<int32_t, std::vector<PlotPoint>>> out;
    for (size_t i = from; i < from + count; ++i) {
        for (const auto& c : pages[i]->Curves) {
            out.emplace_back(c->ToolType,
                             std::vector<PlotPoint>(c->Points.begin(), c->Points.end()));
        }
    }
    return out;
}

std::vector<std::pair<int32_t, std::vector<PlotPoint>>> CurvesOf(const COnePage& page) {
    std::vector<std::pair<int32_t, std::vector<PlotPoint>>> out;
    for (const auto& c : page.Curves) {
        out.emplace_back(c->ToolType, std::vector<PlotPoint>(c->Points.begin(), c->Points.end()));
    }
    return out;
}

class JobSplitTest : public test::SettingsTest {};

// The start's preparation of the page, with the settings as they are now.
JobPreparation Prepare(const COnePage& page) {
    PreparedJob job;
    return PrepareJob(page, JobSettings::FromSettings(), job);
}

// A page of 984,000 points, which the start refuses ("Data Overflow"), becomes consecutive jobs
// between curves, in the page's order, each of which the start prepares.
TEST_F(JobSplitTest, APageOfTooManyPointsBecomesJobsTheMachineHolds) {
    Settings().SharpAngleCompensite = 50;
    const COnePage page = ManyPoints(984, 1000);
    ASSERT_EQ(Prepare(page), JobPreparation::DataOverflow);

    const JobSplit split = SplitIntoJobs(page, kMaxJobNodes - 1, true);
    ASSERT_EQ(split.why, "");
    EXPECT_EQ(split.curvesCut, 0u);
    ASSERT_GE(split.pages.size(), 2u);
    EXPECT_EQ(Rejoined(split.pages, 0, split.pages.size()), CurvesOf(page));
    for (size_t i = 0; i < split.pages.size(); ++i) {
        const COnePage& job = *split.pages[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(job.Name, "dense.plt");
        EXPECT_EQ(job.PageNumber, 3);
        EXPECT_EQ(job.PieceNumber, static_cast<int32_t>(i + 1));
        EXPECT_EQ(job.PieceCount, static_cast<int32_t>(split.pages.size()));
        EXPECT_LE(MostNodesOf(job, true), size_t{kMaxJobNodes} - 1);
        EXPECT_EQ(Prepare(job), JobPreparation::Ready);
    }
}

// The same from a plot file of 984,000 points (about 6.8 MB): it reads, the start refuses it, and
// its jobs are taken.
TEST_F(JobSplitTest, APlotFileOfTooManyPointsReadsAndSplits) {
    const std::string path = testing::TempDir() + "dense_984k.plt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "IN;SP1;";
        // Short numbers, as a dense drawing's are: about 7 bytes a point. Each curve is a short
        // pen curve (under 40 mm), whose points are never thinned.
        for (int c = 0; c < 984; ++c) {
            out << "PU0," << c % 10 * 10 << ";PD";
            for (int i = 1; i < 1000; ++i) {
                out << (i == 1 ? "" : ",") << i << "," << c % 10 * 10 + i % 2;
            }
            out << ";";
        }
        out << "PU0,0;";
    }
    CQuorlaxDoc doc;
    ASSERT_EQ(doc.AddPlotFile(path, AfterRead::Keep), 0);
    std::remove(path.c_str());
    ASSERT_EQ(doc.pages.size(), 1u);
    const COnePage& page = *doc.pages[0];
    EXPECT_EQ(MostNodesOf(page, false), 984000u);
    ASSERT_EQ(Prepare(page), JobPreparation::DataOverflow);
    const JobSplit split =
        SplitIntoJobs(page, kMaxJobNodes - 1, Settings().SharpAngleCompensite.load() > 0);
    ASSERT_EQ(split.why, "");
    ASSERT_EQ(split.pages.size(), 2u);
    EXPECT_EQ(Rejoined(split.pages, 0, 2), CurvesOf(page));
    for (const auto& job : split.pages) {
        EXPECT_EQ(Prepare(*job), JobPreparation::Ready);
    }
}

// A curve longer than one job is cut at a point: each piece ends on the point the next starts
// on, so the pen is lifted and lowered there and the path runs on unbroken; the stream takes
// every piece.
TEST_F(JobSplitTest, ACurveLongerThanAJobIsCutAtASharedPoint) {
    Settings().SharpAngleCompensite = 50;
    const COnePage page = ManyPoints(1, 20000);  // one full cut
    const JobSplit split = SplitIntoJobs(page, 6000, true);
    ASSERT_EQ(split.why, "");
    EXPECT_EQ(split.curvesCut, 1u);
    ASSERT_EQ(split.pages.size(), 7u);  // 20000 points, 2 nodes each, 2999 new points per job
    std::vector<PlotPoint> joined;
    for (const auto& job : split.pages) {
        ASSERT_EQ(job->Curves.size(), 1u);
        const PointList& points = job->Curves[0]->Points;
        EXPECT_LE(points.size() * 2, 6000u);
        if (!joined.empty()) {
            EXPECT_EQ(points.front(), joined.back());
            joined.pop_back();
        }
        joined.insert(joined.end(), points.begin(), points.end());
        EXPECT_EQ(Prepare(*job), JobPreparation::Ready);
    }
    EXPECT_EQ(joined, CurvesOf(page)[0].second);

    // A curve that fits a job is never cut: it goes whole to the next job when the one being
    // filled has no room for it.
    COnePage two = ManyPoints(3, 2000);
    const JobSplit plain = SplitIntoJobs(two, 2500, false);
    ASSERT_EQ(plain.pages.size(), 3u);
    EXPECT_EQ(plain.pages[0]->Curves.size(), 1u);
    EXPECT_EQ(Rejoined(plain.pages, 0, 3), CurvesOf(two));
}

// A copy is the jobs one after the other on one sheet: the page's copies repeat the whole set.
TEST_F(JobSplitTest, CopiesRepeatTheSetOfJobs) {
    const COnePage page = ManyPoints(6, 1000, 3);
    const JobSplit split = SplitIntoJobs(page, 2000, false);
    ASSERT_EQ(split.pages.size(), 9u);
    for (size_t copy = 0; copy < 3; ++copy) {
        EXPECT_EQ(Rejoined(split.pages, copy * 3, 3), CurvesOf(page));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(split.pages[copy * 3 + i]->Copies, 1);
            EXPECT_EQ(split.pages[copy * 3 + i]->PieceNumber, static_cast<int32_t>(i + 1));
        }
    }
}

TEST_F(JobSplitTest, SaysWhyItDoesNotSplit) {
    const COnePage page = ManyPoints(2, 100);
    EXPECT_NE(SplitIntoJobs(page, 200, false).why, "");  // fits already
    EXPECT_TRUE(SplitIntoJobs(page, 200, false).pages.empty());
    EXPECT_EQ(SplitIntoJobs(page, 200, true).why, "");  // the cut's corner nodes do not fit
    EXPECT_NE(SplitIntoJobs(page, 3, false).why, "");
    const COnePage many = ManyPoints(2, 100, 1000000);
    EXPECT_NE(SplitIntoJobs(many, 100, false).why, "");  // copies too many to hold
}

TEST(MostNodesTest, CutPointsCountTwiceWithCornerNodes) {
    const COnePage page = ManyPoints(2, 10);  // a cut and a pen curve
    EXPECT_EQ(MostNodesOf(page, false), 20u);
    EXPECT_EQ(MostNodesOf(page, true), 30u);
}

}  // namespace
}  // namespace quorlax
