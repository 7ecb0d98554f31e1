#include <gtest/gtest.h>

#include "core/import/flatten.h"
#include "core/model/curve.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class DxfImportTest : public ImportTest {};

// Drawings whose records are known exactly: pens are colour numbers, coordinates plot units.
TEST_F(DxfImportTest, StraightDrawingsGiveTheirRecords) {
    struct Case {
        const char* fixture;
        const char* records;
    } cases[] = {
        {"dxf/line.dxf", "P 1 M 400,800 D 2400,800"},
        // OUTER (x2, turned 90 degrees, at 100,0) holds INNER at 5,0 and a line on layer 0:
        // BYBLOCK takes the insert's colour 3, BYLAYER the colour of layer 0 (7).
        {"dxf/blocks_nested.dxf", "P 3 M 4000,400 D 4000,1200 P 7 M 4000,0 D 3600,0"},
        // Layer CUT has colour 4; OFF is off and FROZEN frozen; an own colour beats BYLAYER.
        {"dxf/layers.dxf", "P 4 M 0,0 D 400,0 P 2 M 0,1200 D 400,1200"},
        // $INSUNITS 1: inches.
        {"dxf/units_inch.dxf", "P 1 M 0,0 D 1016,508"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, 0) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, c.records) << c.fixture;
    }
}

TEST_F(DxfImportTest, PensMeetTheCutSettings) {
    // Colour 4 is FCPenNumber's default, 9 HCPenNumber's.
    EXPECT_EQ(ImportFixture("dxf/lwpolyline_bulge.dxf").Curve(0).ToolType, ToolFullCut);
    EXPECT_EQ(ImportFixture("dxf/polyline_vertices.dxf").Curve(0).ToolType, ToolHalfCut);
    Settings().FCPenNumber = 9;
    EXPECT_EQ(ImportFixture("dxf/polyline_vertices.dxf").Curve(0).ToolType, ToolFullCut);
}

TEST_F(DxfImportTest, BulgesBecomeArcsInTheirDirection) {
    // 0,0 -(bulge 1)- 20,0 - 20,10 -(bulge -1)- 0,10, closed: a half circle below the first
    // side (counter-clockwise from 0,0 to 20,0), and one turning clockwise from 20,10 to 0,10,
    // which also passes below its chord.
    const Imported r = ImportFixture("dxf/lwpolyline_bulge.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.CurveCount(), 1u);
    const CCurve& c = r.Curve(0);
    const size_t steps = static_cast<size_t>(ArcStepCount(400, 3.14159265358979));
    ASSERT_EQ(c.Points.size(), 1 + steps + 1 + steps + 1);
    EXPECT_EQ(c.Points.front(), (PlotPoint{0, 0}));
    EXPECT_EQ(c.Points[steps], (PlotPoint{800, 0}));
    EXPECT_EQ(c.Points[steps + 1], (PlotPoint{800, 400}));
    EXPECT_EQ(c.Points.back(), (PlotPoint{0, 0}));
    const PlotPoint lowFirst = c.Points[steps / 2];
    EXPECT_NEAR(lowFirst.y, -400, 1);
    const PlotPoint lowSecond = c.Points[steps + 1 + steps / 2];
    EXPECT_NEAR(lowSecond.y, 0, 1);
    EXPECT_NEAR(lowSecond.x, 400, 40);

    // An old-style POLYLINE: a quarter circle of radius 10 mm around 30,10 mm.
    const Imported p = ImportFixture("dxf/polyline_vertices.dxf");
    ASSERT_EQ(p.status, 0) << p.failure;
    const CCurve& q = p.Curve(0);
    EXPECT_EQ(q.Points[0], (PlotPoint{0, 0}));
    EXPECT_EQ(q.Points[1], (PlotPoint{1200, 0}));
    EXPECT_EQ(q.Points.back(), (PlotPoint{1600, 400}));
    CCurve arc;
    arc.Points.assign(q.Points.begin() + 1, q.Points.end());
    EXPECT_LE(OffCircle(arc, 1200, 400, 400), 1.0);
}

TEST_F(DxfImportTest, CirclesArcsEllipsesAndSplinesAreFlattened) {
    const Imported r = ImportFixture("dxf/circle_arc.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.CurveCount(), 3u);
    // A circle of 10 mm: 45 chords, each within half a plot unit of the circle.
    EXPECT_EQ(r.Curve(0).Points.size(), 46u);
    EXPECT_EQ(r.Curve(0).Points.front(), r.Curve(0).Points.back());
    EXPECT_LE(OffCircle(r.Curve(0), 2000, 2000, 200), 1.0);
    // Arc of radius 100 mm from 0 to 90 degrees.
    EXPECT_EQ(r.Curve(1).Points.front(), (PlotPoint{4000, 0}));
    EXPECT_EQ(r.Curve(1).Points.back(), (PlotPoint{0, 4000}));
    EXPECT_LE(OffCircle(r.Curve(1), 0, 0, 4000), 1.0);
    // From 270 to 90 degrees runs counter-clockwise through 0 degrees (positive X).
    const CCurve& right = r.Curve(2);
    EXPECT_EQ(right.Points.front(), (PlotPoint{0, -400}));
    EXPECT_EQ(right.Points.back(), (PlotPoint{0, 400}));
    EXPECT_EQ(right.Points[right.Points.size() / 2], (PlotPoint{400, 0}));

    const Imported e = ImportFixture("dxf/ellipse_spline.dxf");
    ASSERT_EQ(e.status, 0) << e.failure;
    ASSERT_EQ(e.CurveCount(), 2u);
    const CCurve& ellipse = e.Curve(0);
    EXPECT_EQ(ellipse.Points.front(), (PlotPoint{800, 0}));
    EXPECT_EQ(ellipse.Points.back(), (PlotPoint{800, 0}));
    int32_t top = 0;
    for (const PlotPoint& p : ellipse.Points) {
        top = std::max(top, p.y);
    }
    EXPECT_EQ(top, 400);
    // A quadratic B-spline over 0,0 10,20 20,0: its middle at 10,10 mm.
    const CCurve& spline = e.Curve(1);
    EXPECT_EQ(spline.Points.front(), (PlotPoint{0, 0}));
    EXPECT_EQ(spline.Points.back(), (PlotPoint{800, 0}));
    EXPECT_EQ(spline.Points[spline.Points.size() / 2], (PlotPoint{400, 400}));
}

TEST_F(DxfImportTest, TextWithAHeightIsDrawnWithTheStrokeFonts) {
    const Imported r = ImportFixture("dxf/text.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_FALSE(r.pages.empty());
    int32_t maxY = 0;
    for (const auto& c : r.pages[0]->Curves) {
        for (const PlotPoint& p : c->Points) {
            maxY = std::max(maxY, p.y);
        }
    }
    // Letters of 5 mm (200 plot units) on the baseline at Y 0; the text without a height is
    // left out and said so.
    EXPECT_GT(r.CurveCount(), 2u);
    EXPECT_GT(maxY, 100);
    EXPECT_LE(maxY, 220);
    EXPECT_NE(r.notice.find("1 text"), std::string::npos) << r.notice;
}

TEST_F(DxfImportTest, BrokenDrawingsAreRefusedWithTheirLine) {
    struct Case {
        const char* fixture;
        int status;
        const char* reason;
    } cases[] = {
        {"dxf/block_cycle.dxf", -3, "a block inserts itself: A"},
        {"dxf/truncated.dxf", -3, "(truncated)"},
        {"dxf/bad_number.dxf", -3, "line 22: number expected"},
        {"dxf/huge_count.dxf", -3, "line 10: a count larger than the rest of the file can hold"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, c.status) << c.fixture;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, "") << c.fixture;
    }
}

}  // namespace
}  // namespace quorlax::test
