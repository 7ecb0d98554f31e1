#pragma once

#include <array>

#include "core/model/page.h"
#include "core/view/view_geometry.h"

namespace quorlax {

struct PointD {
    double x = 0.0;
    double y = 0.0;
};

// Whether segment A1-A2 properly crosses segment B1-B2: touching at an end point and
// collinear overlap do not count.
bool SegmentsIntersect(PointD a1, PointD a2, PointD b1, PointD b2);

// The segment s0-s1 widened by 4 pixels on each side and lengthened by 4 at each end.
std::array<ScreenPoint, 4> HitQuad(ScreenPoint s0, ScreenPoint s1);

// The crossings of scan line y with the polygon's edges, each as the first pixel at or right
// of it, sorted, into out (room for count values); returns how many. An edge holds its upper
// end and not its lower one.
size_t ScanLineCrossings(const ScreenPoint* poly, size_t count, int64_t y, int64_t* out);

// Odd-even test of pixel (x, y) against a polygon with integer corners: the pixel is inside
// when its scan line crosses an odd number of edges at or left of x (edges hold their upper
// end and not their lower one).
template <size_t N>
bool PointInPolygonOddEven(const std::array<ScreenPoint, N>& poly, int x, int y);
bool PointInPolygonOddEven(const ScreenPoint* poly, size_t count, int x, int y);

// Whether pixel (x, y) lies on the curve widened by 4 pixels; a single point is never hit.
bool HitTest(const ViewState& view, const CCurve& curve, int x, int y);

void ClearSelection(const COnePage& page);
// Toggles the first curve under the pixel, pens before half cuts before full cuts (tool codes
// 1 to 4, list order within each). Returns whether a curve was toggled.
bool ClickSelect(const ViewState& view, const COnePage& page, int x, int y);
// Selects curves lying wholly inside the pixel rectangle (left and top included), and with
// crossing also those whose segments of 5 plot units or more cross one of its edges.
void RectSelect(const ViewState& view, const COnePage& page, int left, int top, int right,
                int bottom, bool crossing);

template <size_t N>
bool PointInPolygonOddEven(const std::array<ScreenPoint, N>& poly, int x, int y) {
    return PointInPolygonOddEven(poly.data(), N, x, y);
}

}  // namespace quorlax
