#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/app/settings.h"
#include "core/model/curve.h"
#include "core/view/view_state.h"

namespace quorlax {

// A pixel of the graphic view, (0,0) at its top-left corner, Y downwards.
struct ScreenPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Screen coordinates are kept within this range so that the drawing's small pixel offsets and
// the line arithmetic never overflow, however far the view is zoomed or panned.
inline constexpr int kPixelLimit = 1 << 29;

// Plot units to view pixels, truncated toward zero. Wider coordinate types let the display
// area's far corner (DispSizeX * 40) be mapped without overflow.
ScreenPoint MapToScreen(const ViewState& view, int64_t x, int64_t y);
// The drawing's mapping: equal to MapToScreen wherever the unrounded value is not negative
// (the window and everything right of and below its top-left corner), rounded down elsewhere,
// so that a change of the pan offsets moves every drawn pixel by exactly that many pixels.
inline ScreenPoint MapToPixel(const ViewState& view, int64_t x, int64_t y);
// MapToPixel of n points at once into out (the drawing's inner loop).
void MapToPixels(const ViewState& view, const PlotPoint* points, size_t n, ScreenPoint* out);
// View pixels to plot units, truncated toward zero (saturating at the 32-bit range).
PlotPoint MapToPlot(const ViewState& view, int sx, int sy);

// The display area in plot units; a size below 1 mm counts as 1 mm so that fitting never
// divides by zero.
int64_t DisplayUnitsX(const CSetDisp& disp);
int64_t DisplayUnitsY(const CSetDisp& disp);

// Fits the display area into a view window of width x height pixels.
void FitToView(const CSetDisp& disp, ViewState& view, int width, int height);

// Grid step in millimetres for a scale.
int GridStep(double viewScale);

struct GridLayout {
    int step = 0;  // millimetres
    int64_t nx = 0;
    int64_t ny = 0;
};
GridLayout ComputeGridLayout(const CSetDisp& disp, const ViewState& view);

// The three corners of the start arrow (tip first) at pixel s for a curve starting p0, p1.
// The corners are truncated toward zero; with roundDown they are rounded down (the drawing's
// rule, see MapToPixel). size scales the arrow (the buffer's pixels per view pixel).
std::array<ScreenPoint, 3> ArrowCorners(ScreenPoint s, PlotPoint p0, PlotPoint p1,
                                        bool roundDown = false, double size = 1.0);

// Multiplies the scale by factor keeping the plot point under pixel (x, y) in place.
void ZoomAt(ViewState& view, int x, int y, double factor);
// Moves the drawing by dx, dy pixels (a drag of the mouse): the offsets decrease by as much,
// saturating at the int range.
void PanBy(ViewState& view, int64_t dx, int64_t dy);

// The stored colour (0x00BBGGRR) of a curve of this tool type.
uint32_t CurveColor(const CSetDisp& disp, int32_t toolType);

// Saturating integer helpers for pixel arithmetic.
inline int ClampPixel(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= kPixelLimit) {
        return kPixelLimit;
    }
    if (v <= -kPixelLimit) {
        return -kPixelLimit;
    }
    return static_cast<int>(v);
}
int AddPixels(int a, int64_t b);

// std::floor without the library call for the values a drawing meets.
inline double FloorFast(double v) {
    if (!(std::fabs(v) < 4.5e15)) {
        return std::floor(v);
    }
    const double t = static_cast<double>(static_cast<int64_t>(v));
    return t > v ? t - 1.0 : t;
}

// Inline: the drawing maps every point of a page with it.
inline ScreenPoint MapToPixel(const ViewState& view, int64_t x, int64_t y) {
    // Rounding before the offsets are taken away makes the result shift exactly with them.
    const double bx = FloorFast(static_cast<double>(x) * view.ViewScale + 20.0);
    const double by = FloorFast(view.ViewHeight - static_cast<double>(y) * view.ViewScale - 30.0);
    return {ClampPixel(bx - view.ViewOffsetX), ClampPixel(by - view.ViewOffsetY)};
}

}  // namespace quorlax
