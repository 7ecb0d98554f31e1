#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/view/view_geometry.h"

namespace quorlax {

// A 32-bit pixel buffer with a clip rectangle [clipLeft, clipRight) x [clipTop, clipBottom)
// lying inside it. The primitives follow the rules of the platform's classic line drawing:
// a line leaves out its end pixel, a rectangle outline covers left..right-1 and top..bottom-1.
// Their pixels depend only on the integer corners, never on the clip, so a drawing made in
// pieces equals one made at once.
struct Canvas {
    uint32_t* bits = nullptr;
    int64_t stride = 0;  // pixels per row
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;

    bool InClip(int x, int y) const {
        return x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom;
    }
    void Put(int x, int y, uint32_t colour) { bits[y * stride + x] = colour; }
};

// Fills [left, right) x [top, bottom) within the clip.
void FillRect(Canvas& canvas, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t colour);
// The outline of the rectangle with corners a and b (in any order), hollow.
void DrawRectOutline(Canvas& canvas, ScreenPoint a, ScreenPoint b, uint32_t colour);
// Fills the pixels that PointInPolygonOddEven counts as inside.
void FillPolygon(Canvas& canvas, const ScreenPoint* corners, int count, uint32_t colour);

namespace raster_detail {

inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}
// Pixels i = 0 .. major-1 of a line along its major axis: the major coordinate moves by one
// per pixel, the minor one by the rounded share of minor/major (halves away from the start).
// The callers map (major, minor) back to (x, y).
template <bool XMajor>
inline void DrawMajor(Canvas& cv, int64_t a0, int64_t a1, int64_t majorLen, int majorStep,
                      int64_t minorLen, int minorStep, uint32_t colour) {
    const int64_t majorLo = XMajor ? cv.clipLeft : cv.clipTop;
    const int64_t majorHi = XMajor ? cv.clipRight : cv.clipBottom;
    const int64_t minorLo = XMajor ? cv.clipTop : cv.clipLeft;
    const int64_t minorHi = XMajor ? cv.clipBottom : cv.clipRight;

    int64_t iLo = majorStep > 0 ? majorLo - a0 : a0 - (majorHi - 1);
    int64_t iHi = majorStep > 0 ? majorHi - 1 - a0 : a0 - majorLo;
    iLo = std::max<int64_t>(iLo, 0);
    iHi = std::min<int64_t>(iHi, majorLen - 1);
    if (iLo > iHi) {
        return;
    }
    const int64_t den = 2 * majorLen;
    // Skip ahead to the first pixel whose minor coordinate reaches the clip.
    if (minorLen > 0) {
        const int64_t target = minorStep > 0 ? minorLo - a1 : a1 - (minorHi - 1);
        if (target > 0) {
            iLo = std::max(iLo, CeilDiv(den * target - majorLen, 2 * minorLen));
            if (iLo > iHi) {
                return;
            }
        }
    }
    int64_t num = 2 * iLo * minorLen + majorLen;
    int64_t q = iLo == 0 ? 0 : num / den;
    int64_t r = iLo == 0 ? majorLen : num % den;
    const int64_t rStep = 2 * minorLen;
    int64_t major = a0 + majorStep * iLo;
    for (int64_t i = iLo; i <= iHi; ++i) {
        const int64_t minor = a1 + minorStep * q;
        if (minor >= minorLo && minor < minorHi) {
            if (XMajor) {
                cv.Put(static_cast<int>(major), static_cast<int>(minor), colour);
            } else {
                cv.Put(static_cast<int>(minor), static_cast<int>(major), colour);
            }
        } else if (minorStep > 0 ? minor >= minorHi : minor < minorLo) {
            return;
        }
        major += majorStep;
        r += rStep;
        if (r >= den) {
            r -= den;
            ++q;
        }
    }
}

}  // namespace raster_detail

// A 1-pixel line from a towards b, b itself left out. Inline: a page draws one per segment.
inline void DrawLine(Canvas& cv, ScreenPoint a, ScreenPoint b, uint32_t colour) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x;
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    if ((a.x < cv.clipLeft && b.x < cv.clipLeft) || (a.x >= cv.clipRight && b.x >= cv.clipRight) ||
        (a.y < cv.clipTop && b.y < cv.clipTop) || (a.y >= cv.clipBottom && b.y >= cv.clipBottom)) {
        return;
    }
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    if (cv.InClip(a.x, a.y) && cv.InClip(b.x, b.y)) {
        // Wholly inside: the same pixels without the clip arithmetic.
        if (adx <= 1 && ady <= 1) {
            cv.Put(a.x, a.y, colour);
            return;
        }
        const bool xMajor = adx >= ady;
        const int64_t major = xMajor ? adx : ady;
        const int64_t minor2 = 2 * (xMajor ? ady : adx);
        const int64_t den = 2 * major;
        int64_t r = major;
        int x = a.x;
        int y = a.y;
        for (int64_t i = 0; i < major; ++i) {
            cv.Put(x, y, colour);
            r += minor2;
            const bool step = r >= den;
            r -= step ? den : 0;
            if (xMajor) {
                x += sx;
                y += step ? sy : 0;
            } else {
                y += sy;
                x += step ? sx : 0;
            }
        }
        return;
    }
    if (adx >= ady) {
        raster_detail::DrawMajor<true>(cv, a.x, a.y, adx, sx, ady, sy, colour);
    } else {
        raster_detail::DrawMajor<false>(cv, a.y, a.x, ady, sy, adx, sx, colour);
    }
}

}  // namespace quorlax
