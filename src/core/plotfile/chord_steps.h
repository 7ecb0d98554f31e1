#pragma once

#include <algorithm>
#include <cmath>

namespace quorlax {

// Curves become chords that stay within half a plot unit (0.0125 mm) of the true curve: a point
// is rounded to whole plot units anyway, so a closer chord could not be told apart in the page,
// and a coarser one could. An arc of radius R plot units therefore gets
// ceil(|sweep| / (2 * acos(1 - 0.5 / R))) equal steps: a full circle of 10 mm diameter 45 steps,
// of 2 m 629, of 1 mm 15. The HP-GL/2 reader and the importers of other drawing formats share
// the rule.
inline constexpr double kChordTolerance = 0.5;
// No single arc or curve gets more steps than this, whatever its size.
inline constexpr int kMaxCurveSteps = 1 << 17;

// The number of equal steps for an arc of the given radius (plot units) and sweep (radians).
inline int ArcStepCount(double radiusPlot, double sweep) {
    const double r = std::fabs(radiusPlot);
    if (!(r > kChordTolerance)) {
        return 1;
    }
    const double step = 2.0 * std::acos(1.0 - kChordTolerance / r);
    const double n = std::ceil(std::fabs(sweep) / step);
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCurveSteps)));
}

}  // namespace quorlax
