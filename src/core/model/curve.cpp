#include "core/model/curve.h"

#include "core/model/cell_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorlax {

int32_t RoundHalfUp(double v) {
    if (std::isnan(v) || v > 5e75 || v < -5e75) {
        return 1;
    }
    double r;
    if (v >= 0) {
        r = std::trunc(v + 0.5);
    } else {
        double shifted = v - 0.5;
        r = std::trunc(shifted);
        if (shifted == r) {
            r += 1;
        }
    }
    if (r >= 2147483647.0) {
        return INT32_MAX;
    }
    if (r <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(r);
}

double Distance(const PlotPoint& a, const PlotPoint& b) {
    double dx = static_cast<double>(static_cast<int64_t>(b.x) - a.x);
    double dy = static_cast<double>(static_cast<int64_t>(b.y) - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

double Heading(const PlotPoint& from, const PlotPoint& to) {
    return std::atan2(static_cast<double>(static_cast<int64_t>(to.y) - from.y),
                      static_cast<double>(static_cast<int64_t>(to.x) - from.x));
}

void* CCurve::operator new(size_t size) {
    return AllocateCell(size);
}

void CCurve::operator delete(void* p, size_t size) {
    FreeCell(p, size);
}

void CCurve::CopyFrom(const CCurve& other) {
    Selected = other.Selected;
    ToolType = other.ToolType;
    MinX = other.MinX;
    MaxX = other.MaxX;
    MinY = other.MinY;
    MaxY = other.MaxY;
    Points = other.Points;
}

void CCurve::ComputeBounds() {
    if (Points.empty()) {
        return;
    }
    int32_t minX = Points[0].x, maxX = Points[0].x, minY = Points[0].y, maxY = Points[0].y;
    for (const PlotPoint& p : Points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    MinX = minX;
    MaxX = maxX;
    MinY = minY;
    MaxY = maxY;
}

void CCurve::MoveBy(int32_t dx, int32_t dy) {
    for (PlotPoint& p : Points) {
        p.x = WrapAdd(p.x, dx);
        p.y = WrapAdd(p.y, dy);
    }
    MinX = WrapAdd(MinX, dx);
    MaxX = WrapAdd(MaxX, dx);
    MinY = WrapAdd(MinY, dy);
    MaxY = WrapAdd(MaxY, dy);
}

void CCurve::Reverse() {
    std::reverse(Points.begin(), Points.end());
}

int32_t CCurve::ComputeDirection() {
    if (Points.empty()) {
        Direction = DirNone;
        return Direction;
    }
    const PlotPoint& f = Points.front();
    const PlotPoint& l = Points.back();
    int64_t dx = static_cast<int64_t>(f.x) - l.x;
    int64_t dy = static_cast<int64_t>(f.y) - l.y;
    if (dx == 0 && dy == 0) {
        Direction = DirNone;
    } else if (std::llabs(dx) >= std::llabs(dy)) {
        Direction = dx > 0 ? DirNegX : DirPosX;
    } else {
        Direction = dy > 0 ? DirNegY : DirPosY;
    }
    return Direction;
}

void CCurve::RemoveDuplicatesAndMeasure() {
    Length = 0.0;
    if (Points.size() < 2) {
        return;
    }
    // Equal neighbours are identical, so keeping the first of a run instead of the last gives
    // the same points; the lengths are then summed in the same order.
    Points.erase(std::unique(Points.begin(), Points.end()), Points.end());
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        Length += Distance(Points[i], Points[i + 1]);
    }
}

namespace {

// One smoothing sweep in a single pass: the points before the read position are final, the
// merged point is not looked at again in the same sweep. Returns whether anything merged.
bool SmoothSweep(PointList& points, double threshold) {
    size_t n = points.size();
    if (n < 3) {
        return false;
    }
    bool merged = false;
    size_t out = 1;
    size_t r = 1;
    // The current list is points[0..out) followed by points[r..n), and its index j is out;
    // j below the count minus one means r + 1 < n.
    while (r + 1 < n) {
        const PlotPoint a = points[r];
        const PlotPoint b = points[r + 1];
        if (Distance(a, b) < threshold) {
            points[out].x = static_cast<int32_t>((static_cast<int64_t>(a.x) + b.x) / 2);
            points[out].y = static_cast<int32_t>((static_cast<int64_t>(a.y) + b.y) / 2);
            r += 2;
            merged = true;
        } else {
            points[out] = a;
            r += 1;
        }
        ++out;
    }
    while (r < n) {
        points[out++] = points[r++];
    }
    points.resize(out);
    return merged;
}

}  // namespace

namespace {

// Whether the headings of the steps a and b are certainly different without computing them:
// two short steps that are not parallel differ in angle by at least 1/(|a| |b|) (their cross
// product is a whole number), far more than the rounding of atan2. Parallel or long steps are
// left to atan2, whose exact values decide.
bool HeadingsDiffer(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    constexpr int64_t kShort = int64_t{1} << 20;
    const bool small = ax < kShort && ax > -kShort && ay < kShort && ay > -kShort && bx < kShort &&
                       bx > -kShort && by < kShort && by > -kShort;
    return small && ax * by != ay * bx;
}

}  // namespace

void CCurve::RemoveCollinear() {
    size_t n = Points.size();
    if (n <= 2) {
        return;
    }
    // Removing a middle point makes its right neighbour the next middle point with the same
    // left neighbour, so one pass with a write position reproduces the point-by-point removal:
    // the point before the current one is always the last point kept.
    size_t out = 1;
    for (size_t k = 1; k + 1 < n; ++k) {
        const PlotPoint l = Points[out - 1];
        const PlotPoint m = Points[k];
        const PlotPoint r = Points[k + 1];
        const int64_t inX = int64_t{m.x} - l.x, inY = int64_t{m.y} - l.y;
        const int64_t outX = int64_t{r.x} - m.x, outY = int64_t{r.y} - m.y;
        if (HeadingsDiffer(inX, inY, outX, outY) || Heading(m, r) != Heading(l, m)) {
            Points[out++] = m;
        }
    }
    Points[out++] = Points[n - 1];
    Points.resize(out);
}

void CCurve::Smooth() {
    static constexpr double kThresholds[] = {4, 8, 12, 20, 26, 32};
    for (double threshold : kThresholds) {
        // A sweep that merges nothing leaves the points as they are, and so would every
        // repetition after it.
        for (size_t sweep = 0; sweep < Points.size(); ++sweep) {
            if (!SmoothSweep(Points, threshold)) {
                break;
            }
        }
    }
}

void CCurve::Shear(double theta, int32_t pageMaxX) {
    double t = std::tan(theta);
    if (theta >= 0) {
        for (PlotPoint& p : Points) {
            p.y = WrapAdd(p.y, RoundHalfUp(t * static_cast<double>(p.x)));
        }
    } else {
        double at = std::fabs(t);
        for (PlotPoint& p : Points) {
            double span = static_cast<double>(static_cast<int64_t>(pageMaxX) - p.x);
            p.y = WrapAdd(p.y, RoundHalfUp(at * span));
        }
    }
}

bool CCurve::IsInside(int32_t x, int32_t y) const {
    if (Points.size() < 2) {
        return false;
    }
    int w = 0;
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        const PlotPoint& p1 = Points[i];
        const PlotPoint& p2 = Points[i + 1];
        double c = (static_cast<double>(static_cast<int64_t>(p2.x) - p1.x) * 0.025) *
                       static_cast<double>(static_cast<int64_t>(y) - p1.y) -
                   (static_cast<double>(static_cast<int64_t>(x) - p1.x) * 0.025) *
                       static_cast<double>(static_cast<int64_t>(p2.y) - p1.y);
        if (p1.y <= y && p2.y > y && c > 0) {
            ++w;
        } else if (p1.y > y && p2.y <= y && c < 0) {
            --w;
        }
    }
    return w != 0;
}

}  // namespace quorlax
