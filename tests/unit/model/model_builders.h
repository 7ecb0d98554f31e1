/*
 * Builds curves and point lists for the model tests and reduces a page to plain vectors of points
 * or tools that can be compared with one EXPECT_EQ.
 */
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// PlotPoint.
inline void PrintTo(const PlotPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

}  // namespace quorlax

namespace quorlax::test {

// Leaves the bounds uncomputed.
inline std::unique_ptr<CCurve> MakeCurvePtr(PointList points, int32_t tool = ToolPen,
                                            int32_t selected = 0) {
    auto curve = std::make_unique<CCurve>();
    curve->Points = std::move(points);
    curve->ToolType = tool;
    curve->Selected = selected;
    return curve;
}

// A closed square with its lower left corner at (x, y).
inline PointList Square(int32_t x, int32_t y, int32_t side) {
    // The first corner is repeated at the end to close the outline, giving five points.
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

inline std::vector<PointList> PointsOf(const COnePage& page) {
    std::vector<PointList> result;
    for (const auto& curve : page.Curves) {
        result.push_back(curve->Points);
    }
    return result;
}

inline std::vector<int32_t> ToolsOf(const COnePage& page) {
    std::vector<int32_t> result;
    for (const auto& curve : page.Curves) {
        result.push_back(curve->ToolType);
    }
    return result;
}

}  // namespace quorlax::test
