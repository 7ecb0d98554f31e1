/*
 * Applies the view's editing commands to a page in place, mostly by handing it on to the page
 * operations, and returns whether the edit stands. Aligning is the one command that can report
 * false; the others return true even when no curve is selected or matches.
 */
#include "core/view/view_edits.h"

#include "core/model/page_ops.h"

namespace quorlax {

namespace {

bool RetypeSelected(COnePage& page, int32_t tool) {
    for (auto& curve : page.Curves) {
        if (curve->Selected) {
            curve->ToolType = tool;
        }
    }
    // Grouping comes after every type is set, as it sorts by the new types; the flag puts pens
    // first.
    GroupByTool(page, tool == ToolPen);
    return true;
}

}  // namespace

bool AlignSelected(COnePage& page) {
    return AlignDirections(page);
}

bool ReverseSelected(COnePage& page) {
    for (auto& curve : page.Curves) {
        if (curve->Selected) {
            curve->Reverse();
        }
    }
    return true;
}

bool SelectedToPen(COnePage& page) {
    return RetypeSelected(page, ToolPen);
}

bool SelectedToFullCut(COnePage& page) {
    return RetypeSelected(page, ToolFullCut);
}

bool SelectedToHalfCut(COnePage& page) {
    return RetypeSelected(page, ToolHalfCut);
}

bool DeleteSelectedCurves(COnePage& page) {
    DeleteSelected(page);
    return true;
}

bool DeleteAllPenCurves(COnePage& page) {
    DeletePenCurves(page);
    return true;
}

bool DeleteAllCutCurves(COnePage& page) {
    DeleteCutCurves(page);
    return true;
}

// With one type throughout, no regrouping is needed.
bool AllToPen(COnePage& page) {
    for (auto& curve : page.Curves) {
        curve->ToolType = ToolPen;
    }
    return true;
}

bool SmoothCurves(COnePage& page) {
    SmoothCutCurves(page);
    return true;
}

bool SplitCurvesAtCorners(COnePage& page) {
    SplitAtCorners(page, kSplitCornerTurn);
    return true;
}

}  // namespace quorlax
