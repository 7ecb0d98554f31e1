#include "core/layout/layout_types.h"

#include <cmath>

namespace quorlax {

namespace {

// Exact values for the quarter turns, so that a part turned by 90 degrees keeps its grid.
void CosSin(double degrees, double& c, double& s) {
    double turns = degrees / 90.0;
    if (turns == std::round(turns)) {
        const long q = ((static_cast<long>(std::round(turns)) % 4) + 4) % 4;
        static constexpr double kCos[4] = {1.0, 0.0, -1.0, 0.0};
        static constexpr double kSin[4] = {0.0, 1.0, 0.0, -1.0};
        c = kCos[q];
        s = kSin[q];
        return;
    }
    const double r = degrees * std::acos(-1.0) / 180.0;
    c = std::cos(r);
    s = std::sin(r);
}

}  // namespace

LayoutPoint PlacePoint(const Placement& placement, const LayoutPoint& p) {
    double c = 1.0;
    double s = 0.0;
    CosSin(placement.rotation, c, s);
    return {c * p.x - s * p.y + placement.offset.x, s * p.x + c * p.y + placement.offset.y};
}

}  // namespace quorlax
