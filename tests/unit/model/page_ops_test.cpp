/*
 * Exercises the operations that edit a page of curves in place, from clean-up after reading
 * through moving, joining, outline detection and splitting to the final preparation for output.
 * Tests build a COnePage from literal points, run an operation and compare the points, tools or
 * bounds that remain. ComputeBounds comes after the curves are appended and before an operation
 * that works from bounds. Several tests pin which bounds an operation leaves as they were, which
 * matters when operations are chained.
 */
#include "core/model/page_ops.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "model_builders.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::MakeCurvePtr;
using test::PointsOf;
using test::Square;
using test::ToolsOf;
using Points = PointList;

// Tests write to the shared Settings(), and expected values rest on the fixture's starting state:
// pages move to the left and bottom, and FindOutline is off, until a test changes that.
class PageOps : public test::SettingsTest {};

TEST_F(PageOps, RemoveDuplicatePointsDropsShortCurvesOnly) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{1, 1}, {2, 2}}));
    // Collapses to the single point (5, 5) and so goes, like the one-point and the empty curve.
    // The last curve shrinks from four points to two and stays.
    page.AppendCurve(MakeCurvePtr({{5, 5}, {5, 5}}));
    page.AppendCurve(MakeCurvePtr({{3, 3}}));
    page.AppendCurve(MakeCurvePtr({}));
    page.AppendCurve(MakeCurvePtr({{4, 4}, {4, 4}, {6, 6}, {6, 6}}));
    RemoveDuplicatePoints(page);
    EXPECT_EQ(PointsOf(page), (std::vector<Points>{{{1, 1}, {2, 2}}, {{4, 4}, {6, 6}}}));
}

TEST_F(PageOps, NormaliseDropsSinglePointCurvesAndMovesToOrigin) {
    COnePage single;
    single.AppendCurve(MakeCurvePtr({{3, 3}}));
    single.AppendCurve(MakeCurvePtr({{4, 4}, {4, 4}}));
    EXPECT_FALSE(NormaliseAfterRead(single));
    EXPECT_EQ(single.GetCount(), 0u);

    COnePage page;
    // The lowest x is -200 and the lowest y is 50, so everything moves by (200, -50): (10, 300)
    // becomes (210, 250). The middle point of the first curve lies on a straight line between its
    // neighbours and is dropped.
    page.AppendCurve(MakeCurvePtr({{-200, 50}, {0, 50}, {800, 50}}));
    page.AppendCurve(MakeCurvePtr({{0, 90}, {10, 300}}, ToolFullCut));
    EXPECT_TRUE(NormaliseAfterRead(page));
    EXPECT_EQ(PointsOf(page), (std::vector<Points>{{{0, 0}, {1000, 0}}, {{200, 40}, {210, 250}}}));
    EXPECT_EQ(page.MinX, 0);
    EXPECT_EQ(page.MaxX, 1000);
    EXPECT_EQ(page.MaxY, 250);
    EXPECT_EQ(page.PenMaxX, 1000);
    EXPECT_EQ(page.CutMaxY, 250);

    Settings().AutoMoveToLeft = 0;
    Settings().AutoMoveToBottom = 0;
    COnePage kept;
    kept.AppendCurve(MakeCurvePtr({{-200, 50}, {800, 60}}));
    NormaliseAfterRead(kept);
    EXPECT_EQ(kept.MinX, -200);
    EXPECT_EQ(kept.CurveAt(0).Points[0], (PlotPoint{-200, 50}));
}

TEST_F(PageOps, NormaliseFindsOutlinesOnlyWhenAsked) {
    auto build = [](COnePage& page) {
        // The two pieces meet at both ends and together make a closed square. With FindOutline on,
        // their six points become five because the shared (500, 500) is kept once, and the half
        // cuts turn into one full cut.
        page.AppendCurve(MakeCurvePtr({{0, 0}, {500, 0}, {500, 500}}, ToolHalfCut));
        page.AppendCurve(MakeCurvePtr({{500, 500}, {0, 500}, {0, 0}}, ToolHalfCut));
    };
    COnePage off;
    build(off);
    NormaliseAfterRead(off);
    EXPECT_EQ(ToolsOf(off), (std::vector<int32_t>{ToolHalfCut, ToolHalfCut}));

    Settings().FindOutline = 1;
    COnePage on;
    build(on);
    NormaliseAfterRead(on);
    EXPECT_EQ(ToolsOf(on), (std::vector<int32_t>{ToolFullCut}));
    EXPECT_EQ(on.CurveAt(0).Points.size(), 5u);
}

TEST_F(PageOps, Placement) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{-200, 10}, {800, 30}}));
    page.ComputeBounds();
    MoveToLeft(page);
    EXPECT_EQ(page.CurveAt(0).Points, (Points{{0, 10}, {1000, 30}}));
    EXPECT_EQ(page.MinX, 0);
    EXPECT_EQ(page.MaxX, 1000);
    MoveToBottom(page);
    EXPECT_EQ(page.CurveAt(0).Points, (Points{{0, 0}, {1000, 20}}));
    EXPECT_EQ(page.MaxY, 20);

    // Shifts the points and the curve's own bounds, but at page level only the upper bound: MaxY
    // goes from 20 to 1620 while MinY stays 0.
    ShiftUp(page, 1600);
    EXPECT_EQ(page.CurveAt(0).Points, (Points{{0, 1600}, {1000, 1620}}));
    EXPECT_EQ(page.CurveAt(0).MinY, 1600);
    EXPECT_EQ(page.MinY, 0);
    EXPECT_EQ(page.MaxY, 1620);

    COnePage empty;
    empty.MinX = 5;
    MoveToLeft(empty);
    ShiftUp(empty, 10);
    EXPECT_EQ(empty.MinX, 5);
    EXPECT_EQ(empty.MaxY, 0);
}

TEST_F(PageOps, Perpendicularity) {
    // 100 is neutral. At 90 the far end of the 40000 long line rises by 70; at 110 the tilt is
    // reversed and the near end is raised instead, so no y falls below 0.
    struct Case {
        int verticality;
        Points expected;
    } cases[] = {
        {90, {{0, 0}, {40000, 70}}},
        {110, {{0, 70}, {40000, 0}}},
        {100, {{0, 0}, {40000, 0}}},
    };
    for (const Case& c : cases) {
        Settings().Verticality = c.verticality;
        COnePage page;
        page.AppendCurve(MakeCurvePtr({{0, 0}, {40000, 0}}));
        page.ComputeBounds();
        ApplyPerpendicularity(page, Settings().Verticality);
        EXPECT_EQ(page.CurveAt(0).Points, c.expected) << c.verticality;
    }
}

TEST_F(PageOps, JoinCutChainsOrderRules) {
    const Points a = {{0, 0}, {10, 0}}, b = {{10, 0}, {10, 10}}, c = {{10, 10}, {0, 10}};
    // A chain grows only at its end, by a later curve of the same cutting tool that starts there.
    // So c, b, a stays in three pieces although a ends where b starts, and pen lines are left
    // alone.
    struct Case {
        std::vector<std::pair<Points, int32_t>> curves;
        std::vector<Points> expected;
    } cases[] = {
        {{{a, ToolHalfCut}, {b, ToolHalfCut}, {c, ToolHalfCut}},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
        {{{a, ToolHalfCut}, {b, ToolFullCut}, {c, ToolHalfCut}}, {a, b, c}},
        {{{c, ToolHalfCut}, {b, ToolHalfCut}, {a, ToolHalfCut}}, {c, b, a}},
        {{{a, ToolPen}, {b, ToolPen}}, {a, b}},
        // A piece passed over in one scan fits after a later piece moved the end.
        {{{a, ToolFullCut}, {c, ToolFullCut}, {b, ToolFullCut}},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
    };
    for (const Case& k : cases) {
        COnePage page;
        for (const auto& [points, tool] : k.curves) {
            page.AppendCurve(MakeCurvePtr(points, tool));
        }
        page.ComputeBounds();
        JoinCutChains(page);
        EXPECT_EQ(PointsOf(page), k.expected);
    }
}

TEST_F(PageOps, JoinKeepsStaleBounds) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{0, 0}, {10, 0}}, ToolHalfCut));
    page.AppendCurve(MakeCurvePtr({{10, 0}, {50, 70}}, ToolHalfCut));
    page.ComputeBounds();
    JoinCutChains(page);
    ASSERT_EQ(page.GetCount(), 1u);
    // The joined curve reaches (50, 70) but still has the bounds of its first piece, so run
    // ComputeBounds again before relying on them.
    EXPECT_EQ(page.CurveAt(0).MaxX, 10);
    EXPECT_EQ(page.CurveAt(0).MaxY, 0);
}

TEST_F(PageOps, FindOutlinesThresholds) {
    // A width of 400 is enough and 399 is not. The ends may be 12 apart in x and y at once, but 13
    // in one axis is too far. The last curve has the size and no gap, yet going out and back over
    // three points makes no outline.
    struct Case {
        Points points;
        int32_t expected;
    } cases[] = {
        {{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {12, 12}}, ToolFullCut},
        {{{0, 0}, {399, 0}, {399, 400}, {0, 400}, {0, 0}}, ToolHalfCut},
        {{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {13, 0}}, ToolHalfCut},
        {{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 13}}, ToolHalfCut},
        {{{0, 0}, {400, 400}, {0, 0}}, ToolHalfCut},
    };
    for (const Case& c : cases) {
        COnePage page;
        page.AppendCurve(MakeCurvePtr(c.points, ToolHalfCut));
        page.ComputeBounds();
        FindOutlines(page);
        EXPECT_EQ(page.CurveAt(0).ToolType, c.expected);
    }
}

TEST_F(PageOps, NestedOutlinesDemoteOnlyWithAThirdCurve) {
    for (bool outerFirst : {true, false}) {
        COnePage page;
        auto outer = MakeCurvePtr(Square(0, 0, 2000), ToolPen);
        auto inner = MakeCurvePtr(Square(600, 600, 800), ToolPen);
        if (outerFirst) {
            page.AppendCurve(std::move(outer));
            page.AppendCurve(std::move(inner));
        } else {
            page.AppendCurve(std::move(inner));
            page.AppendCurve(std::move(outer));
        }
        page.ComputeBounds();
        // Copied before the third curve is added, so the same nesting is tried with two curves and
        // with three. With three, the inner square ends as pen whichever comes first in the list.
        COnePage pair;
        pair.CopyFrom(page);
        page.AppendCurve(MakeCurvePtr({{3000, 0}, {3100, 50}}));
        page.ComputeBounds();

        FindOutlines(page);
        EXPECT_EQ(ToolsOf(page), outerFirst
                                     ? (std::vector<int32_t>{ToolFullCut, ToolPen, ToolPen})
                                     : (std::vector<int32_t>{ToolPen, ToolFullCut, ToolPen}));
        FindOutlines(pair);
        EXPECT_EQ(ToolsOf(pair), (std::vector<int32_t>{ToolFullCut, ToolFullCut}));
    }
}

TEST_F(PageOps, GroupByTool) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{1, 0}}, ToolFullCut));
    page.AppendCurve(MakeCurvePtr({{2, 0}}, ToolPen));
    page.AppendCurve(MakeCurvePtr({{3, 0}}, ToolHalfCut));
    // Tool 0 is grouped with the pens, and half and full cuts form one group. Within a group the
    // list order is kept: 2 before 4, and 1 before 3.
    page.AppendCurve(MakeCurvePtr({{4, 0}}, 0));
    auto order = [&page] {
        std::vector<int32_t> xs;
        for (const auto& c : page.Curves) {
            xs.push_back(c->Points[0].x);
        }
        return xs;
    };
    GroupByTool(page, true);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 4, 1, 3}));
    GroupByTool(page, false);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST_F(PageOps, Deletes) {
    auto build = [](COnePage& page) {
        page.AppendCurve(MakeCurvePtr({{1, 0}}, ToolFullCut, 1));
        page.AppendCurve(MakeCurvePtr({{2, 0}}, ToolPen, 0));
        page.AppendCurve(MakeCurvePtr({{3, 0}}, ToolHalfCut, 0));
        page.AppendCurve(MakeCurvePtr({{4, 0}}, ToolPen, 1));
    };
    struct Case {
        void (*op)(COnePage&);
        std::vector<Points> expected;
    } cases[] = {
        {DeleteSelected, {{{2, 0}}, {{3, 0}}}},
        {DeletePenCurves, {{{1, 0}}, {{3, 0}}}},
        {DeleteCutCurves, {{{2, 0}}, {{4, 0}}}},
    };
    for (const Case& c : cases) {
        COnePage page;
        build(page);
        c.op(page);
        EXPECT_EQ(PointsOf(page), c.expected);
    }
}

TEST_F(PageOps, AlignDirectionsTwiceFlipsBack) {
    COnePage page;
    // The first call makes the three selected curves run from x 100 to 0, which turns two and
    // leaves the last, already running that way. The second call turns all three to start at x 0.
    page.AppendCurve(MakeCurvePtr({{0, 0}, {100, 0}}, ToolPen, 1));
    page.AppendCurve(MakeCurvePtr({{0, 50}, {0, 0}}, ToolPen, 0));
    page.AppendCurve(MakeCurvePtr({{0, 10}, {100, 10}}, ToolFullCut, 1));
    page.AppendCurve(MakeCurvePtr({{100, 20}, {0, 20}}, ToolFullCut, 1));
    EXPECT_TRUE(AlignDirections(page));
    EXPECT_EQ(
        PointsOf(page),
        (std::vector<Points>{
            {{100, 0}, {0, 0}}, {{0, 50}, {0, 0}}, {{100, 10}, {0, 10}}, {{100, 20}, {0, 20}}}));
    EXPECT_TRUE(AlignDirections(page));
    EXPECT_EQ(page.CurveAt(0).Points[0], (PlotPoint{0, 0}));
    EXPECT_EQ(page.CurveAt(2).Points[0], (PlotPoint{0, 10}));
    EXPECT_EQ(page.CurveAt(3).Points[0], (PlotPoint{0, 20}));

    COnePage closed;
    closed.AppendCurve(MakeCurvePtr(Square(0, 0, 10), ToolPen, 1));
    closed.AppendCurve(MakeCurvePtr({{0, 0}, {100, 0}}, ToolPen, 1));
    EXPECT_FALSE(AlignDirections(closed));
    EXPECT_EQ(closed.CurveAt(1).Points[0], (PlotPoint{0, 0}));
    COnePage none;
    none.AppendCurve(MakeCurvePtr({{0, 0}, {100, 0}}));
    EXPECT_FALSE(AlignDirections(none));
}

TEST_F(PageOps, SplitAtCorners) {
    const Points corner = {{0, 0}, {100, 0}, {100, 100}};
    struct Case {
        int32_t tool, selected;
        std::vector<Points> expected;
    } cases[] = {
        {ToolFullCut, 1, {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}},
        {ToolPen, 1, {corner}},
        {ToolFullCut, 0, {corner}},
    };
    for (const Case& c : cases) {
        COnePage page;
        page.AppendCurve(MakeCurvePtr(corner, c.tool, c.selected));
        page.ComputeBounds();
        SplitAtCorners(page, kSplitCornerTurn);
        EXPECT_EQ(PointsOf(page), c.expected);
        for (const auto& piece : page.Curves) {
            EXPECT_EQ(piece->Selected, c.selected);
            // Both pieces contain the corner (100, 0), and both take over the bounds of the whole
            // curve: the first piece lies at y 0 but has MaxY 100.
            EXPECT_EQ(piece->MaxY, 100);
        }
    }
}

TEST_F(PageOps, PrepareForOutputShiftsByMargin) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{0, 0}, {10, 0}}, ToolHalfCut));
    // The repeated (10, 0) and the point (20, 0) on the straight run are removed, and the two half
    // cuts become one. The joint (10, 0) stays although it too lies on the line.
    page.AppendCurve(MakeCurvePtr({{10, 0}, {10, 0}, {20, 0}, {500, 0}}, ToolHalfCut));
    page.ComputeBounds();
    PrepareForOutput(page, PageSettings::FromSettings());
    ASSERT_EQ(page.GetCount(), 1u);
    EXPECT_EQ(page.CurveAt(0).Points, (Points{{0, 1600}, {10, 1600}, {500, 1600}}));
    EXPECT_EQ(page.MinY, 1600);
    EXPECT_EQ(page.CutMaxX, 500);
    EXPECT_EQ(page.CutMaxY, 1600);
}

}  // namespace
}  // namespace quorlax
