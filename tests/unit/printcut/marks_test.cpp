#include "core/printcut/marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quorlax {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Curves in plot units (40 per mm).
struct Drawing {
    std::vector<std::unique_ptr<CCurve>> curves;
    CCurve& Add() {
        curves.push_back(std::make_unique<CCurve>());
        return *curves.back();
    }
    // A circle of the given centre and radius in mm, as a closed polyline of n points.
    void Circle(double cx, double cy, double r, int n = 72) {
        CCurve& c = Add();
        for (int i = 0; i <= n; ++i) {
            const double t = 2 * kPi * i / n;
            c.AddPoint(static_cast<int32_t>(std::lround((cx + r * std::cos(t)) * 40)),
                       static_cast<int32_t>(std::lround((cy + r * std::sin(t)) * 40)));
        }
    }
    void Line(double x0, double y0, double x1, double y1) {
        CCurve& c = Add();
        c.AddPoint(static_cast<int32_t>(std::lround(x0 * 40)),
                   static_cast<int32_t>(std::lround(y0 * 40)));
        c.AddPoint(static_cast<int32_t>(std::lround(x1 * 40)),
                   static_cast<int32_t>(std::lround(y1 * 40)));
    }
    // A cross of two strokes of the given half length, the first one longer, crossing at cx, cy
    // away from both strokes' middles.
    void Cross(double cx, double cy, double half) {
        Line(cx - half, cy, cx + 1.5 * half, cy);
        Line(cx, cy - half, cx, cy + 0.5 * half);
    }
    std::vector<const CCurve*> All() const {
        std::vector<const CCurve*> out;
        for (const auto& c : curves)
            out.push_back(c.get());
        return out;
    }
};

void ExpectMarks(const std::vector<MarkPoint>& got, const std::vector<MarkPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 0.02) << "mark " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 0.02) << "mark " << i;
    }
}

TEST(MarkCentres, CirclesCrossesAndTargetsGiveTheirCentresInReadingOrder) {
    Drawing d;
    d.Circle(1000, 603, 3);  // top right, a little higher than the top left one
    d.Cross(10, 600, 5);     // top left
    d.Circle(1000, 10, 4);   // bottom right: a target, a circle with a cross through it
    d.Cross(1000, 10, 6);
    d.Circle(10, 10, 2.5);  // bottom left
    ExpectMarks(MarkCentres(d.All()), {{10, 10}, {1000, 10}, {10, 600}, {1000, 603}});
}

TEST(MarkCentres, AnOffCentreCrossIsFoundWhereItsStrokesCross) {
    Drawing d;
    d.Cross(50, 70, 4);
    ExpectMarks(MarkCentres(d.All()), {{50, 70}});
}

TEST(MarkCentres, ASquareMarkAndAParallelPairUseAreaAndBounds) {
    Drawing d;
    CCurve& square = d.Add();  // closed within the closure rule: the last point 8 units short
    for (auto [x, y] : {std::pair{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 8}}) {
        square.AddPoint(x + 4000, y + 4000);
    }
    d.Line(300, 0, 310, 0);  // two parallel strokes: no crossing, the centre of their bounds
    d.Line(300, 1, 310, 1);
    ExpectMarks(MarkCentres(d.All()), {{305, 0.5}, {105, 105}});
}

TEST(MarkCentres, NothingGivesNoMark) {
    EXPECT_TRUE(MarkCentres({}).empty());
    CCurve empty;
    EXPECT_TRUE(MarkCentres({&empty, nullptr}).empty());
}

}  // namespace
}  // namespace quorlax
