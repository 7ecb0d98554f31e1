#pragma once

#include <cstdint>

#include "view/view_geometry.h"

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
// A 1-pixel line from a towards b, b itself left out.
void DrawLine(Canvas& canvas, ScreenPoint a, ScreenPoint b, uint32_t colour);
// The outline of the rectangle with corners a and b (in any order), hollow.
void DrawRectOutline(Canvas& canvas, ScreenPoint a, ScreenPoint b, uint32_t colour);
// Fills the pixels that PointInPolygonOddEven counts as inside.
void FillPolygon(Canvas& canvas, const ScreenPoint* corners, int count, uint32_t colour);

}  // namespace quorlax
