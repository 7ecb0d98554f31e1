/*
 * Follows curves from a page through BuildNodes into the node list, and checks the pulse
 * conversion, knife offsets, tool order, overcut and size limit applied on the way. Most tests
 * adjust Settings(), add curves to the fixture's page, build, and then inspect nodeList. Settings
 * have to be changed before JobSettings::FromSettings() is called, because the conversion and the
 * build work from its result. ComputeExtents and FreeNodes are run separately on the list.
 */
#include "core/job/point_stream.h"

#include <gtest/gtest.h>

#include <memory>

#include "job_test_support.h"

namespace quorlax {
namespace {

using test::JobTest;

class PointStreamTest : public JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // Plain scales so that 40 plot units (1 mm) are 100 pulses; no overcut unless asked.
        Settings().SharpAngleCompensite = 0;
        Settings().FullCutOffsetX = 0;
        Settings().FullCutOffsetY = 0;
        Settings().HalfCutOffsetX = 0;
        Settings().HalfCutOffsetY = 0;
    }

    // The returned reference has to stay valid while further curves are added, since one test
    // reads its first curve after appending two more.
    CCurve& AddCurve(int32_t tool, std::initializer_list<PlotPoint> points) {
        CCurve& curve = page.AppendNewCurve();
        curve.ToolType = tool;
        for (const PlotPoint& p : points) {
            curve.AddPoint(p.x, p.y);
        }
        return curve;
    }

    // Joins the node types into one string, so a single comparison covers their order and number.
    std::string Types() const {
        std::string out;
        for (const Node& node : nodeList.Nodes) {
            out += node.type;
        }
        return out;
    }

    COnePage page;
};

TEST_F(PointStreamTest, ConversionTruncatesTowardZeroOnBothSides) {
    const PulseConversion conv = PulseConversion::From(JobSettings::FromSettings());
    EXPECT_EQ(conv.X(4000), 10000);
    EXPECT_EQ(conv.X(-4000), -10000);
    EXPECT_EQ(conv.Y(-4000), -10000);
    // Truncation keeps both signs symmetric; rounding down would give -3 for the negative side.
    EXPECT_EQ(conv.X(1), 2);    // 2.5
    EXPECT_EQ(conv.X(-1), -2);  // -2.5
}

TEST_F(PointStreamTest, ConversionAppliesScaleAndTravelInOrder) {
    Settings().XPulsePerMm = 104.16;
    Settings().YPulsePerMm = 80.0;
    Settings().PLTSCALE = 1016;
    Settings().XOutputPer1m = 9990;
    Settings().YOutputPer1m = 10010;
    const PulseConversion conv = PulseConversion::From(JobSettings::FromSettings());
    // The factors stand in the order named by the test, because regrouping floating-point
    // operations can change the last bits and so the truncated pulse. Here the value is about
    // 326952.69, cut to 326952.
    EXPECT_EQ(conv.X(123457), static_cast<int32_t>(123457 * 104.16 / 40 * 1016 * 10 / 9990));
    EXPECT_EQ(conv.X(123457), 326952);
    EXPECT_EQ(conv.Y(-40000), static_cast<int32_t>(-40000 * 80.0 / 40 * 1016 * 10 / 10010));
}

TEST_F(PointStreamTest, BrokenCalibrationGivesNoUndefinedConversion) {
    Settings().XOutputPer1m = 0;
    const PulseConversion conv = PulseConversion::From(JobSettings::FromSettings());
    // The zero divisor makes this infinite and the next case NaN. Casting either to int32_t is
    // undefined in C++, so the conversion must catch both before the cast.
    EXPECT_EQ(conv.X(4000), INT32_MIN);
    EXPECT_EQ(conv.X(0), INT32_MIN);  // 0 / 0
}

TEST_F(PointStreamTest, KnifeOffsetsAreTenthsOfMillimetres) {
    Settings().HalfCutOffsetX = 50;
    Settings().HalfCutOffsetY = -25;
    Settings().FullCutOffsetX = -5;
    Settings().FullCutOffsetY = 7;
    // 50 tenths are 5 mm, at 100 pulses per mm 500 pulses. The sign is kept, so -25 gives -250.
    EXPECT_EQ(ToolOffsetFor(ToolHalfCut, JobSettings::FromSettings()).x, 500);
    EXPECT_EQ(ToolOffsetFor(ToolHalfCut, JobSettings::FromSettings()).y, -250);
    EXPECT_EQ(ToolOffsetFor(ToolFullCut, JobSettings::FromSettings()).x, -50);
    EXPECT_EQ(ToolOffsetFor(ToolFullCut, JobSettings::FromSettings()).y, 70);
    // Pens get no offset, even with both knives' offsets set.
    EXPECT_EQ(ToolOffsetFor(ToolPen, JobSettings::FromSettings()).x, 0);
    EXPECT_EQ(ToolOffsetFor(0, JobSettings::FromSettings()).y, 0);

    AddCurve(ToolFullCut, {{4000, 4000}, {8000, 4000}});
    AddCurve(ToolPen, {{4000, 4000}, {8000, 4000}});
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    const std::vector<Node>& nodes = nodeList.Nodes;
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].x, 10000);
    // The full cut was added first but comes after the pen's two nodes, so it starts at index 2.
    // Its offset is added after conversion: 4000 * 2.5 - 5 tenths of a millimetre.
    EXPECT_EQ(nodes[2].x, 10000 - 50);
    EXPECT_EQ(nodes[2].y, 10000 + 70);
}

TEST_F(PointStreamTest, PensThenHalfCutsThenFullCutsInPageOrder) {
    AddCurve(ToolFullCut, {{0, 0}, {4000, 0}});
    AddCurve(ToolHalfCut, {{0, 40}, {4000, 40}});
    AddCurve(ToolPen, {{0, 80}, {4000, 80}});
    AddCurve(3, {{0, 120}, {4000, 120}});
    AddCurve(ToolHalfCut, {{0, 160}, {4000, 160}});
    AddCurve(0, {{0, 200}, {800, 200}});
    AddCurve(5, {{0, 240}, {4000, 240}});
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    // Tool 0 counts as a pen, and its 800-unit curve is short, hence type 1. Tools 3 and 5 leave
    // no nodes; the 3s in the string are half cuts. The y values below identify the curves, such
    // as 80 * 2.5 = 200 for the first pen.
    EXPECT_EQ(Types(), "M0M1M3M3M2");
    const std::vector<Node>& nodes = nodeList.Nodes;
    EXPECT_EQ(nodes[0].y, 200);
    EXPECT_EQ(nodes[2].y, 500);
    EXPECT_EQ(nodes[4].y, 100);
    EXPECT_EQ(nodes[6].y, 400);
    EXPECT_EQ(nodes[8].y, 0);
}

TEST_F(PointStreamTest, PenCurveOf1600UnitsIsShort) {
    CCurve& exact = AddCurve(ToolPen, {{0, 0}, {1600, 0}, {1600, 0}, {1600, 0}});
    AddCurve(ToolPen, {{0, 400}, {1601, 400}});
    AddCurve(ToolPen, {{0, 800}, {960, 800}, {960, 2081}});  // 960 + 1281: long
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    // The total length decides, and 1600 is still short. In the third curve neither segment
    // exceeds 1600, but their sum of 2241 does, so both its strokes are type 0.
    EXPECT_EQ(Types(), "M1M0M00");
    EXPECT_EQ(exact.Points.size(), 2u);  // measured on the way
    EXPECT_EQ(exact.Length, 1600.0);
}

TEST_F(PointStreamTest, SinglePointCurveGivesOneMove) {
    AddCurve(ToolFullCut, {{400, 400}});
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    ASSERT_EQ(Types(), "M");
    EXPECT_EQ(nodeList.Nodes[0].x, 1000);
    EXPECT_EQ(nodeList.Nodes[0].speed, 0);
    EXPECT_EQ(nodeList.Nodes[0].lookAhead, 0);
}

TEST_F(PointStreamTest, OnlyOtherToolsGiveAnEmptyList) {
    AddCurve(3, {{0, 0}, {4000, 0}});
    AddCurve(8, {{0, 0}, {4000, 0}});
    // A leftover node shows that the list is cleared even when no curve yields anything.
    nodeList.Nodes.push_back(Node{});
    EXPECT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    EXPECT_TRUE(nodeList.Nodes.empty());
    COnePage empty;
    EXPECT_EQ(BuildNodes(empty, JobSettings::FromSettings(), nodeList), 0);
    EXPECT_TRUE(nodeList.Nodes.empty());
}

TEST_F(PointStreamTest, ConditioningRunsOnTheBuiltList) {
    Settings().SharpAngleCompensite = 50;
    AddCurve(ToolFullCut, {{0, 0}, {4000, 0}, {4000, 4000}});
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    const std::vector<Node>& nodes = nodeList.Nodes;
    // Three points give four nodes, because the corner is cut past and entered again. The knife
    // runs 50 pulses beyond x = 10000, then starts the second side at y = -50; both ends of the
    // curve are extended by 100.
    EXPECT_EQ(Types(), "M222");
    EXPECT_EQ(nodes[0].x, -100);  // cut start overcut
    EXPECT_EQ(nodes[1].x, 10050);
    EXPECT_EQ(nodes[2].y, -50);
    EXPECT_EQ(nodes[3].y, 10100);
    EXPECT_EQ(nodes[3].speed, 160);
    EXPECT_EQ(nodes[2].len, 50u);
    // From the re-entry at y = -50 to the extended end at 10100.
    EXPECT_EQ(nodes[3].len, 10150u);
    EXPECT_EQ(nodes[2].speed, 4);  // the knife turns back at the re-entry point
}

TEST_F(PointStreamTest, NodeLimitCountsTheFinishedList) {
    // Points 1 mm apart are never thinned, so the list keeps one node per point.
    for (const int nodes : {kMaxJobNodes - 1, kMaxJobNodes}) {
        COnePage big;
        CCurve& curve = big.AppendNewCurve();
        curve.Points.reserve(static_cast<size_t>(nodes));
        for (int i = 0; i < nodes; ++i) {
            // Rows of 1000 points keep the coordinates small however long the curve gets.
            curve.AddPoint(40 * (i % 1000), 40 * (i / 1000));
        }
        EXPECT_EQ(BuildNodes(big, JobSettings::FromSettings(), nodeList),
                  nodes < kMaxJobNodes ? 0 : -1);
        // A refused job still leaves its complete list behind.
        EXPECT_EQ(nodeList.Nodes.size(), static_cast<size_t>(nodes));
    }
}

TEST_F(PointStreamTest, ExtentsNeverGoBelowZero) {
    ComputeExtents(nodeList);
    EXPECT_EQ(nodeList.MaxNodeX, 0);
    AddCurve(ToolPen, {{-4000, -400}, {-800, 4000}});
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
    // A stale maximum must not survive. Both x values are negative, so the result falls back to 0
    // rather than to the larger of them.
    nodeList.MaxNodeX = 77;
    ComputeExtents(nodeList);
    EXPECT_EQ(nodeList.MaxNodeX, 0);
    EXPECT_EQ(nodeList.MaxNodeY, 10000);
}

TEST_F(PointStreamTest, FreeNodesKeepsOnlyTheRoomOfAJobTheMachineTakes) {
    std::vector<Node>& nodes = nodeList.Nodes;
    nodes.resize(10);
    nodes.reserve(kKeptNodeRoom);
    FreeNodes(nodeList);
    EXPECT_TRUE(nodes.empty());
    // Room up to the limit is kept for the next job.
    EXPECT_EQ(nodes.capacity(), kKeptNodeRoom);

    nodes.resize(10);
    nodes.reserve(kKeptNodeRoom + 1);
    FreeNodes(nodeList);
    EXPECT_TRUE(nodes.empty());
    // One element more and the memory is given back, which clear() alone would not do.
    EXPECT_EQ(nodes.capacity(), 0u);
}

}  // namespace
}  // namespace quorlax
