/*
 * Draws filled rectangles, outlines and polygons into a canvas. The outline and the polygon are
 * both broken into FillRect calls, so clipping to the canvas happens there, after the shape has
 * been worked out from its full corners.
 */
#include "views/page_raster.h"

#include <algorithm>
#include <cstdlib>

namespace quorlax {

void FillRect(Canvas& cv, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t colour) {
    left = std::max<int64_t>(left, cv.clipLeft);
    top = std::max<int64_t>(top, cv.clipTop);
    right = std::min<int64_t>(right, cv.clipRight);
    bottom = std::min<int64_t>(bottom, cv.clipBottom);
    // std::fill needs an ordered range, so an empty width must leave here; an empty height just
    // skips the loop.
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
    // Corners (2,3) and (6,8) fill rows 3 and 7 and columns 2 and 5.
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
    top = std::max<int64_t>(top, cv.clipTop);
    bottom = std::min<int64_t>(bottom, cv.clipBottom);
    constexpr int kMaxCrossings = 16;
    // An edge adds at most one crossing per row, so this limit keeps the array from overflowing.
    if (count > kMaxCrossings) {
        return;
    }
    int64_t crossings[kMaxCrossings];
    for (int64_t y = top; y < bottom; ++y) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            ScreenPoint p = corners[i];
            ScreenPoint q = corners[(i + 1) % count];
            if (p.y == q.y) {
                continue;
            }
            if (p.y > q.y) {
                std::swap(p, q);
            }
            // The lower end of an edge is left out, so a corner joining two edges is not counted
            // twice and crossings come in pairs.
            if (y < p.y || y >= q.y) {
                continue;
            }
            // The first pixel at or right of the edge's crossing with this scan line.
            const int64_t h = static_cast<int64_t>(q.y) - p.y;
            // For the edge (0,0) to (3,2) at y = 1, h is 2 and 3/2 rounds up to 2.
            crossings[n++] = raster_detail::CeilDiv(
                static_cast<int64_t>(p.x) * h + (y - p.y) * (static_cast<int64_t>(q.x) - p.x), h);
        }
        std::sort(crossings, crossings + n);
        for (int i = 0; i + 1 < n; i += 2) {
            FillRect(cv, crossings[i], y, crossings[i + 1], y + 1, colour);
        }
    }
}

}  // namespace quorlax
