#include "core/import/clip_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quorlax {
namespace {

using Line = std::vector<Vec2>;

std::string Text(const std::vector<Line>& parts) {
    std::string out;
    for (const Line& part : parts) {
        out += out.empty() ? "" : " | ";
        for (size_t i = 0; i < part.size(); ++i) {
            out += (i == 0 ? "" : " ") + std::to_string(std::lround(part[i].x)) + "," +
                   std::to_string(std::lround(part[i].y));
        }
    }
    return out;
}

std::shared_ptr<const ClipArea> Box(double x0, double y0, double x1, double y1,
                                    const std::shared_ptr<const ClipArea>& within = nullptr) {
    return ClipArea::Intersect(within, {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, false);
}

TEST(ClipAreaTest, PartsRunAsTheirPolylineRan) {
    const auto area = Box(50, -50, 150, 150);
    struct Case {
        Line line;
        const char* parts;
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, "50,0 100,0 100,100 50,100"},
        {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, "50,100 100,100 100,0 50,0"},
        {{{200, 10}, {0, 10}}, "150,10 50,10"},
        {{{0, 10}, {200, 10}, {200, 20}, {0, 20}}, "50,10 150,10 | 150,20 50,20"},
        {{{0, 10}, {100, 10}, {100, 20}}, "50,10 100,10 100,20"},
        {{{100, 20}, {100, 10}, {0, 10}}, "100,20 100,10 50,10"},
        {{{0, 200}, {200, 200}}, ""},
        // A closed outline that starts inside is one part across its start.
        {{{100, 50}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}},
         "50,0 100,0 100,50 100,100 50,100"},
    };
    for (const Case& c : cases) {
        std::vector<Line> parts;
        ASSERT_TRUE(area->Clip(c.line, parts));
        EXPECT_EQ(Text(parts), c.parts);
    }
}

// Long polylines are clipped in runs: their parts are whole again where the runs meet.
TEST(ClipAreaTest, LongPolylinesComeBackInOnePiecePerPart) {
    const auto area = Box(100.5, -10, 900.5, 10);
    Line line;
    for (int x = 0; x <= 1000; ++x) {
        line.push_back({static_cast<double>(x), x % 2 == 0 ? 1.0 : -1.0});
    }
    std::vector<Line> parts;
    ASSERT_TRUE(area->Clip(line, parts));
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), 802u);
    EXPECT_NEAR(parts[0].front().x, 100.5, 0.01);  // the slack of 4 grid steps
    EXPECT_NEAR(parts[0].back().x, 900.5, 0.01);   // the slack of 4 grid steps
    for (size_t i = 1; i + 1 < parts[0].size(); ++i) {
        EXPECT_EQ(parts[0][i].x, line[100 + i].x) << i;
    }
    // Back the other way, and through a gap: two parts, each in the line's direction.
    const auto gap = ClipArea::Intersect(area, {{{0, -20}, {500, -20}, {500, 20}, {0, 20}}}, false);
    Line back(line.rbegin(), line.rend());
    parts.clear();
    ASSERT_TRUE(gap->Clip(back, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].front().x, 500, 0.01);   // the slack of 4 grid steps
    EXPECT_NEAR(parts[0].back().x, 100.5, 0.01);  // the slack of 4 grid steps
}

TEST(ClipAreaTest, LinesInsideOrAlongTheEdgeKeepTheirPoints) {
    const auto area = Box(0, 0, 100, 100);
    for (const Line& line : {Line{{10.3333, 20.6667}, {90.1, 20.6667}, {90.1, 80.25}},
                             Line{{0, 0}, {100, 0}}, Line{{100, 100}, {0, 100}}}) {
        std::vector<Line> parts;
        ASSERT_TRUE(area->Clip(line, parts));
        ASSERT_EQ(parts.size(), 1u) << Text(parts);
        ASSERT_EQ(parts[0].size(), line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            EXPECT_EQ(parts[0][i].x, line[i].x);
            EXPECT_EQ(parts[0][i].y, line[i].y);
        }
    }
}

TEST(ClipAreaTest, NestedAndEvenOddAreasAndLinesOfNoNumbers) {
    // Two boxes that do not overlap leave nothing; an even-odd ring keeps its hole free.
    const auto none = Box(0, 0, 10, 10, Box(20, 20, 30, 30));
    EXPECT_TRUE(none->Empty());
    const auto ring = ClipArea::Intersect(
        nullptr,
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{40, 0}, {60, 0}, {60, 100}, {40, 100}}}, true);
    std::vector<Line> parts;
    ASSERT_TRUE(ring->Clip({{-10, 50}, {110, 50}}, parts));
    EXPECT_EQ(Text(parts), "0,50 40,50 | 60,50 100,50");
    // A clipping path of no numbers changes nothing; a line of none is drawn whole by the caller.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto box = Box(0, 0, 10, 10);
    EXPECT_EQ(ClipArea::Intersect(box, {{{nan, 0}, {1, 1}, {0, 1}}}, false), box);
    parts.clear();
    EXPECT_FALSE(box->Clip({{nan, 0}, {5, 5}}, parts));
    EXPECT_FALSE(box->Clip({{1e13, 0}, {5, 5}}, parts));
    EXPECT_TRUE(parts.empty());
}

// A zigzag whose every edge spans the same height would cost Clipper the square of its points:
// the budget refuses it before Clipper starts.
TEST(ClipAreaTest, WorkBeyondTheBudgetIsRefusedBeforeItIsDone) {
    Line zigzag;
    for (int i = 0; i < 2000; ++i) {
        zigzag.push_back({i * 0.01, i % 2 == 0 ? 0.0 : 100.0});
    }
    const auto box = Box(0, 0, 10, 100);
    ClipWork small(1e6);
    EXPECT_EQ(ClipArea::Intersect(box, {zigzag}, false, &small), box);
    EXPECT_TRUE(small.Out());
    ClipWork enough(1e7);
    const auto area = ClipArea::Intersect(box, {zigzag}, false, &enough);
    EXPECT_FALSE(enough.Out());
    EXPECT_NE(area, box);
    std::vector<Line> parts;
    ClipWork none(10);
    EXPECT_FALSE(box->Clip(zigzag, parts, &none));
    EXPECT_TRUE(none.Out());
    EXPECT_TRUE(parts.empty());
    ClipWork plenty;
    EXPECT_TRUE(box->Clip(zigzag, parts, &plenty));
    EXPECT_FALSE(plenty.Out());
    EXPECT_EQ(parts.size(), 1u);
}

}  // namespace
}  // namespace quorlax
