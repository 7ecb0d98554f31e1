#pragma once

#include <algorithm>

#include "core/model/page.h"

namespace quorlax {

// Pieces of the page operations that the two sequences run curve by curve, so that each curve
// is cleaned while its points are still in the cache.

// Destroys the curves the predicate picks, keeping the order of the rest, in one pass.
template <typename Pred>
void RemoveCurvesIf(COnePage& page, Pred pred) {
    auto& curves = page.Curves;
    curves.erase(std::remove_if(curves.begin(), curves.end(),
                                [&](const std::unique_ptr<CCurve>& c) { return pred(*c); }),
                 curves.end());
}

// The duplicate-point step for one curve; true when the curve is to be removed.
bool DropDuplicatePoints(CCurve& curve);
// The collinear-point step for one curve; true when the curve is to be removed.
bool DropCollinearPoints(CCurve& curve);
// The shear angle of a Verticality setting, in radians.
double PerpendicularityAngle(int verticality);
// The page bounds and tool extents gathered curve by curve in list order, with the results of
// ComputeBounds (after the curves' own) and ComputeToolExtents.
class PageExtents {
  public:
    void Add(const CCurve& c) {
        if (count_++ == 0) {
            minX_ = c.MinX;
            maxX_ = c.MaxX;
            minY_ = c.MinY;
            maxY_ = c.MaxY;
        }
        minX_ = std::min(minX_, c.MinX);
        maxX_ = std::max(maxX_, c.MaxX);
        minY_ = std::min(minY_, c.MinY);
        maxY_ = std::max(maxY_, c.MaxY);
        if (IsPenClass(c.ToolType)) {
            penMaxX_ = std::max(penMaxX_, c.MaxX);
            penMaxY_ = std::max(penMaxY_, c.MaxY);
        } else {
            cutMaxX_ = std::max(cutMaxX_, c.MaxX);
            cutMaxY_ = std::max(cutMaxY_, c.MaxY);
        }
    }
    // Both leave the page alone when no curve was added.
    void StoreBounds(COnePage& page) const {
        if (count_ > 0) {
            page.MinX = minX_;
            page.MaxX = maxX_;
            page.MinY = minY_;
            page.MaxY = maxY_;
        }
    }
    void StoreExtents(COnePage& page) const {
        if (count_ > 0) {
            page.PenMaxX = penMaxX_;
            page.PenMaxY = penMaxY_;
            page.CutMaxX = cutMaxX_;
            page.CutMaxY = cutMaxY_;
        }
    }

  private:
    size_t count_ = 0;
    int32_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    int32_t penMaxX_ = 0, penMaxY_ = 0, cutMaxX_ = 0, cutMaxY_ = 0;
};

}  // namespace quorlax
