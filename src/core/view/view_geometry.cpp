#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorlax {

namespace {

constexpr double kQuarterTurn = 1.570796326795;

int TruncPixel(double v) {
    return ClampPixel(std::trunc(v));
}

int32_t TruncPlot(double v) {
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

ScreenPoint MapToScreen(const CSetDisp& disp, int64_t x, int64_t y) {
    const double sx = static_cast<double>(x) * disp.ViewScale + 20.0 - disp.ViewOffsetX;
    const double sy =
        disp.ViewHeight - static_cast<double>(y) * disp.ViewScale - 30.0 - disp.ViewOffsetY;
    return {TruncPixel(sx), TruncPixel(sy)};
}

PlotPoint MapToPlot(const CSetDisp& disp, int sx, int sy) {
    const int64_t nx = static_cast<int64_t>(disp.ViewOffsetX) + sx - 20;
    const int64_t ny = static_cast<int64_t>(disp.ViewHeight) - disp.ViewOffsetY - sy - 30;
    return {TruncPlot(static_cast<double>(nx) / disp.ViewScale),
            TruncPlot(static_cast<double>(ny) / disp.ViewScale)};
}

int64_t DisplayUnitsX(const CSetDisp& disp) {
    return static_cast<int64_t>(std::max(disp.DispSizeX, 1)) * 40;
}

int64_t DisplayUnitsY(const CSetDisp& disp) {
    return static_cast<int64_t>(std::max(disp.DispSizeY, 1)) * 40;
}

void FitToView(CSetDisp& disp, int width, int height) {
    disp.ViewWidth = width;
    disp.ViewHeight = height;
    disp.ViewOffsetX = -20;
    disp.ViewOffsetY = 0;
    const double sx = (width - 40) / static_cast<double>(DisplayUnitsX(disp));
    const double sy = (height - 80) / static_cast<double>(DisplayUnitsY(disp));
    disp.ViewScale = std::min(sx, sy);
}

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

GridLayout ComputeGridLayout(const CSetDisp& disp) {
    GridLayout grid;
    grid.step = GridStep(disp.ViewScale);
    grid.nx = DisplayUnitsX(disp) / 40 / grid.step;
    grid.ny = DisplayUnitsY(disp) / 40 / grid.step;
    return grid;
}

std::array<ScreenPoint, 3> ArrowCorners(ScreenPoint s, PlotPoint p0, PlotPoint p1, bool roundDown) {
    const double a = std::atan2(static_cast<double>(p0.y) - p1.y, static_cast<double>(p1.x) - p0.x);
    auto corner = [&](double length, double angle) {
        const double dx = length * std::cos(angle);
        const double dy = length * std::sin(angle);
        if (roundDown) {
            return ScreenPoint{AddPixels(s.x, static_cast<int64_t>(std::floor(dx))),
                               AddPixels(s.y, static_cast<int64_t>(std::floor(dy)))};
        }
        return ScreenPoint{TruncPixel(s.x + dx), TruncPixel(s.y + dy)};
    };
    return {corner(15.0, a), corner(6.0, a + kQuarterTurn), corner(6.0, a - kQuarterTurn)};
}

void ZoomAt(CSetDisp& disp, int x, int y, double factor) {
    const PlotPoint m = MapToPlot(disp, x, y);
    disp.ViewScale *= factor;
    const ScreenPoint s = MapToScreen(disp, m.x, m.y);
    disp.ViewOffsetX = AddPixels(disp.ViewOffsetX, static_cast<int64_t>(s.x) - x);
    disp.ViewOffsetY = AddPixels(disp.ViewOffsetY, static_cast<int64_t>(s.y) - y);
}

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
