/*
 * Checks the page container itself: the values a new page starts with, how bounds and tool extents
 * are derived from its curves, and how curves are added, copied and taken out. Bounds and extents
 * are stored values, so the tests call ComputeBounds, and then ComputeToolExtents, after changing
 * the curves.
 */
#include "core/model/page.h"

#include <gtest/gtest.h>

#include "model_builders.h"

namespace quorlax {
namespace {

using test::MakeCurvePtr;

TEST(Page, NewPageIsEmptyWithOneCopy) {
    COnePage page;
    EXPECT_EQ(page.GetCount(), 0u);
    EXPECT_EQ(page.Copies, 1);
    EXPECT_TRUE(page.Name.empty());
}

// The curves' own bounds are worked out as well, not just the page's. MaxX comes from the first
// curve, while MinX, MinY and MaxY come from the second.
TEST(Page, ComputeBoundsRefreshesCurvesFirst) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{10, 20}, {30, 40}}));
    page.AppendCurve(MakeCurvePtr({{-5, 100}, {0, 0}}));
    page.ComputeBounds();
    EXPECT_EQ(page.MinX, -5);
    EXPECT_EQ(page.MaxX, 30);
    EXPECT_EQ(page.MinY, 0);
    EXPECT_EQ(page.MaxY, 100);
    EXPECT_EQ(page.CurveAt(1).MinX, -5);
    EXPECT_EQ(page.CurveAt(1).MaxY, 100);
}

// Without curves there is nothing to measure, so both calls leave earlier values standing instead
// of zeroing them.
TEST(Page, EmptyPageKeepsBoundsAndExtents) {
    COnePage page;
    page.MaxX = 7;
    page.PenMaxX = 9;
    page.ComputeBounds();
    page.ComputeToolExtents();
    EXPECT_EQ(page.MaxX, 7);
    EXPECT_EQ(page.PenMaxX, 9);
}

TEST(Page, ToolExtentsByClass) {
    COnePage page;
    page.PenMaxX = page.PenMaxY = 55;
    page.AppendCurve(MakeCurvePtr({{0, 0}, {300, 100}}, ToolHalfCut));
    page.AppendCurve(MakeCurvePtr({{0, 0}, {100, 400}}, ToolFullCut));
    page.ComputeBounds();
    page.ComputeToolExtents();
    // Once the page has curves, a class with none of its own is reset to 0, so the preset 55
    // disappears. The cut extents combine both cut tools: 300 comes from the half cut, 400 from
    // the full cut.
    EXPECT_EQ(page.PenMaxX, 0);
    EXPECT_EQ(page.PenMaxY, 0);
    EXPECT_EQ(page.CutMaxX, 300);
    EXPECT_EQ(page.CutMaxY, 400);

    // Tool 0 counts as pen.
    page.AppendCurve(MakeCurvePtr({{0, 0}, {20, 30}}, 0));
    page.ComputeBounds();
    page.ComputeToolExtents();
    EXPECT_EQ(page.PenMaxX, 20);
    EXPECT_EQ(page.PenMaxY, 30);
}

TEST(Page, CopyFromAppendsAfterExistingCurves) {
    COnePage source;
    source.Name = "a.plt";
    source.PageNumber = 4;
    source.Copies = 3;
    source.AppendCurve(MakeCurvePtr({{1, 1}, {2, 2}}, ToolFullCut));
    source.ComputeBounds();

    COnePage target;
    target.AppendCurve(MakeCurvePtr({{9, 9}, {8, 8}}));
    target.CopyFrom(source);
    ASSERT_EQ(target.GetCount(), 2u);
    EXPECT_EQ(target.CurveAt(0).Points[0], (PlotPoint{9, 9}));
    EXPECT_EQ(target.CurveAt(1).ToolType, ToolFullCut);
    // The copy is a separate curve object, so changing one page's curve leaves the other's alone.
    EXPECT_NE(&target.CurveAt(1), &source.CurveAt(0));
    EXPECT_EQ(target.Name, "a.plt");
    // The source's bounds replace the target's without being merged: MaxX is 2 although the
    // target's own curve reaches 9. Page number and copy count are not carried over.
    EXPECT_EQ(target.MaxX, 2);
    EXPECT_EQ(target.PageNumber, 0);
    EXPECT_EQ(target.Copies, 1);
}

TEST(Page, InsertTakeRemove) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{1, 1}}));
    page.AppendCurve(MakeCurvePtr({{3, 3}}));
    page.InsertCurve(1, MakeCurvePtr({{2, 2}}));
    // TakeCurve hands ownership to the caller and closes the gap, so index 1 below means the curve
    // at {3,3}.
    std::unique_ptr<CCurve> taken = page.TakeCurve(0);
    EXPECT_EQ(taken->Points[0], (PlotPoint{1, 1}));
    page.RemoveCurve(1);
    ASSERT_EQ(page.GetCount(), 1u);
    EXPECT_EQ(page.CurveAt(0).Points[0], (PlotPoint{2, 2}));
}

}  // namespace
}  // namespace quorlax
