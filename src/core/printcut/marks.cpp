/*
 * Turns the curves picked in a drawing into one centre per registration mark, in a fixed reading
 * order. MarkCentres joins curves whose bounds lie close together, hands each group to CentreOf,
 * and sorts the resulting centres into rows. Bounds and closure are compared in whole plot units;
 * centres leave CentreOf in millimetres, so the row sorting works in millimetres.
 */
#include "core/printcut/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace quorlax {

namespace {

constexpr double kMmPerUnit = 0.025;
// Bounds closer than this (plot units, 1 mm) belong to one mark.
constexpr int64_t kTouch = 40;
// The closure rule of closed curves: first and last point within 12 units.
constexpr int64_t kClosure = 12;
constexpr double kRowMm = 10.0;
constexpr double kMinCrossing = 0.3490658503988659;  // 20 degrees

struct Bounds {
    int64_t minX, minY, maxX, maxY;
};

// Starts from reversed extremes so that the first point sets all four. A curve without points
// would keep them, so MarkCentres filters those out beforehand.
Bounds BoundsOf(const CCurve& c) {
    Bounds b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const PlotPoint& p : c.Points) {
        b.minX = std::min<int64_t>(b.minX, p.x);
        b.minY = std::min<int64_t>(b.minY, p.y);
        b.maxX = std::max<int64_t>(b.maxX, p.x);
        b.maxY = std::max<int64_t>(b.maxY, p.y);
    }
    return b;
}

// The tolerance holds per axis and equality counts: a maxX of 100 touches a minX of 140, not 141.
// Boxes are compared rather than outlines, so a small circle inside a square joins it although
// their lines never meet.
bool Touch(const Bounds& a, const Bounds& b) {
    return a.minX <= b.maxX + kTouch && b.minX <= a.maxX + kTouch && a.minY <= b.maxY + kTouch &&
           b.minY <= a.maxY + kTouch;
}

// Subtracts in 64 bits so that far-apart coordinates cannot overflow. The gap is tested per axis,
// so one of 12 by 12 units still counts as closed.
bool Closed(const CCurve& c) {
    if (c.Points.size() < 3)
        return false;
    const PlotPoint& a = c.Points.front();
    const PlotPoint& b = c.Points.back();
    return std::llabs(int64_t{a.x} - b.x) <= kClosure && std::llabs(int64_t{a.y} - b.y) <= kClosure;
}

// Signed area (shoelace) and area centre of a closed polyline, in plot units.
double AreaCentre(const CCurve& c, double& cx, double& cy) {
    double area = 0.0, sx = 0.0, sy = 0.0;
    const size_t n = c.Points.size();
    // Working relative to the first point keeps the products small, which limits rounding error
    // for a mark far from the origin.
    const double ox = c.Points[0].x, oy = c.Points[0].y;
    for (size_t i = 0; i < n; ++i) {
        const PlotPoint& p = c.Points[i];
        const PlotPoint& q = c.Points[(i + 1) % n];
        const double x0 = p.x - ox, y0 = p.y - oy, x1 = q.x - ox, y1 = q.y - oy;
        const double cross = x0 * y1 - x1 * y0;
        area += cross;
        sx += (x0 + x1) * cross;
        sy += (y0 + y1) * cross;
    }
    // Here area is still twice the signed area, hence the divisor 3 below instead of 6. A square
    // of side 10 from the origin gives area 200 and sx 3000, so cx is 3000 / 600 = 5 and the
    // result is 100. The sign cancels in the centre and is dropped from the result, so the drawing
    // direction does not matter. With no area, cx and cy stay untouched.
    if (area == 0.0)
        return 0.0;
    cx = ox + sx / (3.0 * area);
    cy = oy + sy / (3.0 * area);
    return std::fabs(area) / 2.0;
}

double LengthOf(const CCurve& c) {
    double length = 0.0;
    for (size_t i = 1; i < c.Points.size(); ++i)
        length += Distance(c.Points[i - 1], c.Points[i]);
    return length;
}

// Where the lines through the end points of two curves cross; false when they are nearly
// parallel.
bool Crossing(const CCurve& a, const CCurve& b, double& x, double& y) {
    const double ax = a.Points.front().x, ay = a.Points.front().y;
    const double adx = a.Points.back().x - ax, ady = a.Points.back().y - ay;
    const double bx = b.Points.front().x, by = b.Points.front().y;
    const double bdx = b.Points.back().x - bx, bdy = b.Points.back().y - by;
    const double cross = adx * bdy - ady * bdx;
    // cross equals la * lb * sin(angle), so the angle is tested without dividing. Zero lengths are
    // caught first, as with a curve that ends where it began.
    const double la = std::hypot(adx, ady), lb = std::hypot(bdx, bdy);
    if (la == 0.0 || lb == 0.0 || std::fabs(cross) < std::sin(kMinCrossing) * la * lb)
        return false;
    // Strokes (0, 0)-(10, 10) and (0, 10)-(10, 0) give cross -200 and t 0.5, so they meet at (5,
    // 5). t is not limited to 0..1: the crossing may lie beyond the strokes.
    const double t = ((bx - ax) * bdy - (by - ay) * bdx) / cross;
    x = ax + t * adx;
    y = ay + t * ady;
    return true;
}

MarkPoint CentreOf(const std::vector<const CCurve*>& group, const Bounds& bounds) {
    double bestArea = 0.0, cx = 0.0, cy = 0.0;
    for (const CCurve* c : group) {
        double x = 0.0, y = 0.0;
        if (Closed(*c)) {
            const double area = AreaCentre(*c, x, y);
            // Strictly greater, so the first of equal areas wins and a closed curve without area
            // leaves the choice to the crossing below.
            if (area > bestArea) {
                bestArea = area;
                cx = x;
                cy = y;
            }
        }
    }
    if (bestArea > 0.0)
        return {cx * kMmPerUnit, cy * kMmPerUnit};
    std::vector<const CCurve*> longest;
    for (const CCurve* c : group) {
        if (c->Points.size() >= 2)
            longest.push_back(c);
    }
    // Longest first, so that short extra strokes do not take the place of a cross's two arms.
    std::sort(longest.begin(), longest.end(),
              [](const CCurve* a, const CCurve* b) { return LengthOf(*a) > LengthOf(*b); });
    if (longest.size() >= 2 && Crossing(*longest[0], *longest[1], cx, cy)) {
        return {cx * kMmPerUnit, cy * kMmPerUnit};
    }
    return {(bounds.minX + bounds.maxX) / 2.0 * kMmPerUnit,
            (bounds.minY + bounds.maxY) / 2.0 * kMmPerUnit};
}

}  // namespace

std::vector<MarkPoint> MarkCentres(const std::vector<const CCurve*>& curves) {
    std::vector<const CCurve*> drawn;
    std::vector<Bounds> bounds;
    for (const CCurve* c : curves) {
        if (c != nullptr && !c->Points.empty()) {
            drawn.push_back(c);
            bounds.push_back(BoundsOf(*c));
        }
    }
    // Groups of touching bounds, by union-find; a handful of marks, so pairs are fine.
    std::vector<size_t> parent(drawn.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    auto root = [&](size_t i) {
        // Halves the path while climbing: i is pointed at its grandparent, which shortens later
        // lookups without changing the root.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Touching carries over: when A touches B and B touches C, all three share a root even if A
    // and C lie apart.
    for (size_t i = 0; i < drawn.size(); ++i) {
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            if (Touch(bounds[i], bounds[j]))
                parent[root(i)] = root(j);
        }
    }
    std::vector<MarkPoint> marks;
    // Exactly one member of a group is its own root, so each group yields one mark.
    for (size_t r = 0; r < drawn.size(); ++r) {
        if (root(r) != r)
            continue;
        std::vector<const CCurve*> group;
        Bounds all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (root(i) != r)
                continue;
            group.push_back(drawn[i]);
            all = {std::min(all.minX, bounds[i].minX), std::min(all.minY, bounds[i].minY),
                   std::max(all.maxX, bounds[i].maxX), std::max(all.maxY, bounds[i].maxY)};
        }
        marks.push_back(CentreOf(group, all));
    }
    // Rows: from the lowest mark up, a row takes the marks within kRowMm above its first one.
    std::sort(marks.begin(), marks.end(),
              [](const MarkPoint& a, const MarkPoint& b) { return a.y < b.y; });
    // Rows need a second sort because "within 10 mm" is not transitive, and std::sort requires a
    // strict weak ordering. A row is measured from its first mark, not from the previous one: Y
    // values 0, 8 and 15 give the rows {0, 8} and {15}.
    for (size_t first = 0; first < marks.size();) {
        size_t end = first + 1;
        while (end < marks.size() && marks[end].y - marks[first].y <= kRowMm)
            ++end;
        std::sort(marks.begin() + static_cast<std::ptrdiff_t>(first),
                  marks.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const MarkPoint& a, const MarkPoint& b) { return a.x < b.x; });
        first = end;
    }
    return marks;
}

}  // namespace quorlax
