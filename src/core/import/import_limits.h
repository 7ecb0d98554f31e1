#pragma once

#include <cstddef>

namespace quorlax {

// Bounds on what one drawing may ask for, beyond the plot file's byte limit: entities and
// elements drawn (blocks and `use` repeat them, so a small file could otherwise ask for
// billions), and the depth of blocks inside blocks and of `use` inside `use`.
inline constexpr size_t kMaxDrawnEntities = 2000000;
inline constexpr int kMaxNesting = 32;
// Splines of a higher degree are refused; the points evaluated on all of a drawing's splines
// (blocks repeat them) may cost at most kMaxSplineWork, a point on a spline of degree p costing
// (p + 1) (p + 2) / 2: some 40 million points of cubic splines.
inline constexpr int kMaxSplineDegree = 25;
inline constexpr double kMaxSplineWork = 4.0e8;

}  // namespace quorlax
