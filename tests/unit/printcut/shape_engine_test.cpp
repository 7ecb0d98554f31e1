// The offset and clipping behind print and cut, checked against the true geometry.
#include <gtest/gtest.h>

#include "core/printcut/print_cut.h"
#include "geometry_util.h"

namespace quorlax {
namespace {

using namespace testgeo;

struct OffsetCase {
    const char* name;
    std::vector<RingMm> shapes;
    double distance;
    size_t outlines;  // outer outlines and holes
    size_t holes;
};

class OffsetAccuracy : public ::testing::TestWithParam<OffsetCase> {};

// Every point of every outline (its vertices and along its chords) lies at the offset from the
// source within the tolerance, the outline encloses the source and is outside it, and holes and
// merges come out as they should.
TEST_P(OffsetAccuracy, EveryPointLiesAtTheOffsetWithinTolerance) {
    const OffsetCase& c = GetParam();
    const std::vector<RingMm> out =
        ContourOutlines(c.shapes, ContourOptions{c.distance, CornerStyle::Round, ToolHalfCut});
    ASSERT_EQ(out.size(), c.outlines);
    size_t holes = 0;
    for (const RingMm& ring : out) {
        holes += Area(ring) < 0 ? 1 : 0;
        for (const PointMm& p : Sample(ring, true, 0.05)) {
            ASSERT_NEAR(DistanceToRings(p, c.shapes), c.distance, kOffsetToleranceMm)
                << c.name << " at " << p.x << "," << p.y;
            ASSERT_FALSE(InsideEvenOdd(p, c.shapes)) << c.name;
        }
    }
    EXPECT_EQ(holes, c.holes) << c.name;
    // Points of the source are inside the outlines (non-zero: holes are negative).
    for (const RingMm& shape : c.shapes) {
        for (const PointMm& p : shape) {
            int winding = 0;
            for (const RingMm& ring : out) {
                winding += InsideEvenOdd(p, {ring}) ? (Area(ring) > 0 ? 1 : -1) : 0;
            }
            EXPECT_EQ(winding, 1) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OffsetAccuracy,
    ::testing::Values(
        OffsetCase{"circle_0_5", {Circle(0, 0, 10, 180)}, 0.5, 1, 0},
        OffsetCase{"circle_3", {Circle(0, 0, 10, 180)}, 3, 1, 0},
        OffsetCase{"circle_20", {Circle(5, 7, 2, 64)}, 20, 1, 0},
        OffsetCase{"square_0_5", {Rect(0, 0, 20, 20)}, 0.5, 1, 0},
        OffsetCase{"square_7", {Rect(0, 0, 20, 20)}, 7, 1, 0},
        OffsetCase{"letter_0_5", LetterD(0, 0), 0.5, 2, 1},
        OffsetCase{"letter_2", LetterD(0, 0), 2, 2, 1},
        OffsetCase{"letter_5", LetterD(0, 0), 5, 2, 1},
        // The largest circle in the counter has a radius of 7 mm: an offset of 8
        // closes it.
        OffsetCase{"letter_closed_hole", LetterD(0, 0), 8, 1, 0},
        OffsetCase{"letter_20", LetterD(0, 0), 20, 1, 0},
        OffsetCase{"touching_squares", {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)}, 1, 1, 0},
        OffsetCase{"near_squares_merge", {Rect(0, 0, 10, 10), Rect(11, 0, 21, 10)}, 1, 1, 0},
        OffsetCase{"apart_squares", {Rect(0, 0, 10, 10), Rect(13, 0, 23, 10)}, 1, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Mitred corners meet where the sides' offsets meet: a square grows into a square.
TEST(OffsetCorners, MitredSquareKeepsItsCorners) {
    const std::vector<RingMm> out =
        ContourOutlines({Rect(0, 0, 20, 10)}, ContourOptions{2, CornerStyle::Mitre, ToolFullCut});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 4u);
    for (const PointMm& p : out[0]) {
        EXPECT_TRUE(std::abs(p.x + 2) < 1e-3 || std::abs(p.x - 22) < 1e-3) << p.x;
        EXPECT_TRUE(std::abs(p.y + 2) < 1e-3 || std::abs(p.y - 12) < 1e-3) << p.y;
    }
    // Round corners stay at the distance instead.
    const std::vector<RingMm> round =
        ContourOutlines({Rect(0, 0, 20, 10)}, ContourOptions{2, CornerStyle::Round, ToolFullCut});
    ASSERT_EQ(round.size(), 1u);
    EXPECT_GT(round[0].size(), 8u);
}

// A hole's orientation in the file does not matter: the ring inside is a hole either way.
TEST(OffsetHoles, InnerRingIsAHoleWhicheverWayItRuns) {
    for (bool reversed : {false, true}) {
        RingMm inner = Rect(5, 5, 15, 15);
        if (reversed) {
            std::reverse(inner.begin(), inner.end());
        }
        const std::vector<RingMm> out =
            DefaultShapeEngine().Offset({Rect(0, 0, 20, 20), inner}, {}, 1, CornerStyle::Round);
        ASSERT_EQ(out.size(), 2u) << reversed;
        EXPECT_EQ((Area(out[0]) < 0) + (Area(out[1]) < 0), 1) << reversed;
    }
}

// Open lines offset as strokes around them.
TEST(OffsetLines, OpenLineGetsAStrokeOutline) {
    const std::vector<RingMm> out =
        DefaultShapeEngine().Offset({}, {{{0, 0}, {10, 0}}}, 1, CornerStyle::Round);
    ASSERT_EQ(out.size(), 1u);
    for (const PointMm& p : Sample(out[0], true, 0.05)) {
        ASSERT_NEAR(SegmentDistance(p, {0, 0}, {10, 0}), 1, kOffsetToleranceMm);
    }
}

TEST(ClipOutside, LinesAreSplitWhereTheyCrossAnArea) {
    const std::vector<LineMm> out = DefaultShapeEngine().ClipOutside(
        {{{0, 5}, {30, 5}}}, {Rect(5, 0, 10, 10), Rect(20, 0, 25, 10)});
    ASSERT_EQ(out.size(), 3u);
    std::vector<std::pair<double, double>> spans;
    for (const LineMm& line : out) {
        ASSERT_EQ(line.size(), 2u);
        spans.emplace_back(std::min(line[0].x, line[1].x), std::max(line[0].x, line[1].x));
    }
    std::sort(spans.begin(), spans.end());
    const std::vector<std::pair<double, double>> expected{{0, 5}, {10, 20}, {25, 30}};
    EXPECT_EQ(spans, expected);
}

TEST(OffsetEmpty, NoShapesGiveNoOutlines) {
    EXPECT_TRUE(DefaultShapeEngine().Offset({}, {}, 2, CornerStyle::Round).empty());
    // Rings of fewer than three points enclose nothing.
    EXPECT_TRUE(DefaultShapeEngine().Offset({{{0, 0}, {1, 1}}}, {}, 2, CornerStyle::Round).empty());
}

}  // namespace
}  // namespace quorlax
