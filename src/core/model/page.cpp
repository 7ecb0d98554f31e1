/*
 * Keeps a page's owned curve list and the extents derived from it. Curves are held by unique_ptr,
 * so a reference from the append or insert methods survives growth and shifts of the list, until
 * that curve is destroyed. ComputeToolExtents reads the curves' stored bounds, so after points
 * change ComputeBounds has to run first.
 */
#include "core/model/page.h"

#include "core/model/page_steps.h"

#include <algorithm>

namespace quorlax {

void COnePage::CopyFrom(const COnePage& other) {
    Name = other.Name;
    MaxX = other.MaxX;
    MinX = other.MinX;
    MaxY = other.MaxY;
    MinY = other.MinY;
    Curves.reserve(Curves.size() + other.Curves.size());
    for (const auto& curve : other.Curves) {
        auto copy = std::make_unique<CCurve>();
        copy->CopyFrom(*curve);
        Curves.push_back(std::move(copy));
    }
}

CCurve& COnePage::AppendCurve(std::unique_ptr<CCurve> curve) {
    Curves.push_back(std::move(curve));
    return *Curves.back();
}

CCurve& COnePage::AppendNewCurve() {
    return AppendCurve(std::make_unique<CCurve>());
}

CCurve& COnePage::InsertCurve(size_t index, std::unique_ptr<CCurve> curve) {
    // An index equal to the count appends; a larger one is undefined behaviour, as nothing checks
    // it here.
    auto it = Curves.insert(Curves.begin() + static_cast<std::ptrdiff_t>(index), std::move(curve));
    return **it;
}

void COnePage::RemoveCurve(size_t index) {
    Curves.erase(Curves.begin() + static_cast<std::ptrdiff_t>(index));
}

std::unique_ptr<CCurve> COnePage::TakeCurve(size_t index) {
    std::unique_ptr<CCurve> curve = std::move(Curves[index]);
    Curves.erase(Curves.begin() + static_cast<std::ptrdiff_t>(index));
    return curve;
}

void COnePage::ComputeBounds() {
    PageExtents extents;
    for (auto& curve : Curves) {
        curve->ComputeBounds();
        extents.Add(*curve);
    }
    extents.StoreBounds(*this);
}

void COnePage::ComputeToolExtents() {
    if (Curves.empty()) {
        return;
    }
    // Starting from zero keeps these extents from going below 0: a class without curves, or with
    // only negative maxima, gives 0.
    PenMaxX = PenMaxY = CutMaxX = CutMaxY = 0;
    for (const auto& curve : Curves) {
        if (IsPenClass(curve->ToolType)) {
            PenMaxX = std::max(PenMaxX, curve->MaxX);
            PenMaxY = std::max(PenMaxY, curve->MaxY);
        } else {
            CutMaxX = std::max(CutMaxX, curve->MaxX);
            CutMaxY = std::max(CutMaxY, curve->MaxY);
        }
    }
}

}  // namespace quorlax
