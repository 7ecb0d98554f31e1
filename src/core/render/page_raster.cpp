/*
 * Fills rectangles, outlines and polygons in a clipped pixel buffer. The other two end in
 * FillRect, which does the clipping, so they may pass coordinates far outside the canvas.
 */
#include "core/render/page_raster.h"

#include "core/view/view_selection.h"

#include <algorithm>
#include <cstdlib>

namespace quorlax {

void FillRect(Canvas& cv, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t colour) {
    left = std::max<int64_t>(left, cv.clipLeft);
    top = std::max<int64_t>(top, cv.clipTop);
    right = std::min<int64_t>(right, cv.clipRight);
    bottom = std::min<int64_t>(bottom, cv.clipBottom);
    // std::fill needs an ordered range; an empty height needs no test, as the loop then does not
    // run.
    if (left >= right) {
        return;
    }
    for (int64_t y = top; y < bottom; ++y) {
        std::fill(cv.bits + y * cv.stride + left, cv.bits + y * cv.stride + right, colour);
    }
}

void DrawRectOutline(Canvas& cv, ScreenPoint a, ScreenPoint b, uint32_t colour) {
    const int64_t left = std::min(a.x, b.x);
    const int64_t right = std::max(a.x, b.x);
    const int64_t top = std::min(a.y, b.y);
    const int64_t bottom = std::max(a.y, b.y);
    if (left == right || top == bottom) {
        return;
    }
    // The far strips start one pixel inside because right and bottom are exclusive: corners 2 and
    // 8 cover 2 to 7.
    FillRect(cv, left, top, right, top + 1, colour);
    FillRect(cv, left, bottom - 1, right, bottom, colour);
    FillRect(cv, left, top, left + 1, bottom, colour);
    FillRect(cv, right - 1, top, right, bottom, colour);
}

void FillPolygon(Canvas& cv, const ScreenPoint* corners, int count, uint32_t colour) {
    if (count < 3) {
        return;
    }
    int64_t top = corners[0].y;
    int64_t bottom = corners[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int64_t>(top, corners[i].y);
        bottom = std::max<int64_t>(bottom, corners[i].y);
    }
    // Limits the scan to visible rows, however tall the polygon is.
    top = std::max<int64_t>(top, cv.clipTop);
    bottom = std::min<int64_t>(bottom, cv.clipBottom);
    constexpr int kMaxCorners = 16;
    // crossings has room for one entry per corner, so larger polygons are not drawn.
    if (count > kMaxCorners) {
        return;
    }
    int64_t crossings[kMaxCorners];
    for (int64_t y = top; y < bottom; ++y) {
        const size_t n = ScanLineCrossings(corners, static_cast<size_t>(count), y, crossings);
        // Each pair bounds one inside run: crossings 3, 7, 9, 12 fill pixels 3 to 6 and 9 to 11.
        for (size_t i = 0; i + 1 < n; i += 2) {
            FillRect(cv, crossings[i], y, crossings[i + 1], y + 1, colour);
        }
    }
}

}  // namespace quorlax
