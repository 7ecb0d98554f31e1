/*
 * Cleans a page by dropping points or whole curves, and groups curves by tool. The two Drop
 * functions edit one curve and return whether it should go, so they serve directly as predicates
 * for RemoveCurvesIf.
 */
#include <algorithm>

#include "core/model/page_ops.h"
#include "core/model/page_steps.h"

namespace quorlax {

bool DropDuplicatePoints(CCurve& curve) {
    auto& points = curve.Points;
    if (points.size() <= 1) {
        return true;
    }
    // Only neighbours are compared: A A B A becomes A B A, so a closed outline keeps its closing
    // point. A curve of equal points shrinks to one and is reported for removal.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points.size() <= 1;
}

bool DropCollinearPoints(CCurve& curve) {
    curve.RemoveCollinear();
    return curve.Points.empty();
}

void RemoveDuplicatePoints(COnePage& page) {
    RemoveCurvesIf(page, DropDuplicatePoints);
}

void RemoveCollinearPoints(COnePage& page) {
    RemoveCurvesIf(page, DropCollinearPoints);
}

void SmoothCutCurves(COnePage& page) {
    for (auto& curve : page.Curves) {
        if (IsCutClass(curve->ToolType)) {
            curve->Smooth();
        }
    }
}

void DeleteSelected(COnePage& page) {
    RemoveCurvesIf(page, [](const CCurve& curve) { return curve.Selected != 0; });
}

void DeletePenCurves(COnePage& page) {
    RemoveCurvesIf(page, [](const CCurve& curve) { return IsPenClass(curve.ToolType); });
}

void DeleteCutCurves(COnePage& page) {
    RemoveCurvesIf(page, [](const CCurve& curve) { return IsCutClass(curve.ToolType); });
}

void GroupByTool(COnePage& page, bool pensFirst) {
    // The stable form keeps the working order within each group.
    std::stable_partition(page.Curves.begin(), page.Curves.end(),
                          [pensFirst](const std::unique_ptr<CCurve>& c) {
                              return IsPenClass(c->ToolType) == pensFirst;
                          });
}

}  // namespace quorlax
