/*
 * Checks selection by mouse: whether segments cross, whether a click hits a curve, which curve a
 * click toggles, and which curves a dragged rectangle selects. The tests share a view in which one
 * plot unit is one pixel, so expected hits can be read straight from the coordinates. Results are
 * compared through the curves' Selected flags in list order, since that order settles ties between
 * overlapping curves.
 */
#include "core/view/view_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../model/model_builders.h"

namespace quorlax {
namespace {

using test::MakeCurvePtr;

// One plot unit per pixel: pixel (x, 1000 - y) shows plot point (x, y).
const ViewState& UnitView() {
    // The offsets cancel the mapping's fixed margins: X is x + 20 - 20 and Y is 1000 - y - 30 +
    // 30. The shared object is const to callers, and its fields are set again on every call.
    static ViewState view;
    view.ViewScale = 1.0;
    view.ViewHeight = 1000;
    view.ViewOffsetX = 20;
    view.ViewOffsetY = -30;
    return view;
}

std::vector<int32_t> SelectedFlags(const COnePage& page) {
    std::vector<int32_t> flags;
    for (const auto& curve : page.Curves) {
        flags.push_back(curve->Selected);
    }
    return flags;
}

// Just a proper crossing counts: touching at an end point, a T, and a collinear overlap all give
// false. In the last case the lines meet at (2.5, 2.5), which lies on neither segment.
TEST(SegmentsIntersect, Cases) {
    struct Case {
        const char* name;
        PointD a1, a2, b1, b2;
        bool expected;
    } cases[] = {
        {"both vertical", {0, 0}, {0, 10}, {0, 5}, {0, 20}, false},
        {"A vertical, B crosses", {5, 0}, {5, 10}, {0, 5}, {10, 6}, true},
        {"A vertical, B misses above", {5, 0}, {5, 10}, {0, 15}, {10, 16}, false},
        {"B vertical, A crosses", {0, 5}, {10, 5}, {4, 0}, {4, 10}, true},
        {"B vertical, A ends before", {0, 5}, {3, 5}, {4, 0}, {4, 10}, false},
        {"parallel", {0, 0}, {10, 10}, {0, 1}, {10, 11}, false},
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"crossing, reversed ends", {10, 10}, {0, 0}, {10, 0}, {0, 10}, true},
        {"touching at an end point", {0, 0}, {10, 0}, {10, 0}, {20, 10}, false},
        {"T at an end point", {0, 0}, {10, 0}, {5, 0}, {5, 10}, false},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"lines cross outside both", {0, 0}, {1, 1}, {5, 0}, {4, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.expected) << c.name;
    }
}

// The hit area is a box that includes its low edges and excludes its high ones: X from 96 to 203
// and Y from 96 to 103. Corners are not rounded, so (96, 96) hits although it is about 5.7 pixels
// from the end point.
TEST(HitTest, SegmentWidenedByFourPixels) {
    const ViewState& view = UnitView();
    // Pixels (100,100) to (200,100).
    CCurve curve = *MakeCurvePtr({{100, 900}, {200, 900}});
    EXPECT_EQ(MapToScreen(view, 100, 900), (ScreenPoint{100, 100}));
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {150, 100, true},  {150, 96, true}, {150, 103, true},  {150, 104, false},
        {150, 95, false},  {96, 100, true}, {95, 100, false},  {203, 100, true},
        {204, 100, false}, {96, 96, true},  {150, 300, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTest(view, curve, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

// A hit needs a segment, and one point forms none, so even a click exactly on it misses.
TEST(HitTest, SinglePointAndEmptyCurvesAreNeverHit) {
    const ViewState& view = UnitView();
    CCurve single = *MakeCurvePtr({{100, 900}});
    CCurve empty;
    for (int dx = -2; dx <= 2; ++dx) {
        EXPECT_FALSE(HitTest(view, single, 100 + dx, 100));
        EXPECT_FALSE(HitTest(view, empty, 100 + dx, 100));
    }
}

// Among curves under the cursor the lowest tool code from 1 to 4 wins, so 3 goes before 4. Equal
// codes go to the earlier curve in the list: {1, 1} selects the first.
TEST(ClickSelect, PensBeforeHalfCutsBeforeFullCuts) {
    const ViewState& view = UnitView();
    struct Case {
        std::vector<int32_t> tools;  // all on the same segment, in list order
        std::vector<int32_t> selected;
    } cases[] = {
        {{4, 1}, {0, 1}}, {{4, 2}, {0, 1}},       {{2, 3, 4}, {1, 0, 0}}, {{4, 3}, {0, 1}},
        {{1, 1}, {1, 0}}, {{0, 5, 4}, {0, 0, 1}},  // tool codes outside 1..4 are not clickable
    };
    for (const Case& c : cases) {
        COnePage page;
        for (int32_t tool : c.tools) {
            page.AppendCurve(MakeCurvePtr({{100, 900}, {200, 900}}, tool));
        }
        EXPECT_TRUE(ClickSelect(view, page, 150, 102));
        EXPECT_EQ(SelectedFlags(page), c.selected);
        // A second click toggles the same curve back.
        ClickSelect(view, page, 150, 102);
        EXPECT_EQ(SelectedFlags(page), std::vector<int32_t>(c.tools.size(), 0));
    }
}

TEST(ClickSelect, EmptySpaceChangesNothing) {
    const ViewState& view = UnitView();
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{100, 900}, {200, 900}}, ToolPen, 1));
    // A miss returns false and keeps the existing selection, so deselecting needs a separate
    // ClearSelection call.
    EXPECT_FALSE(ClickSelect(view, page, 500, 500));
    EXPECT_EQ(SelectedFlags(page), std::vector<int32_t>{1});
    ClearSelection(page);
    EXPECT_EQ(SelectedFlags(page), std::vector<int32_t>{0});
}

// Curves against the pixel rectangle (100,100)-(300,300), i.e. plot X 100..300, Y 700..900.
COnePage RectFixture() {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{150, 750}, {250, 850}}));                // inside
    page.AppendCurve(MakeCurvePtr({{250, 800}, {400, 800}}));                // crosses right
    page.AppendCurve(MakeCurvePtr({{500, 500}, {600, 600}}));                // outside
    page.AppendCurve(MakeCurvePtr({{298, 800}, {302, 800}}));                // short, crosses
    // This curve crosses the left edge at X 100 and the top edge at Y 900. Selecting must set the
    // flag, since toggling per crossing would end at 0.
    page.AppendCurve(MakeCurvePtr({{50, 800}, {200, 800}, {200, 950}}, 4));  // two crossings
    // Its first point is pixel (100, 100), exactly on the corner, and its last is (299, 299); the
    // left and top edges count as inside.
    page.AppendCurve(MakeCurvePtr({{100, 900}, {299, 701}}));                // on left/top
    // Its end is at pixel Y 300. The bottom edge is outside, and touching it is no crossing, so
    // neither mode selects this curve.
    page.AppendCurve(MakeCurvePtr({{150, 750}, {150, 700}}));                // touches bottom
    return page;
}

TEST(RectSelect, WindowCrossingAndShortSegments) {
    const ViewState& view = UnitView();
    struct Case {
        const char* name;
        bool crossing;
        std::vector<int32_t> selected;
    } cases[] = {
        {"window", false, {1, 0, 0, 0, 0, 1, 0}},
        {"crossing", true, {1, 1, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        COnePage page = RectFixture();
        // Crossing mode adds curves 1 and 4 to those lying inside. Curve 3 passes the right edge
        // too, but its single segment is just 4 pixels long and is not picked.
        RectSelect(view, page, 100, 100, 300, 300, c.crossing);
        EXPECT_EQ(SelectedFlags(page), c.selected) << c.name;
    }
}

TEST(RectSelect, OnlySetsAndRefreshesBounds) {
    const ViewState& view = UnitView();
    COnePage page = RectFixture();
    // Curve 2 lies outside the rectangle; its flag must survive, because RectSelect adds to a
    // selection and does not clear it.
    page.CurveAt(2).Selected = 1;
    // Stale bounds must not decide: the inside curve claims to reach far away.
    page.CurveAt(0).MaxX = 5000;
    RectSelect(view, page, 100, 100, 300, 300, false);
    EXPECT_EQ(SelectedFlags(page), (std::vector<int32_t>{1, 0, 1, 0, 0, 1, 0}));
    // The bounds are recomputed from the points, whose largest X is 250; with the stale 5000 the
    // curve would seem to leave the rectangle.
    EXPECT_EQ(page.CurveAt(0).MaxX, 250);
}

}  // namespace
}  // namespace quorlax
