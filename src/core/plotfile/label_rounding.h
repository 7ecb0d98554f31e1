#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorlax {

// The rounding of glyph points to plot units: nearest integer with halves away from zero, kept
// inside the 32-bit range. A label file draws millions of points, two roundings each, so it
// stays inline and calls no library: after the clamp the value converts exactly, and the
// fraction left after truncating it is exact too.
inline int64_t RoundAway(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    const auto whole = static_cast<int64_t>(v);
    const double fraction = v - static_cast<double>(whole);
    // Without branches: which way a point rounds is as good as random.
    return whole + static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
}

}  // namespace quorlax
