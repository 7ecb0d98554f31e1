/*
 * Converts between plot units, whose Y runs upwards, and view pixels, whose Y runs downwards, and
 * derives the scale, grid, arrows and colours the drawing needs. The mappings share the scale,
 * offsets and height in ViewState: fitting sets them, zooming and panning change them. The margins
 * of 20 pixels across and 30 up from the bottom appear in each mapping and its inverse, so they
 * must change together.
 */
#include "core/view/view_geometry.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>

namespace quorlax {

namespace {

constexpr double kQuarterTurn = 1.570796326795;

int TruncPixel(double v) {
    return ClampPixel(std::trunc(v));
}

int32_t TruncPlot(double v) {
    // A zero scale makes 0 / 0 in MapToPlot, which ends here as 0, while any other value divided
    // by zero is infinite and saturates below.
    if (std::isnan(v)) {
        return 0;
    }
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

}  // namespace

int AddPixels(int a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// With scale 0.5, height 600 and no offsets, plot (100, 100) gives x = 50 + 20 = 70 and y = 600 -
// 50 - 30 = 520.
ScreenPoint MapToScreen(const ViewState& view, int64_t x, int64_t y) {
    const double sx = static_cast<double>(x) * view.ViewScale + 20.0 - view.ViewOffsetX;
    const double sy =
        view.ViewHeight - static_cast<double>(y) * view.ViewScale - 30.0 - view.ViewOffsetY;
    return {TruncPixel(sx), TruncPixel(sy)};
}

void MapToPixels(const ViewState& view, const PlotPoint* points, size_t n, ScreenPoint* out) {
    const double scale = view.ViewScale;
    const int offX = view.ViewOffsetX;
    const int offY = view.ViewOffsetY;
    // Offsets within the limit keep the int subtraction below from overflowing: 2^30 + 2^29 =
    // 1610612736 still fits. Other offsets, and a scale that is not finite, take the slower path,
    // which subtracts in double and turns NaN into 0.
    if (!std::isfinite(scale) || std::abs(offX) > kPixelLimit || std::abs(offY) > kPixelLimit) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = MapToPixel(view, points[i].x, points[i].y);
        }
        return;
    }
    // Values beyond twice the pixel limit end up clamped whatever their exact floor, so they
    // may be limited first; within that range an int truncation gives the floor cheaply.
    const double limit = 2.0 * kPixelLimit;
    const double height = view.ViewHeight;
    auto clampInt = [](int v) { return std::min(std::max(v, -kPixelLimit), kPixelLimit); };
#if defined(__SSE2__)
    // X and Y of a point side by side: X * scale + 20.0 + 0.0 and (height + Y * -scale) - 30.0
    // round exactly as the scalar expressions do.
    const __m128d mul = _mm_set_pd(-scale, scale);
    const __m128d add1 = _mm_set_pd(height, 20.0);
    const __m128d add2 = _mm_set_pd(-30.0, 0.0);
    const __m128d lo = _mm_set1_pd(-limit);
    const __m128d hi = _mm_set1_pd(limit);
    const __m128i off = _mm_set_epi32(0, 0, offY, offX);
    for (size_t i = 0; i < n; ++i) {
        // Reads x and y in one 8-byte load, so PlotPoint must stay two 32-bit integers with x
        // first; the store into ScreenPoint below relies on the same layout.
        const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&points[i]));
        __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(p), mul), add1), add2);
        v = _mm_min_pd(_mm_max_pd(v, lo), hi);
        __m128i t = _mm_cvttpd_epi32(v);
        // -1 in each lane whose truncation lies above the value (negative fractions).
        const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(t), v);
        // The comparison gives 64-bit masks, so the shuffle brings one half of each into the two
        // low 32-bit lanes, beside x and y. For -2.5 the truncation is -2, the mask adds -1 and
        // the floor is -3.
        t = _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
        t = _mm_sub_epi32(t, off);
        ScreenPoint s;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&s), t);
        out[i] = ScreenPoint{clampInt(s.x), clampInt(s.y)};
    }
#else
    auto floorInt = [limit](double v) {
        v = std::min(std::max(v, -limit), limit);
        const int t = static_cast<int>(v);
        return t - (static_cast<double>(t) > v ? 1 : 0);
    };
    for (size_t i = 0; i < n; ++i) {
        const int fx = floorInt(static_cast<double>(points[i].x) * scale + 20.0);
        const int fy = floorInt(height - static_cast<double>(points[i].y) * scale - 30.0);
        out[i] = ScreenPoint{clampInt(fx - offX), clampInt(fy - offY)};
    }
#endif
}

// Solves MapToScreen for the plot point, summing in 64 bits so that extreme offsets cannot
// overflow. With scale 0.5, height 600 and no offsets, pixel (70, 520) gives 50 / 0.5 = 100 on
// both axes.
PlotPoint MapToPlot(const ViewState& view, int sx, int sy) {
    const int64_t nx = static_cast<int64_t>(view.ViewOffsetX) + sx - 20;
    const int64_t ny = static_cast<int64_t>(view.ViewHeight) - view.ViewOffsetY - sy - 30;
    return {TruncPlot(static_cast<double>(nx) / view.ViewScale),
            TruncPlot(static_cast<double>(ny) / view.ViewScale)};
}

int64_t DisplayUnitsX(const CSetDisp& disp) {
    return static_cast<int64_t>(std::max(disp.DispSizeX, 1)) * 40;
}

int64_t DisplayUnitsY(const CSetDisp& disp) {
    return static_cast<int64_t>(std::max(disp.DispSizeY, 1)) * 40;
}

// The smaller of the two scales is taken so that both axes fit. A 1040 x 880 window over a 1000 x
// 1000 mm area gives 1000 / 40000 = 0.025 and 800 / 40000 = 0.02, so 0.02 is used.
void FitToView(const CSetDisp& disp, ViewState& view, int width, int height) {
    view.ViewWidth = width;
    view.ViewHeight = height;
    view.ViewOffsetX = -20;
    view.ViewOffsetY = 0;
    const double sx = (width - 40) / static_cast<double>(DisplayUnitsX(disp));
    const double sy = (height - 80) / static_cast<double>(DisplayUnitsY(disp));
    view.ViewScale = std::min(sx, sy);
}

// From scale 0.005 up to 0.1 the steps keep grid lines about 16 to 40 pixels apart: at 0.02 a step
// of 20 mm is 20 * 40 * 0.02 = 16 pixels.
int GridStep(double viewScale) {
    if (viewScale < 0.005) {
        return 200;
    }
    if (viewScale < 0.01) {
        return 100;
    }
    if (viewScale < 0.02) {
        return 50;
    }
    if (viewScale < 0.05) {
        return 20;
    }
    if (viewScale < 0.1) {
        return 10;
    }
    return 5;
}

GridLayout ComputeGridLayout(const CSetDisp& disp, const ViewState& view) {
    GridLayout grid;
    grid.step = GridStep(view.ViewScale);
    // Counts whole steps only: 130 mm at a step of 20 gives 6, and an area smaller than one step
    // gives 0.
    grid.nx = DisplayUnitsX(disp) / 40 / grid.step;
    grid.ny = DisplayUnitsY(disp) / 40 / grid.step;
    return grid;
}

std::array<ScreenPoint, 3> ArrowCorners(ScreenPoint s, PlotPoint p0, PlotPoint p1, bool roundDown,
                                        double size) {
    // The Y difference is reversed because pixels count downwards: a curve going up from (0, 0) to
    // (0, 10) gets the angle of -90 degrees and its tip 15 pixels above s. Coinciding points give
    // angle 0, an arrow to the right.
    const double a = std::atan2(static_cast<double>(p0.y) - p1.y, static_cast<double>(p1.x) - p0.x);
    auto corner = [&](double length, double angle) {
        const double dx = length * std::cos(angle);
        const double dy = length * std::sin(angle);
        // Rounding the offset alone, not the sum, keeps the arrow's shape the same wherever s
        // lies.
        if (roundDown) {
            return ScreenPoint{AddPixels(s.x, static_cast<int64_t>(std::floor(dx))),
                               AddPixels(s.y, static_cast<int64_t>(std::floor(dy)))};
        }
        return ScreenPoint{TruncPixel(s.x + dx), TruncPixel(s.y + dy)};
    };
    // The same bound as the drawing's marks (MarkPixels).
    size = size > 1.0 && std::isfinite(size) ? std::min(size, 16.0) : 1.0;
    return {corner(15.0 * size, a), corner(6.0 * size, a + kQuarterTurn),
            corner(6.0 * size, a - kQuarterTurn)};
}

void ZoomAt(ViewState& view, int x, int y, double factor) {
    // The plot point must be taken before the scale changes; its shift under the new scale then
    // goes into the offsets. Doubling scale 0.5 at x = 70 with offset 0 moves plot x 100 to pixel
    // 120, so the offset becomes 50.
    const PlotPoint m = MapToPlot(view, x, y);
    view.ViewScale *= factor;
    const ScreenPoint s = MapToScreen(view, m.x, m.y);
    view.ViewOffsetX = AddPixels(view.ViewOffsetX, static_cast<int64_t>(s.x) - x);
    view.ViewOffsetY = AddPixels(view.ViewOffsetY, static_cast<int64_t>(s.y) - y);
}

void PanBy(ViewState& view, int64_t dx, int64_t dy) {
    view.ViewOffsetX = AddPixels(view.ViewOffsetX, -dx);
    view.ViewOffsetY = AddPixels(view.ViewOffsetY, -dy);
}

// Types below 1 also count as pens, and everything above 2 takes the FcColor.
uint32_t CurveColor(const CSetDisp& disp, int32_t toolType) {
    if (toolType <= 1) {
        return disp.PenColor;
    }
    if (toolType == 2) {
        return disp.HcColor;
    }
    return disp.FcColor;
}

}  // namespace quorlax
