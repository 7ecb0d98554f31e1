// Print and cut: the weeding plan, bridges and the page commands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/printcut/print_cut.h"
#include "geometry_util.h"

namespace quorlax {
namespace {

using namespace testgeo;

double PathLength(const LineMm& line) {
    double length = 0.0;
    for (size_t i = 1; i < line.size(); ++i) {
        length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    }
    return length;
}

// The ring as a closed path that starts at its vertex first.
LineMm Closed(RingMm ring, size_t first = 0) {
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(first), ring.end());
    return ring;
}

// A sheet of stickers: two rows of circles and a letter with a hole.
std::vector<RingMm> StickerSheet() {
    std::vector<RingMm> shapes;
    for (int col = 0; col < 3; ++col) {
        shapes.push_back(Circle(20 + col * 30, 20, 10, 90));
    }
    for (RingMm& ring : LetterD(12, 45)) {
        shapes.push_back(std::move(ring));
    }
    shapes.push_back(Rect(45, 45, 85, 75));
    return shapes;
}

// Every cut of the plan keeps the margin from every shape and never enters one.
void ExpectClearOfShapes(const WeedingPlan& plan, const std::vector<RingMm>& shapes,
                         double margin) {
    auto check = [&](const LineMm& line, bool closed) {
        for (const PointMm& p : Sample(line, closed, 0.1)) {
            ASSERT_FALSE(InsideEvenOdd(p, shapes)) << p.x << "," << p.y;
            ASSERT_GE(DistanceToRings(p, shapes), margin - kOffsetToleranceMm) << p.x << "," << p.y;
        }
    };
    check(plan.frame, true);
    for (const LineMm& line : plan.lines) {
        check(line, false);
    }
}

TEST(Weeding, FrameAndLinesNeverCrossAShape) {
    const std::vector<RingMm> shapes = StickerSheet();
    for (double margin : {0.5, 2.0, 4.0}) {
        const WeedingPlan plan = PlanWeeding(shapes, {}, WeedingOptions{margin, true});
        ASSERT_EQ(plan.frame.size(), 4u);
        // The frame is the shapes' box grown by the margin.
        EXPECT_NEAR(plan.frame[0].x, 10 - margin, kOffsetToleranceMm);
        EXPECT_NEAR(plan.frame[0].y, 10 - margin, kOffsetToleranceMm);
        EXPECT_NEAR(plan.frame[2].x, 90 + margin, kOffsetToleranceMm);
        EXPECT_NEAR(plan.frame[2].y, 75 + margin, kOffsetToleranceMm);
        EXPECT_FALSE(plan.lines.empty());
        ExpectClearOfShapes(plan, shapes, margin);
    }
}

// The line halfway between the centres of the middle circle and the rectangle (x = 57.5) crosses
// both: it is cut away inside their outlines at the margin.
TEST(Weeding, LineIsSplitWhereItCrossesAShape) {
    const std::vector<RingMm> shapes = StickerSheet();
    const WeedingPlan plan = PlanWeeding(shapes, {}, WeedingOptions{2, true});
    std::vector<LineMm> pieces;
    for (const LineMm& line : plan.lines) {
        if (std::abs(line.front().x - 57.5) < 1e-6 && std::abs(line.back().x - 57.5) < 1e-6) {
            pieces.push_back(line);
        }
    }
    // Below the circle, and between the circle and the rectangle.
    ASSERT_EQ(pieces.size(), 2u);
    double total = 0.0;
    for (const LineMm& line : pieces) {
        total += PathLength(line);
    }
    // The frame is 69 mm high; the circle's outline (radius 12) takes 2 * sqrt(144 - 7.5^2) mm
    // of the line, the rectangle's 34 mm.
    EXPECT_NEAR(total, 69 - 2 * std::sqrt(144 - 56.25) - 34, 0.01);
}

TEST(Weeding, WithoutLinesOnlyTheFrame) {
    const WeedingPlan plan = PlanWeeding(StickerSheet(), {}, WeedingOptions{3, false});
    EXPECT_EQ(plan.frame.size(), 4u);
    EXPECT_TRUE(plan.lines.empty());
    EXPECT_TRUE(PlanWeeding({}, {}, WeedingOptions{3, true}).frame.empty());
}

// The distance along a closed path from a to b, forwards.
double Forward(double a, double b, double total) {
    const double d = std::fmod(b - a, total);
    return d < 0 ? d + total : d;
}

struct BridgeCase {
    const char* name;
    LineMm path;
    bool closed;
    BridgeOptions options;
    size_t gaps;
    // The distance between neighbouring gap centres: none expected when 0, the path's length
    // shared out when negative.
    double pitch;
    std::vector<double> corners;  // positions along the path where it turns by 90 degrees
};

class Bridges : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(Bridges, GapsHaveTheirLengthAndSpacingAndAvoidCorners) {
    const BridgeCase& c = GetParam();
    const std::vector<BridgeGap> gaps = PlanBridges(c.path, c.closed, c.options);
    ASSERT_EQ(gaps.size(), c.gaps) << c.name;
    const double total = PathLength(c.closed ? [&] {
        LineMm p = c.path;
        p.push_back(p.front());
        return p;
    }()
                                             : c.path);
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_NEAR(gaps[i].end - gaps[i].start, c.options.gapMm, 1e-9) << c.name;
        for (double corner : c.corners) {
            // The corner lies outside the gap and its clearance.
            const double clear = kBridgeClearanceMm - 1e-9;
            // Closed: the corner lies on the way from the gap's end round to its start.
            const double after = Forward(gaps[i].end, corner, total);
            const double before = Forward(corner, gaps[i].start, total);
            const bool outside =
                c.closed ? after >= clear && before >= clear &&
                               after + before <= total - c.options.gapMm + 1e-6
                         : corner - gaps[i].end >= clear || gaps[i].start - corner >= clear;
            EXPECT_TRUE(outside) << c.name << " gap " << i << " corner " << corner;
        }
        if (c.pitch != 0 && i + 1 < gaps.size()) {
            const double centre = (gaps[i].start + gaps[i].end) / 2;
            const double next = (gaps[i + 1].start + gaps[i + 1].end) / 2;
            const double pitch = c.pitch > 0 ? c.pitch : total / static_cast<double>(gaps.size());
            EXPECT_NEAR(next - centre, pitch, 1e-6) << c.name;
        }
    }
    // The pieces left hold the rest of the path.
    const std::vector<LineMm> pieces = SplitAtGaps(c.path, c.closed, gaps);
    EXPECT_EQ(pieces.size(), c.closed ? std::max<size_t>(gaps.size(), 1) : gaps.size() + 1);
    double cut = 0.0;
    for (const LineMm& piece : pieces) {
        cut += PathLength(piece);
    }
    EXPECT_NEAR(cut, total - static_cast<double>(gaps.size()) * c.options.gapMm, 1e-6) << c.name;
}

// A 40 mm square from its first corner, and from halfway along its first side.
const RingMm kSquare = Rect(0, 0, 40, 40);

// A square whose corners are rounded into three 30-degree steps 0.2 mm apart: turns of 90
// degrees in all, which count as a corner even though no one vertex turns by more than 30.
RingMm SteppedSquare() {
    RingMm out;
    const double r = 0.4;
    const PointMm centres[] = {{40 - r, r}, {40 - r, 40 - r}, {r, 40 - r}, {r, r}};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i <= 3; ++i) {
            const double a =
                -std::numbers::pi / 2 + k * std::numbers::pi / 2 + i * std::numbers::pi / 6;
            out.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
        }
    }
    return out;
}

// The stepped square from halfway along its bottom side: four gaps wanted at a quarter of the
// way round each fall on a stepped corner.
LineMm SteppedFromMidSide() {
    LineMm path{{20, 0}};
    for (const PointMm& p : SteppedSquare()) {
        path.push_back(p);
    }
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Bridges,
    ::testing::Values(
        BridgeCase{"square_by_spacing", Closed(kSquare), true, {2, 40, 0}, 4, 40, {0, 40, 80, 120}},
        BridgeCase{"square_by_count", Closed(kSquare), true, {1, 50, 8}, 8, 20, {0, 40, 80, 120}},
        // Started halfway along a side, the wanted places fall on the corners: the gaps move off.
        BridgeCase{"square_count_on_corners",
                   LineMm{{20, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}},
                   true,
                   {2, 50, 4},
                   4,
                   0,
                   {20, 60, 100, 140}},
        BridgeCase{"stepped_corners", SteppedFromMidSide(), true, {1, 50, 4}, 4, 0, {}},
        BridgeCase{"circle", Circle(0, 0, 20, 360), true, {1.5, 25, 0}, 5, -1, {}},
        // A circle too tight to hold a gap clear of turning.
        BridgeCase{"tight_circle", Circle(0, 0, 1, 60), true, {2, 5, 0}, 0, 0, {}},
        BridgeCase{"open_line", LineMm{{0, 0}, {100, 0}}, false, {2, 25, 0}, 4, 25, {0, 100}},
        BridgeCase{
            "open_l", LineMm{{0, 0}, {30, 0}, {30, 30}}, false, {2, 50, 2}, 2, 0, {0, 30, 60}},
        BridgeCase{"too_short", LineMm{{0, 0}, {4, 0}}, false, {2, 5, 0}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// On the stepped square, each gap with its clearance holds at most one of a corner's three
// 30-degree steps, though every wanted place falls in the middle of a corner.
TEST(BridgesCorners, SteppedCornersHoldNoGap) {
    const LineMm path = SteppedFromMidSide();
    const std::vector<BridgeGap> gaps = PlanBridges(path, true, BridgeOptions{1, 50, 4});
    ASSERT_EQ(gaps.size(), 4u);
    // Where along the path the steps are: every point but the first (on a straight side).
    std::vector<double> steps;
    double at = 0.0;
    for (size_t i = 1; i < path.size(); ++i) {
        at += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        steps.push_back(at);
    }
    for (const BridgeGap& g : gaps) {
        int inside = 0;
        for (double s : steps) {
            inside += s >= g.start - kBridgeClearanceMm && s <= g.end + kBridgeClearanceMm;
        }
        EXPECT_LE(inside, 1) << g.start;
    }
}

TEST(BridgeOptionsCheck, OutOfRangeValuesAreRefusedWithAReason) {
    EXPECT_TRUE(CheckBridgeOptions(BridgeOptions{1, 50, 0}).empty());
    EXPECT_FALSE(CheckBridgeOptions(BridgeOptions{0.1, 50, 0}).empty());
    EXPECT_FALSE(CheckBridgeOptions(BridgeOptions{std::nan(""), 50, 0}).empty());
    EXPECT_FALSE(CheckBridgeOptions(BridgeOptions{1, 1, 0}).empty());
    EXPECT_TRUE(CheckBridgeOptions(BridgeOptions{1, 1, 3}).empty());  // the count rules
    EXPECT_FALSE(CheckBridgeOptions(BridgeOptions{1, 50, -1}).empty());
    EXPECT_FALSE(CheckContourOptions(ContourOptions{0.4, CornerStyle::Round, ToolHalfCut}).empty());
    EXPECT_FALSE(CheckContourOptions(ContourOptions{21, CornerStyle::Round, ToolHalfCut}).empty());
    EXPECT_FALSE(CheckContourOptions(ContourOptions{2, CornerStyle::Round, ToolPen}).empty());
    EXPECT_TRUE(CheckContourOptions(ContourOptions{20, CornerStyle::Mitre, ToolFullCut}).empty());
    EXPECT_FALSE(CheckWeedingOptions(WeedingOptions{0, true}).empty());
    EXPECT_TRUE(CheckWeedingOptions(WeedingOptions{0.5, true}).empty());
}

// Page commands.

void AddCurve(COnePage& page, const LineMm& mm, bool close, int32_t tool, bool selected) {
    CCurve& c = page.AppendNewCurve();
    c.ToolType = tool;
    c.Selected = selected ? 1 : 0;
    for (const PointMm& p : mm) {
        c.AddPoint(RoundHalfUp(p.x * 40), RoundHalfUp(p.y * 40));
    }
    if (close) {
        c.Points.push_back(c.Points.front());
    }
    c.ComputeBounds();
}

// Stored points are plot units (0.025 mm): each coordinate may round by half a unit.
constexpr double kStoredTolerance = kOffsetToleranceMm + 0.0125 * 1.4143;

TEST(PageCommands, ContourCutsGoAroundTheClosedCurvesWithTheChosenTool) {
    for (int32_t tool : {ToolHalfCut, ToolFullCut}) {
        COnePage page;
        AddCurve(page, Circle(30, 30, 10, 120), true, ToolPen, false);
        AddCurve(page, Rect(60, 20, 80, 40), true, ToolPen, false);
        AddCurve(page, {{0, 0}, {100, 0}}, false, ToolPen, false);  // open: no contour
        const std::vector<RingMm> sources{CurveToMm(*page.Curves[0]), CurveToMm(*page.Curves[1])};
        ASSERT_EQ(AddContourCuts(page, ContourOptions{1.5, CornerStyle::Round, tool}), 2u);
        ASSERT_EQ(page.GetCount(), 5u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(page.CurveAt(i).Selected, 0);
        }
        for (size_t i = 3; i < 5; ++i) {
            const CCurve& c = page.CurveAt(i);
            EXPECT_EQ(c.ToolType, tool);
            EXPECT_EQ(c.Selected, 1);
            EXPECT_TRUE(IsClosedCurve(c));
            for (const PointMm& p : CurveToMm(c)) {
                ASSERT_NEAR(DistanceToRings(p, sources), 1.5, kStoredTolerance);
            }
        }
    }
}

TEST(PageCommands, ContourCutsOfTheSelectionOnly) {
    COnePage page;
    AddCurve(page, Rect(0, 0, 10, 10), true, ToolPen, true);
    AddCurve(page, Rect(50, 0, 60, 10), true, ToolPen, false);
    ASSERT_EQ(AddContourCuts(page, ContourOptions{2, CornerStyle::Mitre, ToolHalfCut}), 1u);
    const CCurve& c = page.CurveAt(2);
    EXPECT_EQ(c.MinX, -80);
    EXPECT_EQ(c.MaxX, 480);
    // Out of range, or nothing closed: the page stays as it is.
    COnePage open;
    AddCurve(open, {{0, 0}, {10, 0}}, false, ToolPen, false);
    EXPECT_EQ(AddContourCuts(open, ContourOptions{2, CornerStyle::Round, ToolHalfCut}), 0u);
    EXPECT_EQ(AddContourCuts(page, ContourOptions{30, CornerStyle::Round, ToolHalfCut}), 0u);
    EXPECT_EQ(page.GetCount(), 3u);
}

TEST(PageCommands, WeedingAddsAHalfCutFrameAndLines) {
    COnePage page;
    AddCurve(page, Rect(0, 0, 10, 10), true, ToolHalfCut, false);
    AddCurve(page, Rect(20, 0, 30, 10), true, ToolHalfCut, false);
    ASSERT_EQ(AddWeeding(page, WeedingOptions{2, true}), 2u);
    const CCurve& frame = page.CurveAt(2);
    EXPECT_TRUE(IsClosedCurve(frame));
    EXPECT_EQ(frame.ToolType, ToolHalfCut);
    EXPECT_EQ(frame.MinX, -80);
    EXPECT_EQ(frame.MaxX, 1280);
    const CCurve& line = page.CurveAt(3);
    EXPECT_EQ(line.ToolType, ToolHalfCut);
    EXPECT_EQ(line.MinX, 600);
    EXPECT_EQ(line.MaxX, 600);
    EXPECT_EQ(AddWeeding(page, WeedingOptions{0.1, true}), 0u);
}

TEST(PageCommands, BridgesSplitOnlyThroughCutsAndKeepTheirPlace) {
    COnePage page;
    AddCurve(page, Rect(0, 0, 40, 40), true, ToolFullCut, false);
    AddCurve(page, Rect(50, 0, 90, 40), true, ToolHalfCut, false);
    AddCurve(page, Rect(100, 0, 140, 40), true, ToolFullCut, false);
    ASSERT_EQ(AddBridges(page, BridgeOptions{2, 40, 0}), 8u);
    ASSERT_EQ(page.GetCount(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(page.CurveAt(i).ToolType, i == 4 ? ToolHalfCut : ToolFullCut) << i;
        if (i != 4) {
            EXPECT_NEAR(PathLength(CurveToMm(page.CurveAt(i))), 38, 0.05) << i;
        }
    }
    EXPECT_LT(page.CurveAt(3).MaxX, 41 * 40);
    EXPECT_GT(page.CurveAt(5).MinX, 99 * 40);
    // With a selection, only the selected through cut.
    COnePage chosen;
    AddCurve(chosen, Rect(0, 0, 40, 40), true, ToolFullCut, true);
    AddCurve(chosen, Rect(50, 0, 90, 40), true, ToolFullCut, false);
    EXPECT_EQ(AddBridges(chosen, BridgeOptions{2, 0, 2}), 2u);
    EXPECT_EQ(chosen.GetCount(), 3u);
    EXPECT_EQ(chosen.CurveAt(0).Selected, 1);
    EXPECT_EQ(chosen.CurveAt(1).Selected, 1);
}

}  // namespace
}  // namespace quorlax
