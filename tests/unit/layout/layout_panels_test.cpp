/*
 * Checks how a drawing larger than the table is clipped and shared out over overlapping panels, in
 * plot units of which 40 make a millimetre. The tests build up from clipping one curve to a
 * rectangle, through planning a grid and refusing bad options, to splitting whole pages. The large
 * test moves each panel's pieces back by that panel's origin and measures both ways, pieces
 * against drawing and drawing against pieces, since one direction alone would miss either lost
 * lines or stray ones. The last test fills in machine settings first, because the usable table is
 * worked out from them.
 */
#include "core/layout/layout_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax {
namespace {

PointList Line(std::initializer_list<PlotPoint> points) {
    return PointList(points.begin(), points.end());
}

// Copies each piece into a plain vector, so one EXPECT_EQ compares the number of pieces, their
// order and every point with the braced lists in the table of cases.
std::vector<std::vector<PlotPoint>> Plain(const std::vector<PointList>& pieces) {
    std::vector<std::vector<PlotPoint>> out;
    for (const PointList& p : pieces) {
        out.emplace_back(p.begin(), p.end());
    }
    return out;
}

using Pieces = std::vector<std::vector<PlotPoint>>;

// The rectangle 0..100 by 0..100: pieces keep the curve's order and direction, crossings are
// rounded to the unit, a closed outline cut open joins where it closed.
TEST(ClipToRectangleTest, PiecesInsideKeepOrderAndDirection) {
    struct Case {
        const char* what;
        PointList curve;
        Pieces expected;
    };
    // The rounded case reaches x = 100 halfway along its line, where y is 51.5, and expects 52.
    // The curve that grazes a corner meets the rectangle only in the point 0,0, and a lone point
    // gives no piece. Walking the closed curve gives 50,10 to 100,10 and later 100,90 back to
    // 50,10; the two share the closing point, so one piece starting at 100,90 is expected instead
    // of two.
    const Case cases[] = {
        {"inside", Line({{10, 10}, {50, 20}, {90, 90}}), {{{10, 10}, {50, 20}, {90, 90}}}},
        {"outside", Line({{-50, -50}, {-10, 200}}), {}},
        {"out and in", Line({{150, 50}, {50, 50}, {-50, 50}}), {{{100, 50}, {50, 50}, {0, 50}}}},
        {"rounded crossing", Line({{50, 50}, {150, 53}}), {{{50, 50}, {100, 52}}}},
        {"leaves and comes back",
         Line({{10, 10}, {200, 10}, {200, 90}, {10, 90}}),
         {{{10, 10}, {100, 10}}, {{100, 90}, {10, 90}}}},
        {"along the edge", Line({{0, -10}, {0, 110}}), {{{0, 0}, {0, 100}}}},
        {"touches a corner only",
         Line({{-10, 110}, {10, 90}, {-10, 70}}),
         {{{0, 100}, {10, 90}, {0, 80}}}},
        {"grazes a corner", Line({{-10, 10}, {10, -10}}), {}},
        {"closed, cut open at the right",
         Line({{50, 10}, {150, 10}, {150, 90}, {50, 90}, {50, 10}}),
         {{{100, 90}, {50, 90}, {50, 10}, {100, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Plain(ClipToRectangle(c.curve, 0, 0, 100, 100)), c.expected);
    }
}

TEST(PlanPanelsTest, EqualPanelsOverlapAndCoverTheBounds) {
    // A panel is at most 4000 by 3000 and shares 400 with its neighbour, so every column after the
    // first adds at most 3600 of new width.
    const PanelOptions options{4000, 3000, 400, true};
    struct Case {
        int32_t w, h;
        int columns, rows;
        int32_t width, height;
    };
    // The expected size is the span plus the shared strips, divided by the count and rounded up. A
    // width of 4001 takes two columns of (4001 + 400) / 2 = 2200.5, so 2201; 7601 takes three of
    // (7601 + 800) / 3, so 2801. The last case gives (40000 + 10 * 400) / 11 = 4000 and (20000 + 7
    // * 400) / 8 = 2850.
    const Case cases[] = {
        {4000, 3000, 1, 1, 4000, 3000},  // fits exactly
        {4001, 100, 2, 1, 2201, 100},    // one unit more: two panels
        {7600, 3000, 2, 1, 4000, 3000},  // two full panels overlapping 400
        {7601, 5600, 3, 2, 2801, 3000}, {40000, 20000, 11, 8, 4000, 2850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The bounds start at 100 and -50 rather than at the origin, so panel origins that ignored
        // where the drawing lies would fail the far edge check below.
        const PanelGrid grid = PlanPanels(100, 100 + c.w, -50, -50 + c.h, options);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.width, c.width);
        EXPECT_EQ(grid.height, c.height);
        EXPECT_LE(grid.width, options.width);
        EXPECT_LE(grid.height, options.height);
        // The last panel reaches the far edge.
        const PlotPoint last = grid.PanelOrigin(grid.Count() - 1);
        // At least, not equal: rounding the size up can carry the last panel past the edge, as two
        // columns of 2201 cover 4002 of a width of 4001.
        EXPECT_GE(int64_t{last.x} + grid.width, 100 + c.w);
        EXPECT_GE(int64_t{last.y} + grid.height, -50 + c.h);
    }
    // At 3600 new units a column this width would need 445 columns; the refusal shows as a grid of
    // zero columns.
    EXPECT_EQ(PlanPanels(0, 4000 * 400, 0, 10, options).columns, 0);  // too many panels
}

TEST(PanelOptionsTest, RefusesOverlapsThatLeaveNoHeadway) {
    EXPECT_EQ(CheckPanelOptions({4000, 3000, 400, true}), "");
    EXPECT_NE(CheckPanelOptions({4000, 3000, -1, true}), "");
    EXPECT_NE(CheckPanelOptions({4000, 3000, 4001, true}), "");
    // An overlap of 401 is smaller than the panel but more than half of its 800 width, and that is
    // already refused.
    EXPECT_NE(CheckPanelOptions({800, 3000, 401, true}), "");
    EXPECT_NE(CheckPanelOptions({4000, 0, 0, true}), "");
}

// Projects p onto the line through a and b, with t running from 0 at a to 1 at b. Clamping t makes
// a point beyond either end measure to that end instead of to the endless line, and a segment of
// no length measures to its single point without dividing by zero.
double SegmentDistance(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A line of fewer than two points has no segment and gives HUGE_VAL, so it can never count as near
// to anything.
double DistanceTo(const PlotPoint& p, const std::vector<PlotPoint>& line) {
    double best = HUGE_VAL;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
    }
    return best;
}

// Points along a polyline, every step plot units and at each vertex.
std::vector<PlotPoint> Samples(const std::vector<PlotPoint>& line, double step) {
    std::vector<PlotPoint> out;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double len = Distance(line[i], line[i + 1]);
        // Two equal points in a row give a length of zero: the loop is then skipped, which also
        // keeps the division by len from happening. The end of the line is added after the loops,
        // so the line must not be empty.
        for (double s = 0; s < len; s += step) {
            out.push_back({static_cast<int32_t>(
                               std::lround(line[i].x + (line[i + 1].x - line[i].x) * s / len)),
                           static_cast<int32_t>(
                               std::lround(line[i].y + (line[i + 1].y - line[i].y) * s / len))});
        }
    }
    out.push_back(line.back());
    return out;
}

// A drawing of 900 by 600 mm: a circle cut, a zig-zag pen line, a spiral half cut and a frame.
COnePage LargeDrawing() {
    COnePage page;
    page.Name = "large.plt";
    page.PageNumber = 1;
    page.Copies = 2;
    CCurve& circle = page.AppendNewCurve();
    circle.ToolType = ToolFullCut;
    for (int i = 0; i <= 360; ++i) {
        // The remainder takes the angle of point 360 back to that of point 0, so the last point
        // equals the first exactly and the circle is closed.
        const double a = 2 * std::numbers::pi * (i % 360) / 360;
        circle.AddPoint(static_cast<int32_t>(std::lround(18000 + 9000 * std::cos(a))),
                        static_cast<int32_t>(std::lround(12000 + 9000 * std::sin(a))));
    }
    CCurve& zigzag = page.AppendNewCurve();
    for (int i = 0; i <= 60; ++i) {
        zigzag.AddPoint(i * 600, i % 2 == 0 ? 1000 : 23000);
    }
    CCurve& spiral = page.AppendNewCurve();
    spiral.ToolType = ToolHalfCut;
    for (int i = 0; i <= 2000; ++i) {
        const double a = i * 0.02;
        // The radius grows from 200 to 10800 over 40 radians, a little more than six turns, which
        // stays inside the frame and crosses many panel edges.
        const double r = 200 + i * 5.3;
        spiral.AddPoint(static_cast<int32_t>(std::lround(18000 + r * std::cos(a))),
                        static_cast<int32_t>(std::lround(12000 + r * std::sin(a))));
    }
    CCurve& frame = page.AppendNewCurve();
    frame.ToolType = ToolFullCut;
    // The frame runs along the page's bounds, 0 to 36000 by 0 to 24000, and the other curves stay
    // within it. It therefore fixes the size the grid is planned for.
    for (PlotPoint p : {PlotPoint{0, 0}, {36000, 0}, {36000, 24000}, {0, 24000}, {0, 0}}) {
        frame.AddPoint(p.x, p.y);
    }
    page.ComputeBounds();
    return page;
}

// Every panel fits the table; moved back to where it lay, every piece lies on the drawing and
// together they draw all of it, each within a plot unit (0.025 mm), with the curve's tool.
TEST(SplitIntoPanelsTest, PanelsJoinBackIntoTheDrawing) {
    const COnePage page = LargeDrawing();
    const PanelOptions options{12000, 10000, 400, true};
    const PanelSplit split = SplitIntoPanels(page, options);
    ASSERT_EQ(split.why, "");
    // Three columns would reach only 3 * 12000 - 2 * 400 = 35200 of 36000, and two rows 19600 of
    // 24000, hence four by three.
    EXPECT_EQ(split.grid.columns, 4);
    EXPECT_EQ(split.grid.rows, 3);
    ASSERT_EQ(split.pages.size(), 12u);
    ASSERT_EQ(split.origins.size(), 12u);
    ASSERT_EQ(split.marks.size(), 12u);

    std::vector<std::pair<int32_t, std::vector<PlotPoint>>> joined;
    for (size_t i = 0; i < split.pages.size(); ++i) {
        const COnePage& panel = *split.pages[i];
        EXPECT_EQ(panel.Name, "large.plt");
        EXPECT_EQ(panel.PageNumber, 1);
        EXPECT_EQ(panel.PieceNumber, static_cast<int32_t>(i + 1));
        EXPECT_EQ(panel.PieceCount, 12);
        EXPECT_EQ(panel.Copies, 2);
        EXPECT_GE(panel.MinX, 0);
        EXPECT_GE(panel.MinY, 0);
        EXPECT_LE(panel.MaxX, options.width);
        EXPECT_LE(panel.MaxY, options.height);
        ASSERT_GE(panel.Curves.size(), split.marks[i]);
        // The marks are the last curves of a panel and are no part of the drawing, so they are
        // left out here. Adding the count on the left avoids an unsigned subtraction.
        for (size_t k = 0; k + split.marks[i] < panel.Curves.size(); ++k) {
            std::vector<PlotPoint> back(panel.Curves[k]->Points.begin(),
                                        panel.Curves[k]->Points.end());
            for (PlotPoint& p : back) {
                p.x += split.origins[i].x;
                p.y += split.origins[i].y;
            }
            joined.emplace_back(panel.Curves[k]->ToolType, std::move(back));
        }
    }
    std::vector<std::vector<PlotPoint>> original;
    for (const auto& c : page.Curves) {
        original.emplace_back(c->Points.begin(), c->Points.end());
    }
    // Pieces lie on the curve they came from.
    for (const auto& [tool, piece] : joined) {
        for (const PlotPoint& p : piece) {
            double best = HUGE_VAL;
            for (size_t c = 0; c < original.size(); ++c) {
                // Only curves of the same tool count, so a piece that came out with another
                // curve's tool fails unless it also lies on a curve of that tool. The circle and
                // the frame are both full cuts and are not told apart.
                if (page.Curves[c]->ToolType == tool) {
                    best = std::min(best, DistanceTo(p, original[c]));
                }
            }
            ASSERT_LE(best, 1.0) << p.x << "," << p.y;
        }
    }
    // And cover it all.
    for (size_t c = 0; c < original.size(); ++c) {
        // Rounding a sample to whole units moves it by up to about 0.71, which is part of the one
        // unit allowed below.
        for (const PlotPoint& p : Samples(original[c], 20.0)) {
            double best = HUGE_VAL;
            for (const auto& [tool, piece] : joined) {
                if (tool == page.Curves[c]->ToolType) {
                    best = std::min(best, DistanceTo(p, piece));
                }
            }
            ASSERT_LE(best, 1.0) << "curve " << c << " at " << p.x << "," << p.y;
        }
    }
}

// The marks are pen crosses in the overlaps: each one drawn whole, at the same place of the
// drawing, on both panels it aligns.
TEST(SplitIntoPanelsTest, MarksSitInTheOverlapOfBothNeighbours) {
    COnePage page;
    CCurve& line = page.AppendNewCurve();
    line.ToolType = ToolFullCut;
    line.AddPoint(0, 0);
    line.AddPoint(7600, 3000);
    page.ComputeBounds();
    // Two columns of 4000 cover exactly 7600, so the second panel starts at 3600 and the shared
    // strip is 3600 to 4000. The height of 3000 needs one row.
    const PanelSplit split = SplitIntoPanels(page, {4000, 4000, 400, true});
    ASSERT_EQ(split.pages.size(), 2u);
    std::vector<std::vector<std::vector<PlotPoint>>> marks(2);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(split.marks[i], 4u);  // two crosses of two strokes
        const COnePage& panel = *split.pages[i];
        for (size_t k = panel.Curves.size() - 4; k < panel.Curves.size(); ++k) {
            const CCurve& stroke = *panel.Curves[k];
            EXPECT_EQ(stroke.ToolType, ToolPen);
            ASSERT_EQ(stroke.Points.size(), 2u);
            EXPECT_EQ(Distance(stroke.Points[0], stroke.Points[1]), 2.0 * kPanelMarkArm);
            std::vector<PlotPoint> back;
            for (PlotPoint p : stroke.Points) {
                back.push_back({p.x + split.origins[i].x, p.y + split.origins[i].y});
                // Within the overlap 3600..4000.
                EXPECT_GE(back.back().x, 3600);
                EXPECT_LE(back.back().x, 4000);
            }
            marks[i].push_back(back);
        }
    }
    // Compared as lists after moving back by the origins, so both panels must carry the same
    // strokes in the same order and direction, not just crosses at the same places.
    EXPECT_EQ(marks[0], marks[1]);
    EXPECT_EQ(SplitIntoPanels(page, {4000, 4000, 400, false}).marks, (std::vector<size_t>{0, 0}));
}

TEST(SplitIntoPanelsTest, LeavesOutEmptyPanelsAndSaysWhyItDoesNotSplit) {
    COnePage page;
    // Two small drawings at opposite corners: the panels between them hold nothing.
    for (PlotPoint at : {PlotPoint{0, 0}, PlotPoint{20000, 20000}}) {
        CCurve& c = page.AppendNewCurve();
        c.AddPoint(at.x, at.y);
        c.AddPoint(at.x + 100, at.y + 100);
    }
    page.ComputeBounds();
    const PanelSplit split = SplitIntoPanels(page, {4000, 4000, 400, true});
    ASSERT_EQ(split.why, "");
    // The bounds are 20100 each way, which takes six columns and six rows. The grid still counts
    // all 36 places, while pages and piece numbers count only the two panels that hold something.
    EXPECT_EQ(split.grid.Count(), 36);
    ASSERT_EQ(split.pages.size(), 2u);
    EXPECT_EQ(split.pages[1]->PieceNumber, 2);
    EXPECT_EQ(split.pages[1]->PieceCount, 2);

    COnePage small;
    small.AppendNewCurve().Points = Line({{0, 0}, {4000, 4000}});
    small.ComputeBounds();
    // A drawing of exactly one panel's size needs no split, so the answer is a reason and no
    // pages. The empty page below is refused in the same way.
    EXPECT_NE(SplitIntoPanels(small, {4000, 4000, 400, true}).why, "");
    EXPECT_TRUE(SplitIntoPanels(small, {4000, 4000, 400, true}).pages.empty());
    EXPECT_NE(SplitIntoPanels(COnePage{}, {4000, 4000, 400, true}).why, "");
}

// The table a job may cover: the machine's lengths through the calibration, less the start's Y
// margin and room for the overcut.
using UsableTableTest = test::SettingsTest;

TEST_F(UsableTableTest, UsableTableFollowsTheMachineAndTheMargin) {
    Settings().MachineLenX = 1200;
    Settings().MachineLenY = 900;
    Settings().YStartPlotPos = 40;
    Settings().XOutputPer1m = 10000;
    Settings().YOutputPer1m = 10000;
    Settings().PLTSCALE = 1000;
    TableArea t = UsableTable(Settings());
    // With these settings a millimetre is 40 plot units. X keeps the whole 1200 mm, while Y first
    // loses the 40 mm start margin, leaving 860; the edge room then comes off both.
    EXPECT_EQ(t.x, 1200 * 40 - kTableEdgeRoom);
    EXPECT_EQ(t.y, 860 * 40 - kTableEdgeRoom);
    Settings().PLTSCALE = 1016;  // imperial plot units reach less far
    EXPECT_LT(UsableTable(Settings()).x, t.x);
    // The length now equals the start margin, so nothing is left in Y and the area no longer
    // counts as known.
    Settings().MachineLenY = 40;
    EXPECT_FALSE(UsableTable(Settings()).Known());
}

}  // namespace
}  // namespace quorlax
