#include "core/layout/nesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/message.h"
#include "layout_check.h"

namespace quorlax {
namespace {

using test::ExpectSoundLayout;
using test::Rect;

// An L of 40 x 40 with arms 10 wide: a quarter of its bounds is the notch.
LayoutShape LShape() {
    return {{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}}, {}};
}

// A U 30 wide and 30 high with a pocket 10 wide and 20 deep.
LayoutShape UShape() {
    return {{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, {}};
}

LayoutPart Part(LayoutShape shape, int copies, std::vector<double> rotations) {
    LayoutPart part;
    part.shapes.push_back(std::move(shape));
    part.copies = copies;
    part.rotations = std::move(rotations);
    return part;
}

double TotalArea(const std::vector<LayoutPart>& parts) {
    double area = 0.0;
    for (const LayoutPart& p : parts) {
        for (const LayoutShape& s : p.shapes) {
            area += ShapeArea(s) * p.copies;
        }
    }
    return area;
}

struct NestCase {
    std::string name;
    std::vector<LayoutPart> parts;
    SheetSpec sheet;
    double seconds;
    size_t sheets;  // expected number of sheets
};

void PrintTo(const NestCase& c, std::ostream* os) {
    *os << c.name;
}

class NestLayout : public testing::TestWithParam<NestCase> {};

TEST_P(NestLayout, EveryCopyPlacedApartWithinTheSheetAsTurnsAllow) {
    const NestCase& c = GetParam();
    NestOptions options;
    options.sheet = c.sheet;
    options.seconds = c.seconds;
    options.threads = 2;
    const LayoutResult result = NestParts(c.parts, options);
    ExpectSoundLayout(c.parts, c.sheet, result);
    EXPECT_EQ(result.sheets.size(), c.sheets);
    EXPECT_TRUE(result.notPlaced.empty());
    EXPECT_GT(result.density, 0.0);
    EXPECT_LE(result.density, 1.0);
}

std::vector<NestCase> Cases() {
    std::vector<double> steps;
    for (int a = 0; a < 360; a += 30) {
        steps.push_back(a);
    }
    return {
        {"ConcaveHalfTurns",
         {Part(LShape(), 6, {0, 180}), Part(UShape(), 4, {0, 180}),
          Part(Rect(0, 0, 8, 15), 6, {0, 180})},
         {100, 0, 0},
         0.3,
         1},
        {"QuarterTurnsOnSheets",
         {Part(LShape(), 8, {0, 90, 180, 270}), Part(Rect(0, 0, 25, 12), 8, {0, 90, 180, 270})},
         {90, 90, 0},
         0.3,
         2},
        {"FreeTurnsInSteps",
         {Part(LShape(), 5, steps), Part(UShape(), 3, steps)},
         {120, 0, 0},
         0.3,
         1},
        {"GapKeptBetweenAndToEdges",
         {Part(LShape(), 6, {0, 180}), Part(UShape(), 4, {0, 90, 180, 270})},
         {100, 0, 3.0},
         0.3,
         1},
        {"FirstLayoutOnly",
         {Part(UShape(), 5, {0}), Part(Rect(0, 0, 9, 9), 5, {0})},
         {60, 0, 1.0},
         0.0,
         1},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, NestLayout, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<NestCase>& info) {
                             return info.param.name;
                         });

TEST(Nesting, ConcavePartsGoIntoEachOthersNotches) {
    // Two Ls, one turned half round, close into 50 x 40; by their bounds they would take 80.
    const std::vector<LayoutPart> parts{Part(LShape(), 2, {0, 180})};
    NestOptions options;
    options.sheet = {40, 0, 0};
    options.seconds = 0.2;
    options.threads = 2;
    const LayoutResult result = NestParts(parts, options);
    ExpectSoundLayout(parts, options.sheet, result);
    EXPECT_NEAR(result.usedLength, 50.0, 0.2);
    EXPECT_NEAR(result.density, TotalArea(parts) / (40.0 * result.usedLength), 1e-9);
}

TEST(Nesting, SmallPartsGoIntoTheUsPocketOnlyRoundTheOutline) {
    // Squares that fit the pocket (8 x 8 in 10 x 20) go there, beside the U, not into its walls.
    const std::vector<LayoutPart> parts{Part(UShape(), 1, {0}), Part(Rect(0, 0, 8, 8), 2, {0})};
    NestOptions options;
    options.sheet = {30, 0, 0};
    options.seconds = 0.2;
    options.threads = 1;
    const LayoutResult result = NestParts(parts, options);
    ExpectSoundLayout(parts, options.sheet, result);
    EXPECT_NEAR(result.usedLength, 30.0, 0.1);
}

TEST(Nesting, GarmentPiecesOfABenchmarkLayOutApart) {
    // The pieces of a standard benchmark (albano), scaled to a strip 1000 wide: their no-fit
    // polygons come with sliver holes where the union's pieces meet, where no piece may go.
    const std::vector<std::pair<int, LayoutRing>> items = {
        {2,
         {{0, 86},
          {966, 142},
          {1983, 0},
          {2185, 238},
          {2734, 217},
          {3000, 767},
          {2819, 900},
          {2819, 1360},
          {3000, 1493},
          {2734, 2043},
          {2185, 2022},
          {1983, 2260},
          {966, 2118},
          {0, 2174}}},
        {2, {{0, 0}, {3034, 0}, {3034, 261}, {0, 261}}},
        {4, {{0, 173}, {1761, 0}, {2183, 650}, {2183, 1010}, {1761, 1660}, {0, 1487}}},
        {4, {{74, 0}, {870, 119}, {1666, 0}, {1740, 125}, {870, 305}, {0, 125}}},
        {4,
         {{0, 0}, {411, 65}, {800, 0}, {1189, 65}, {1600, 0}, {1500, 368}, {800, 286}, {100, 368}}},
        {4, {{0, 0}, {936, 0}, {936, 659}, {0, 659}}},
        {2,
         {{56, 73},
          {1066, 143},
          {1891, 0},
          {2186, 288},
          {2573, 241},
          {2676, 926},
          {2594, 1366},
          {0, 1366}}},
        {2,
         {{0, 0},
          {2499, 0},
          {2705, 387},
          {2622, 934},
          {2148, 967},
          {1920, 1152},
          {1061, 1059},
          {0, 1125}}},
    };
    std::vector<LayoutPart> parts;
    for (const auto& [demand, ring] : items) {
        LayoutShape shape;
        for (const LayoutPoint& p : ring) {
            shape.outer.push_back({p.x * 1000.0 / 4900.0, p.y * 1000.0 / 4900.0});
        }
        parts.push_back(Part(shape, demand, {0, 180}));
    }
    NestOptions options;
    options.sheet = {1000, 0, 0};
    options.seconds = 0;
    const LayoutResult result = NestParts(parts, options);
    ExpectSoundLayout(parts, options.sheet, result);
    EXPECT_GT(result.density, 0.7);
}

TEST(Nesting, LeavesOutWhatCannotBeNestedAndSaysWhy) {
    static const std::atomic<int> english{1};
    SetLanguageSource(&english);
    LayoutPart flat;
    flat.shapes.push_back({{{0, 0}, {10, 0}, {20, 0}}, {}});
    flat.copies = 2;
    std::vector<LayoutPart> parts{Part(Rect(0, 0, 50, 50), 1, {0, 90}),
                                  Part(Rect(0, 0, 120, 10), 3, {0, 90}), flat,
                                  Part(Rect(0, 0, 10, 10), 2, {0})};
    NestOptions options;
    options.sheet = {100, 100, 2.0};
    options.seconds = 0.1;
    const LayoutResult result = NestParts(parts, options);
    ExpectSoundLayout(parts, options.sheet, result);
    ASSERT_EQ(result.notPlaced.size(), 2u);
    EXPECT_EQ(result.notPlaced[0].part, 1u);
    EXPECT_EQ(result.notPlaced[0].copies, 3);
    EXPECT_NE(result.notPlaced[0].reason.find("larger than the sheet"), std::string::npos);
    EXPECT_EQ(result.notPlaced[1].part, 2u);
    EXPECT_NE(result.notPlaced[1].reason.find("no area"), std::string::npos);
    ASSERT_EQ(result.sheets.size(), 1u);
    EXPECT_EQ(result.sheets[0].placements.size(), 3u);
    SetLanguageSource(nullptr);
}

TEST(Nesting, APartAsWideAsTheSheetStillFits) {
    const std::vector<LayoutPart> parts{Part(Rect(0, 0, 30, 50), 2, {0})};
    NestOptions options;
    options.sheet = {50, 0, 0};
    options.seconds = 0;
    const LayoutResult result = NestParts(parts, options);
    ExpectSoundLayout(parts, options.sheet, result);
    EXPECT_NEAR(result.usedLength, 60.0, 0.2);
}

TEST(Nesting, CancelStopsTheSearchWithTheBestLayoutSoFar) {
    const std::vector<LayoutPart> parts{Part(LShape(), 10, {0, 180}), Part(UShape(), 6, {0, 180})};
    std::atomic<bool> cancel{false};
    NestOptions options;
    options.sheet = {100, 0, 0};
    options.seconds = 60.0;
    options.threads = 2;
    options.cancel = &cancel;
    int calls = 0;
    options.progress = [&](double fraction, double best) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
        EXPECT_GT(best, 0.0);
        if (++calls == 3) {
            cancel = true;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    const LayoutResult result = NestParts(parts, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(result.cancelled);
    EXPECT_GE(calls, 3);
    ExpectSoundLayout(parts, options.sheet, result);
}

TEST(Nesting, TheOverlapCheckSeesOverlapAndDistance) {
    // The checks the layouts are held to, on known cases.
    const LayoutShape square = Rect(0, 0, 10, 10);
    Placement moved;
    moved.offset = {5, 5};
    EXPECT_NEAR(SharedArea(square, Placement{}, square, moved), 25.0, 1e-6);
    moved.offset = {13, 0};
    EXPECT_NEAR(SharedArea(square, Placement{}, square, moved), 0.0, 1e-9);
    EXPECT_NEAR(ShapeDistance(square, Placement{}, square, moved), 3.0, 1e-9);
    // A part inside another's hole overlaps nothing; on its material it does.
    LayoutShape frame = Rect(0, 0, 30, 30);
    frame.holes.push_back({{10, 10}, {10, 20}, {20, 20}, {20, 10}});
    Placement inHole;
    inHole.offset = {12, 12};
    EXPECT_NEAR(SharedArea(frame, Placement{}, Rect(0, 0, 5, 5), inHole), 0.0, 1e-9);
    inHole.offset = {2, 2};
    EXPECT_NEAR(SharedArea(frame, Placement{}, Rect(0, 0, 5, 5), inHole), 25.0, 1e-6);
    EXPECT_NEAR(ShapeArea(frame), 800.0, 1e-6);
}

TEST(Nesting, RingCrossingItselfIsTold) {
    EXPECT_FALSE(RingCrossesItself({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(RingCrossesItself({{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

// A frame 100 x 100 mm round a square hole of side hole (clockwise, as holes run).
LayoutShape Frame(double hole) {
    const double a = 50.0 - hole / 2.0;
    const double b = 50.0 + hole / 2.0;
    LayoutShape frame = test::Rect(0, 0, 100, 100);
    frame.holes.push_back({{a, a}, {a, b}, {b, b}, {b, a}});
    return frame;
}

// Small squares go into a large part's hole when the hole, less the gap all round, holds them;
// a hole too small by the gap takes none, nor does any hole with the filling turned off.
TEST(NestingHoles, SmallPartsGoIntoAHoleOnlyWhereTheyFitWithTheGap) {
    struct Case {
        double hole;
        bool fill;
        bool inside;  // the squares go into the hole
    };
    // Two squares of 20 mm need 20 + 20 + 3 x 2 = 46 mm of the hole across.
    for (const Case c :
         {Case{60, true, true}, {46.5, true, true}, {45, true, false}, {60, false, false}}) {
        SCOPED_TRACE(testing::Message() << "hole " << c.hole << (c.fill ? "" : " unfilled"));
        LayoutPart frame;
        frame.shapes.push_back(Frame(c.hole));
        frame.rotations = {0};
        const std::vector<LayoutPart> parts{frame, Part(Rect(0, 0, 20, 20), 2, {0})};
        NestOptions options;
        options.sheet = {110, 0, 2};
        options.seconds = 0.2;
        options.threads = 1;
        options.fillHoles = c.fill;
        const LayoutResult result = NestParts(parts, options);
        ExpectSoundLayout(parts, options.sheet, result);
        ASSERT_EQ(result.sheets.size(), 1u);
        // The frame, 2 mm from the edge, leaves 6 mm of the width: outside the hole the squares
        // go after it, past 122 mm.
        EXPECT_EQ(result.usedLength < 110.0, c.inside) << result.usedLength;
        if (!c.inside) {
            continue;
        }
        // Each square lies inside the hole, the gap from its edges.
        const Placement* placedFrame = nullptr;
        for (const Placement& p : result.sheets[0].placements) {
            if (p.part == 0) {
                placedFrame = &p;
            }
        }
        ASSERT_NE(placedFrame, nullptr);
        LayoutShape hole;
        const LayoutRing holeRing = Frame(c.hole).holes[0];
        for (const LayoutPoint& q : holeRing) {
            hole.outer.push_back(PlacePoint(*placedFrame, q));
        }
        std::reverse(hole.outer.begin(), hole.outer.end());
        for (const Placement& p : result.sheets[0].placements) {
            if (p.part != 1) {
                continue;
            }
            const LayoutShape& square = parts[1].shapes[0];
            EXPECT_NEAR(SharedArea(hole, {}, square, p), 400.0, 1e-3);
            // Unturned, the square's corners and the hole's are the gap apart along both axes.
            const LayoutPoint low = PlacePoint(p, {0, 0});
            const LayoutPoint high = PlacePoint(p, {20, 20});
            const LayoutPoint holeLow = PlacePoint(*placedFrame, holeRing[0]);
            const LayoutPoint holeHigh = PlacePoint(*placedFrame, holeRing[2]);
            EXPECT_GE(low.x - holeLow.x, 2.0 - 0.002);
            EXPECT_GE(low.y - holeLow.y, 2.0 - 0.002);
            EXPECT_GE(holeHigh.x - high.x, 2.0 - 0.002);
            EXPECT_GE(holeHigh.y - high.y, 2.0 - 0.002);
        }
    }
}

}  // namespace
}  // namespace quorlax
