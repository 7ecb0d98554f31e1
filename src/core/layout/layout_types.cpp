/*
 * Supplies the geometry the layouts share: moving a point by a placement, with exact quarter
 * turns, and building a convex hull.
 */
#include "core/layout/layout_types.h"

#include <algorithm>
#include <cmath>

namespace quorlax {

namespace {

// Exact values for the quarter turns, so that a part turned by 90 degrees keeps its grid.
void CosSin(double degrees, double& c, double& s) {
    double turns = degrees / 90.0;
    if (turns == std::round(turns)) {
        // Adding 4 brings negative turns into 0 .. 3: -90 degrees gives -1, then 3, so the cosine
        // is 0 and the sine -1.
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

LayoutRing ConvexHull(std::vector<LayoutPoint> pts) {
    std::sort(pts.begin(), pts.end(), [](const LayoutPoint& a, const LayoutPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) {
        return pts;
    }
    auto cross = [](const LayoutPoint& o, const LayoutPoint& a, const LayoutPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Andrew's monotone chain: the lower hull left to right, then the upper one back.
    LayoutRing hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // A cross product of 0 means a collinear middle point, dropped just like a right turn.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) {
            --k;
        }
        hull[k++] = pts[i];
    }
    // Starts at the last point but one; t stops the pops from eating into the finished lower hull.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) {
            --k;
        }
        hull[k++] = pts[i];
    }
    // The upper chain ends on the first point again, and that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

}  // namespace quorlax
