/*
 * Measures and builds polygons in millimetres for the shape tests. A ring does not repeat its
 * first point: the closing edge from last to first is implied, and the loops over rings wrap round
 * to include it. Several rings together describe one area by the even-odd rule, so a ring inside
 * another is a hole whatever its direction.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/printcut/shape_engine.h"

namespace quorlax::testgeo {

// Projects p onto the line and clamps t to the segment, so a point past an end is measured to that
// end: from (5,3) to the segment (0,0)-(4,0), t is 1.25, becomes 1, and the distance is about
// 3.16. A segment of no length uses a, which avoids dividing by zero.
inline double SegmentDistance(const PointMm& p, const PointMm& a, const PointMm& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from a point to the nearest edge of any ring.
inline double DistanceToRings(const PointMm& p, const std::vector<RingMm>& rings) {
    // Stays infinite when there is no edge to measure.
    double best = std::numeric_limits<double>::infinity();
    for (const RingMm& r : rings) {
        for (size_t i = 0; i < r.size(); ++i) {
            best = std::min(best, SegmentDistance(p, r[i], r[(i + 1) % r.size()]));
        }
    }
    return best;
}

// Whether a point lies in the area the rings enclose, even-odd.
inline bool InsideEvenOdd(const PointMm& p, const std::vector<RingMm>& rings) {
    bool inside = false;
    for (const RingMm& r : rings) {
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            // Counts an edge only if exactly one end is above p, so a shared vertex is not counted
            // twice. Horizontal edges drop out too, which keeps the divisor from being zero.
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Points along a polyline every step millimetres, its vertices included.
inline std::vector<PointMm> Sample(const std::vector<PointMm>& line, bool closed, double step) {
    std::vector<PointMm> out;
    const size_t n = line.size();
    // An open line must have at least one point.
    const size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        const PointMm& a = line[i];
        const PointMm& b = line[(i + 1) % n];
        // Rounds down, so gaps can exceed step: an edge of 2.5 with step 1 gets two parts of 1.25.
        // A shorter edge still gives its start point.
        const int parts = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int k = 0; k < parts; ++k) {
            const double t = static_cast<double>(k) / parts;
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    // Each edge leaves its end to the next one, so only an open line still lacks its last vertex.
    if (!closed) {
        out.push_back(line.back());
    }
    return out;
}

// Signed: counter-clockwise rings are positive, with Y upwards. Rect(0, 0, 2, 3) gives 6, and the
// same points reversed give -6.
inline double Area(const RingMm& r) {
    double area = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        area += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
    }
    return area / 2;
}

inline RingMm Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline RingMm Circle(double cx, double cy, double r, int n) {
    RingMm out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

// A "D": a straight back and a round belly, with a D-shaped counter inside (the hole).
inline std::vector<RingMm> LetterD(double x, double y) {
    // The belly is a half circle of radius h / 2 around (x0 + w, y0 + h / 2), drawn from bottom to
    // top.
    auto d = [](double x0, double y0, double h, double w) {
        RingMm r{{x0, y0}};
        for (int i = 0; i <= 48; ++i) {
            const double a = -std::numbers::pi / 2 + std::numbers::pi * i / 48;
            r.push_back({x0 + w + h / 2 * std::cos(a), y0 + h / 2 + h / 2 * std::sin(a)});
        }
        r.push_back({x0, y0 + h});
        return r;
    };
    // The outer D is 20 wide and 30 high, the counter 14 by 22. That leaves walls of 4 at the
    // back, top and bottom, and 2 at the belly's furthest point.
    return {d(x, y, 30, 5), d(x + 4, y + 4, 22, 3)};
}

}  // namespace quorlax::testgeo
