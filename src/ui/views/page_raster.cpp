#include "views/page_raster.h"

#include <algorithm>
#include <cstdlib>

namespace quorlax {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// Pixels i = 0 .. major-1 of a line along its major axis: the major coordinate moves by one
// per pixel, the minor one by the rounded share of minor/major (halves away from the start).
// The callers map (major, minor) back to (x, y).
template <bool XMajor>
void DrawMajor(Canvas& cv, int64_t a0, int64_t a1, int64_t majorLen, int majorStep,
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

}  // namespace

void FillRect(Canvas& cv, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint32_t colour) {
    left = std::max<int64_t>(left, cv.clipLeft);
    top = std::max<int64_t>(top, cv.clipTop);
    right = std::min<int64_t>(right, cv.clipRight);
    bottom = std::min<int64_t>(bottom, cv.clipBottom);
    if (left >= right) {
        return;
    }
    for (int64_t y = top; y < bottom; ++y) {
        std::fill(cv.bits + y * cv.stride + left, cv.bits + y * cv.stride + right, colour);
    }
}

void DrawLine(Canvas& cv, ScreenPoint a, ScreenPoint b, uint32_t colour) {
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
    if (adx >= ady) {
        DrawMajor<true>(cv, a.x, a.y, adx, sx, ady, sy, colour);
    } else {
        DrawMajor<false>(cv, a.y, a.x, ady, sy, adx, sx, colour);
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
            if (y < p.y || y >= q.y) {
                continue;
            }
            // The first pixel at or right of the edge's crossing with this scan line.
            const int64_t h = static_cast<int64_t>(q.y) - p.y;
            crossings[n++] = CeilDiv(
                static_cast<int64_t>(p.x) * h + (y - p.y) * (static_cast<int64_t>(q.x) - p.x), h);
        }
        std::sort(crossings, crossings + n);
        for (int i = 0; i + 1 < n; i += 2) {
            FillRect(cv, crossings[i], y, crossings[i + 1], y + 1, colour);
        }
    }
}

}  // namespace quorlax
