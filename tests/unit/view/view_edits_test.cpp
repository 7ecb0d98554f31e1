#include "core/view/view_edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "../model/model_builders.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::MakeCurvePtr;
using test::ToolsOf;

class ViewEdits : public test::SettingsTest {};

// A page of four horizontal lines, each told apart by its start's X (1 to 4): a selected full
// cut, a pen, a selected half cut and a full cut.
COnePage MixedPage() {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{1, 0}, {1, 100}}, ToolFullCut, 1));
    page.AppendCurve(MakeCurvePtr({{2, 0}, {2, 100}}, ToolPen, 0));
    page.AppendCurve(MakeCurvePtr({{3, 0}, {3, 100}}, ToolHalfCut, 1));
    page.AppendCurve(MakeCurvePtr({{4, 0}, {4, 100}}, ToolFullCut, 0));
    return page;
}

std::vector<int32_t> Order(const COnePage& page) {
    std::vector<int32_t> xs;
    for (const auto& curve : page.Curves) {
        xs.push_back(curve->Points[0].x);
    }
    return xs;
}

// Re-typing takes the selection only, then groups the page by tool: the pens first after a
// re-type to pen, the cuts first after one to a cut.
TEST_F(ViewEdits, RetypingTheSelectionGroupsByTheNewTool) {
    struct Case {
        const char* name;
        bool (*edit)(COnePage&);
        std::vector<int32_t> order;
        std::vector<int32_t> tools;
    } cases[] = {
        {"to pen", SelectedToPen, {1, 2, 3, 4}, {ToolPen, ToolPen, ToolPen, ToolFullCut}},
        {"to full cut",
         SelectedToFullCut,
         {1, 3, 4, 2},
         {ToolFullCut, ToolFullCut, ToolFullCut, ToolPen}},
        {"to half cut",
         SelectedToHalfCut,
         {1, 3, 4, 2},
         {ToolHalfCut, ToolHalfCut, ToolFullCut, ToolPen}},
    };
    for (const Case& c : cases) {
        COnePage page = MixedPage();
        EXPECT_TRUE(c.edit(page)) << c.name;
        EXPECT_EQ(Order(page), c.order) << c.name;
        EXPECT_EQ(ToolsOf(page), c.tools) << c.name;
    }
}

TEST_F(ViewEdits, AllToPenKeepsTheOrderAndReverseTakesTheSelectionOnly) {
    COnePage page = MixedPage();
    EXPECT_TRUE(AllToPen(page));
    EXPECT_EQ(Order(page), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ToolsOf(page), (std::vector<int32_t>(4, ToolPen)));

    COnePage reversed = MixedPage();
    EXPECT_TRUE(ReverseSelected(reversed));
    const std::vector<int32_t> startY = {100, 0, 100, 0};
    for (size_t i = 0; i < startY.size(); ++i) {
        EXPECT_EQ(reversed.CurveAt(i).Points[0].y, startY[i]) << i;
    }
}

TEST_F(ViewEdits, DeletesTakeTheirShareOfTheCurves) {
    struct Case {
        const char* name;
        bool (*edit)(COnePage&);
        std::vector<int32_t> left;
    } cases[] = {
        {"selected", DeleteSelectedCurves, {2, 4}},
        {"pens", DeleteAllPenCurves, {1, 3, 4}},
        {"cuts", DeleteAllCutCurves, {2}},
    };
    for (const Case& c : cases) {
        COnePage page = MixedPage();
        EXPECT_TRUE(c.edit(page)) << c.name;
        EXPECT_EQ(Order(page), c.left) << c.name;
    }
}

// The one rule that may find nothing to do: the page is then left as it was.
TEST_F(ViewEdits, AligningWithNothingSelectedLeavesThePage) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{0, 0}, {100, 0}}, ToolFullCut));
    page.AppendCurve(MakeCurvePtr({{100, 50}, {0, 50}}, ToolFullCut));
    EXPECT_FALSE(AlignSelected(page));
    EXPECT_EQ(page.CurveAt(0).Points[0], (PlotPoint{0, 0}));
    for (const auto& curve : page.Curves) {
        curve->Selected = 1;
    }
    // The first selected curve turns round and the others follow its new direction.
    EXPECT_TRUE(AlignSelected(page));
    EXPECT_EQ(page.CurveAt(0).Points[0], (PlotPoint{100, 0}));
    EXPECT_EQ(page.CurveAt(1).Points[0], (PlotPoint{100, 50}));
}

// Selected cuts split where they turn by more than sixty degrees: a right angle splits, a turn
// of 45 degrees does not, nor does an unselected curve.
TEST_F(ViewEdits, SplittingCutsAtTurnsAboveSixtyDegrees) {
    COnePage page;
    page.AppendCurve(MakeCurvePtr({{0, 0}, {10000, 0}, {10000, 10000}}, ToolFullCut, 1));
    page.AppendCurve(MakeCurvePtr({{0, 20000}, {10000, 20000}, {20000, 30000}}, ToolFullCut, 1));
    page.AppendCurve(MakeCurvePtr({{0, 40000}, {10000, 40000}, {10000, 50000}}, ToolFullCut, 0));
    EXPECT_TRUE(SplitCurvesAtCorners(page));
    EXPECT_EQ(page.GetCount(), size_t{4});
    EXPECT_EQ(page.CurveAt(0).Points, (PointList{{0, 0}, {10000, 0}}));
    EXPECT_EQ(page.CurveAt(1).Points, (PointList{{10000, 0}, {10000, 10000}}));
}

}  // namespace
}  // namespace quorlax
