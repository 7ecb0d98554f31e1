#include <algorithm>

#include "model/page_ops.h"

namespace quorlax {

namespace {

// Destroys the curves the predicate picks, keeping the order of the rest, in one pass.
template <typename Pred>
void RemoveCurvesIf(COnePage& page, Pred pred) {
    auto& curves = page.Curves;
    curves.erase(std::remove_if(curves.begin(), curves.end(),
                                [&](const std::unique_ptr<CCurve>& c) { return pred(*c); }),
                 curves.end());
}

}  // namespace

void RemoveDuplicatePoints(COnePage& page) {
    RemoveCurvesIf(page, [](CCurve& curve) {
        auto& points = curve.Points;
        if (points.size() <= 1) {
            return true;
        }
        points.erase(std::unique(points.begin(), points.end()), points.end());
        return points.size() <= 1;
    });
}

void RemoveCollinearPoints(COnePage& page) {
    RemoveCurvesIf(page, [](CCurve& curve) {
        curve.RemoveCollinear();
        return curve.Points.empty();
    });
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
    std::stable_partition(page.Curves.begin(), page.Curves.end(),
                          [pensFirst](const std::unique_ptr<CCurve>& c) {
                              return IsPenClass(c->ToolType) == pensFirst;
                          });
}

}  // namespace quorlax
