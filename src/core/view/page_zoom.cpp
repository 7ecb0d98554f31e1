#include "core/view/page_zoom.h"

#include <algorithm>
#include <cmath>

#include "core/view/view_geometry.h"

namespace quorlax {

namespace {

// One millimetre in plot units.
constexpr int64_t kUnitsPerMm = 40;

}  // namespace

PageBox MeasurePage(const COnePage& page) {
    PageBox box;
    bool any = false;
    for (const auto& curve : page.Curves) {
        for (const PlotPoint& p : curve->Points) {
            if (!any) {
                box = PageBox{p.x, p.y, p.x, p.y};
                any = true;
                continue;
            }
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    }
    return box;
}

bool IsSmallPage(const CSetDisp& disp, const PageBox& box) {
    if (box.Empty()) {
        return false;
    }
    const int64_t w = static_cast<int64_t>(box.maxX) - box.minX;
    const int64_t h = static_cast<int64_t>(box.maxY) - box.minY;
    return 4 * w < DisplayUnitsX(disp) && 4 * h < DisplayUnitsY(disp);
}

void ZoomToBox(const CSetDisp& disp, ViewState& view, const PageBox& box, int width, int height) {
    FitToView(disp, view, width, height);
    if (box.Empty()) {
        return;
    }
    const double w = std::max<double>(static_cast<double>(box.maxX) - box.minX, kUnitsPerMm);
    const double h = std::max<double>(static_cast<double>(box.maxY) - box.minY, kUnitsPerMm);
    // The same free border as the whole table gets: 40 pixels across, 80 down.
    const double sx = (width - 40) / (w * 1.1);
    const double sy = (height - 80) / (h * 1.1);
    const double scale = std::min(sx, sy);
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        return;
    }
    view.ViewScale = scale;
    // The box's centre at the window's centre: x * scale + 20 - offsetX = width / 2 and
    // height - y * scale - 30 - offsetY = height / 2.
    const double cx = (static_cast<double>(box.minX) + box.maxX) / 2.0;
    const double cy = (static_cast<double>(box.minY) + box.maxY) / 2.0;
    view.ViewOffsetX = ClampPixel(std::round(cx * scale + 20.0 - width / 2.0));
    view.ViewOffsetY = ClampPixel(std::round(height / 2.0 - cy * scale - 30.0));
}

ViewState ScaleForPixelRatio(const ViewState& view, double ratio) {
    if (!(ratio > 0.0) || !std::isfinite(ratio)) {
        ratio = 1.0;
    }
    ViewState out;
    out.ViewWidth = ClampPixel(std::round(view.ViewWidth * ratio));
    out.ViewHeight = ClampPixel(std::round(view.ViewHeight * ratio));
    out.ViewScale = view.ViewScale * ratio;
    // ratio * (x * scale + 20 - offsetX) = x * scale' + 20 - offsetX', and likewise for
    // ratio * (height - y * scale - 30 - offsetY) with height' = ratio * height.
    out.ViewOffsetX = ClampPixel(std::round(ratio * view.ViewOffsetX - 20.0 * (ratio - 1.0)));
    out.ViewOffsetY = ClampPixel(std::round(ratio * view.ViewOffsetY + 30.0 * (ratio - 1.0)));
    return out;
}

}  // namespace quorlax
