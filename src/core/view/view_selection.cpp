/*
 * Picks curves in the view by click or by rectangle and marks them through their Selected flag.
 * For a click, each curve segment is mapped to the screen, widened into a quadrilateral and
 * checked against the pixel by an odd-even scan-line test. For a rectangle, curves wholly inside
 * are judged in pixels, while crossings are judged in plot units after the rectangle has been
 * mapped back. RectSelect adds to the selection and ClickSelect toggles one curve, so a fresh
 * selection needs ClearSelection first.
 */
#include "core/view/view_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorlax {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr int kHitWidening = 4;
constexpr double kShortestCrossingSegment = 5.0;

// Strictly between, whatever the order of a and b. An empty span (a == b) holds nothing, so a
// rectangle edge of zero length is never crossed.
bool Between(double v, double a, double b) {
    if (a == b) {
        return false;
    }
    return a < b ? (a < v && v < b) : (b < v && v < a);
}

int TruncToPixel(double v) {
    return ClampPixel(std::trunc(v));
}

bool InsideRect(ScreenPoint p, int left, int top, int right, int bottom) {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

}  // namespace

bool SegmentsIntersect(PointD a1, PointD a2, PointD b1, PointD b2) {
    const bool aVertical = std::fabs(a1.x - a2.x) < kEpsilon;
    const bool bVertical = std::fabs(b1.x - b2.x) < kEpsilon;
    if (aVertical) {
        if (bVertical) {
            return false;
        }
        const double mB = (b2.y - b1.y) / (b2.x - b1.x);
        return Between(a1.x, b1.x, b2.x) && Between(mB * (a1.x - b1.x) + b1.y, a1.y, a2.y);
    }
    const double mA = (a2.y - a1.y) / (a2.x - a1.x);
    if (bVertical) {
        return Between(b1.x, a1.x, a2.x) && Between(mA * (b1.x - a2.x) + a2.y, b1.y, b2.y);
    }
    const double mB = (b2.y - b1.y) / (b2.x - b1.x);
    if (std::fabs(mA - mB) < kEpsilon) {
        return false;
    }
    // Equating mA * (x - a1.x) + a1.y with mB * (x - b1.x) + b1.y gives this x. As neither line is
    // vertical, x inside both spans is enough and y needs no check. For (0,0)-(4,4) and
    // (0,4)-(4,0) the slopes are 1 and -1, so x = 4 / 2 = 2.
    const double x = (b1.y - a1.y - (mB * b1.x - mA * a1.x)) / (mA - mB);
    return Between(x, a1.x, a2.x) && Between(x, b1.x, b2.x);
}

std::array<ScreenPoint, 4> HitQuad(ScreenPoint s0, ScreenPoint s1) {
    // For equal points atan2(0, 0) gives 0, so the result is an upright square around the point
    // rather than an error.
    const double a = std::atan2(static_cast<double>(s1.y) - s0.y, static_cast<double>(s1.x) - s0.x);
    const double c = kHitWidening * std::cos(a);
    const double s = kHitWidening * std::sin(a);
    // (c, s) runs along the segment and (-s, c) across it. The corners go round the outline, since
    // the scan-line test joins neighbours. For (10,10)-(20,10), c = 4 and s = 0 give (6,14),
    // (6,6), (24,6), (24,14).
    return {ScreenPoint{TruncToPixel(s0.x - c - s), TruncToPixel(s0.y - s + c)},
            ScreenPoint{TruncToPixel(s0.x - c + s), TruncToPixel(s0.y - s - c)},
            ScreenPoint{TruncToPixel(s1.x + c + s), TruncToPixel(s1.y + s - c)},
            ScreenPoint{TruncToPixel(s1.x + c - s), TruncToPixel(s1.y + s + c)}};
}

size_t ScanLineCrossings(const ScreenPoint* poly, size_t count, int64_t y, int64_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        ScreenPoint p = poly[i];
        ScreenPoint q = poly[(i + 1) % count];
        if (p.y == q.y) {
            continue;
        }
        if (p.y > q.y) {
            std::swap(p, q);
        }
        // With the upper end in and the lower end out, a corner where the outline passes through
        // the scan line counts once, while a peak or dip counts twice or not at all, so the parity
        // stays right.
        if (y < p.y || y >= q.y) {
            continue;
        }
        // Ceiling of p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y), without rounding.
        const int64_t h = static_cast<int64_t>(q.y) - p.y;
        const int64_t num =
            static_cast<int64_t>(p.x) * h + (y - p.y) * (static_cast<int64_t>(q.x) - p.x);
        // Division truncates toward zero, which is already the ceiling for a negative num; h is
        // positive after the swap. So 7 / 2 = 3 is raised to 4, while -7 / 2 stays at -3.
        int64_t c = num / h;
        if (num % h != 0 && num > 0) {
            ++c;
        }
        out[n++] = c;
    }
    std::sort(out, out + n);
    return n;
}

bool PointInPolygonOddEven(const ScreenPoint* poly, size_t count, int x, int y) {
    // An edge yields at most one crossing, so eight slots serve polygons of up to eight corners
    // without an allocation.
    int64_t small[8];
    std::vector<int64_t> large;
    int64_t* crossings = small;
    if (count > 8) {
        large.resize(count);
        crossings = large.data();
    }
    const size_t n = ScanLineCrossings(poly, count, y, crossings);
    bool inside = false;
    for (size_t i = 0; i < n && crossings[i] <= x; ++i) {
        inside = !inside;
    }
    return inside;
}

bool HitTest(const ViewState& view, const CCurve& curve, int x, int y) {
    const auto& pts = curve.Points;
    for (size_t i = 1; i < pts.size(); ++i) {
        const ScreenPoint s0 = MapToScreen(view, pts[i - 1].x, pts[i - 1].y);
        const ScreenPoint s1 = MapToScreen(view, pts[i].x, pts[i].y);
        // Cheap rejection: the quadrilateral never leaves the segment's box widened by 6.
        const int margin = kHitWidening + 2;
        if (x < std::min(s0.x, s1.x) - margin || x > std::max(s0.x, s1.x) + margin ||
            y < std::min(s0.y, s1.y) - margin || y > std::max(s0.y, s1.y) + margin) {
            continue;
        }
        if (PointInPolygonOddEven(HitQuad(s0, s1), x, y)) {
            return true;
        }
    }
    return false;
}

void ClearSelection(const COnePage& page) {
    for (auto& curve : page.Curves) {
        curve->Selected = 0;
    }
}

bool ClickSelect(const ViewState& view, const COnePage& page, int x, int y) {
    // One pass per tool code makes the code outrank list order: a curve with code 1 wins over an
    // earlier one with code 2.
    for (int32_t tool = 1; tool <= 4; ++tool) {
        for (auto& curve : page.Curves) {
            if (curve->ToolType == tool && HitTest(view, *curve, x, y)) {
                curve->Selected = curve->Selected ? 0 : 1;
                return true;
            }
        }
    }
    return false;
}

void RectSelect(const ViewState& view, const COnePage& page, int left, int top, int right,
                int bottom, bool crossing) {
    const PlotPoint c0 = MapToPlot(view, left, top);
    const PlotPoint c1 = MapToPlot(view, right, bottom);
    const PointD x0y1{static_cast<double>(c0.x), static_cast<double>(c1.y)};
    const PointD x0y0{static_cast<double>(c0.x), static_cast<double>(c0.y)};
    const PointD x1y1{static_cast<double>(c1.x), static_cast<double>(c1.y)};
    const PointD x1y0{static_cast<double>(c1.x), static_cast<double>(c0.y)};
    const std::array<std::array<PointD, 2>, 4> edges = {
        {{x0y1, x0y0}, {x1y1, x1y0}, {x0y1, x1y1}, {x0y0, x1y0}}};
    const bool monotonic = view.ViewScale > 0.0;

    for (auto& curvePtr : page.Curves) {
        CCurve& curve = *curvePtr;
        if (curve.Points.empty()) {
            continue;
        }
        curve.ComputeBounds();
        bool whole;
        if (monotonic) {
            // The mapping keeps the order of coordinates, so the bounds' corners decide.
            whole =
                InsideRect(MapToScreen(view, curve.MinX, curve.MaxY), left, top, right, bottom) &&
                InsideRect(MapToScreen(view, curve.MaxX, curve.MinY), left, top, right, bottom);
        } else {
            // Without a positive scale the bounds' corners no longer settle the matter, so every
            // point is tested until one falls outside.
            whole = true;
            for (const PlotPoint& p : curve.Points) {
                if (!InsideRect(MapToScreen(view, p.x, p.y), left, top, right, bottom)) {
                    whole = false;
                    break;
                }
            }
        }
        if (whole) {
            curve.Selected = 1;
            continue;
        }
        if (!crossing) {
            continue;
        }
        // Segments of a curve whose bounds miss the closed rectangle cannot cross its edges.
        if (curve.MaxX < std::min(c0.x, c1.x) || curve.MinX > std::max(c0.x, c1.x) ||
            curve.MaxY < std::min(c0.y, c1.y) || curve.MinY > std::max(c0.y, c1.y)) {
            continue;
        }
        const auto& pts = curve.Points;
        bool hit = false;
        for (size_t i = 1; i < pts.size() && !hit; ++i) {
            // Skipped segments are not tested at all, so a curve made up of shorter ones is
            // selected just when it lies wholly inside.
            if (Distance(pts[i - 1], pts[i]) < kShortestCrossingSegment) {
                continue;
            }
            const PointD b1{static_cast<double>(pts[i - 1].x), static_cast<double>(pts[i - 1].y)};
            const PointD b2{static_cast<double>(pts[i].x), static_cast<double>(pts[i].y)};
            for (const auto& edge : edges) {
                if (SegmentsIntersect(edge[0], edge[1], b1, b2)) {
                    hit = true;
                    break;
                }
            }
        }
        if (hit) {
            curve.Selected = 1;
        }
    }
}

}  // namespace quorlax
