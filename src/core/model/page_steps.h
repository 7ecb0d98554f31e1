#pragma once

#include <algorithm>

#include "model/page.h"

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
// The page bounds from the curves' bounds as they stand (ComputeBounds without refreshing the
// curves). Requires at least one curve.
void SetBoundsFromCurves(COnePage& page);

}  // namespace quorlax
