#pragma once

#include <cstdint>
#include <memory>

#include "core/model/page.h"

namespace quorlax::bench {

inline constexpr int kDenseCurves = 200000;
inline constexpr int kDensePointsPerCurve = 5;

// Short random polylines spread over the display area, mostly pens with every tenth curve a
// cut (hatching and text with some contours): 1,000,000 points. The same seed gives the same
// page.
inline std::unique_ptr<COnePage> MakeDensePage() {
    auto page = std::make_unique<COnePage>();
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % n);
    };
    for (int i = 0; i < kDenseCurves; ++i) {
        CCurve& curve = page->AppendNewCurve();
        curve.ToolType = i % 10 == 0 ? (i % 20 == 0 ? ToolFullCut : ToolHalfCut) : ToolPen;
        int32_t x = next(47000);
        int32_t y = next(35000);
        for (int k = 0; k < kDensePointsPerCurve; ++k) {
            curve.AddPoint(x, y);
            x += next(161) - 80;
            y += next(161) - 80;
        }
        curve.ComputeBounds();
    }
    page->ComputeBounds();
    return page;
}

}  // namespace quorlax::bench
