#include "core/job/job_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../model/model_builders.h"
#include "job_test_support.h"

namespace quorlax::test {
namespace {

// 100 pulses per millimetre, the job's origin away from the machine's zero, both knives offset
// from the pen, and a 40 mm margin between the page shown and the page worked.
HeadMapping TestMapping() {
    HeadMapping m;
    m.originX = 1000;
    m.originY = -500;
    m.xScale = 2.5;
    m.yScale = 2.5;
    m.halfCutX = 300;
    m.halfCutY = -200;
    m.fullCutX = -150;
    m.fullCutY = 400;
    m.pageShiftY = 1600;
    return m;
}

// Page order full cut, pen, half cut, pen: the stream works pen, pen, half, full.
COnePage MixedPage() {
    COnePage page;
    page.Curves.push_back(MakeCurvePtr(Square(4000, 2000, 800), ToolFullCut));
    page.Curves.push_back(MakeCurvePtr({{0, 0}, {400, 0}, {400, 400}, {0, 400}}, ToolPen));
    page.Curves.push_back(MakeCurvePtr(Square(2000, 0, 1200), ToolHalfCut));
    page.Curves.push_back(MakeCurvePtr({{0, 2000}, {1000, 2400}, {2000, 2000}}, ToolPen));
    return page;
}

struct HeadSample {
    double x;  // machine pulses
    double y;
    double along;  // pulses along the stream path
};

// What the machine does with the page: the stream's points in pulses, the head walking along
// them in steps that fall between points.
std::vector<HeadSample> WalkHead(const COnePage& page, const HeadMapping& m, double step) {
    const std::vector<PulsePoint> path = StreamHeadPath(page, m);
    std::vector<HeadSample> samples;
    double along = 0;  // path length up to point i - 1
    double next = 0;   // of the next sample
    for (size_t i = 1; i < path.size(); ++i) {
        const double dx = path[i].x - path[i - 1].x;
        const double dy = path[i].y - path[i - 1].y;
        const double len = std::hypot(dx, dy);
        for (; next < along + len; next += step) {
            const double t = (next - along) / len;
            samples.push_back({path[i - 1].x + dx * t, path[i - 1].y + dy * t, next});
        }
        along += len;
    }
    samples.push_back({path.back().x, path.back().y, along});
    return samples;
}

TEST(HeadMapping, MapsHeadPulsesOntoThePageShownPerTool) {
    const HeadMapping m = TestMapping();
    struct Case {
        int32_t tool;
        int32_t headX;
        int32_t headY;
        double pageX;
        double pageY;
    };
    const Case cases[] = {
        {ToolPen, 1000, -500, 0, -1600},      {ToolPen, 3500, 4500, 1000, 400},
        {ToolHalfCut, 3800, 4300, 1000, 400}, {ToolFullCut, 3350, 4900, 1000, 400},
        {ToolPen, 0, 0, -400, 200 - 1600},
    };
    for (const Case& c : cases) {
        const PagePoint p = m.ToPage(c.headX, c.headY, c.tool);
        EXPECT_NEAR(p.x, c.pageX, 1e-9) << c.tool << " " << c.headX;
        EXPECT_NEAR(p.y, c.pageY, 1e-9) << c.tool << " " << c.headY;
    }
}

class HeadMappingSettings : public JobTest {};

TEST_F(HeadMappingSettings, TakesCalibrationOffsetsAndMarginFromTheSettings) {
    Settings().PLTSCALE = 1016;
    Settings().XOutputPer1m = 10010;
    Settings().HalfCutOffsetX = 25;  // 2.5 mm
    Settings().FullCutOffsetY = -12;
    Settings().YStartPlotPos = 10;
    const HeadMapping m = HeadMapping::From(JobSettings::FromSettings(), 7, 9, true);
    EXPECT_NEAR(m.xScale, 100.0 / 40 * 1016 * 10 / 10010, 1e-12);
    EXPECT_NEAR(m.yScale, 100.0 / 40 * 1016 * 10 / 10000, 1e-12);
    EXPECT_EQ(m.halfCutX, 250);
    EXPECT_EQ(m.fullCutY, -120);
    EXPECT_EQ(m.pageShiftY, 400);
    EXPECT_EQ(HeadMapping::From(JobSettings::FromSettings(), 7, 9, false).pageShiftY, 0);
    Settings().XPulsePerMm = 0.0;
    EXPECT_FALSE(HeadMapping::From(JobSettings::FromSettings(), 0, 0, true).Valid());
    EXPECT_TRUE(
        CJobTrack(MixedPage(), HeadMapping::From(JobSettings::FromSettings(), 0, 0, true)).Empty());
}

TEST(JobTrack, StreamOrderIsPenThenHalfCutsThenFullCuts) {
    COnePage page = MixedPage();
    page.Curves.push_back(MakeCurvePtr({{0, 0}, {1, 1}}, 3));  // no tool of the machine
    page.Curves.push_back(MakeCurvePtr({{0, 0}, {1, 1}}, 0));  // pen class
    EXPECT_EQ(StreamCurveOrder(page), (std::vector<size_t>{1, 3, 5, 2, 0}));
}

TEST(JobTrack, FollowsTheHeadAlongTheStreamBetweenPointsAndWithOffsets) {
    const COnePage page = MixedPage();
    const HeadMapping m = TestMapping();
    CJobTrack track(page, m);
    ASSERT_FALSE(track.Empty());
    const std::vector<HeadSample> samples = WalkHead(page, m, 137.0);
    ASSERT_GT(samples.size(), 50u);
    EXPECT_NEAR(track.TotalLength(), samples.back().along, 1e-6);
    double previous = 0;
    std::vector<int32_t> tools;
    for (const HeadSample& s : samples) {
        ASSERT_TRUE(track.Update(static_cast<int32_t>(std::lround(s.x)),
                                 static_cast<int32_t>(std::lround(s.y))))
            << s.along;
        EXPECT_GE(track.WorkedLength(), previous);
        EXPECT_NEAR(track.WorkedLength(), s.along, 2.0) << s.along;
        previous = track.WorkedLength();
        if (tools.empty() || tools.back() != track.CurrentTool()) {
            tools.push_back(track.CurrentTool());
        }
    }
    EXPECT_EQ(tools, (std::vector<int32_t>{ToolPen, ToolHalfCut, ToolFullCut}));
    EXPECT_DOUBLE_EQ(track.Fraction(), 1.0);
}

TEST(JobTrack, NeverGoesBackAndIgnoresPositionsOffThePath) {
    const COnePage page = MixedPage();
    const HeadMapping m = TestMapping();
    CJobTrack track(page, m);
    // The head on the half cut's far corner.
    ASSERT_TRUE(track.Update(m.originX + 300 + 3200 * 2.5, m.originY - 200 + 1200 * 2.5));
    const double worked = track.WorkedLength();
    EXPECT_GT(worked, 0);
    // Back on the first pen curve: it was worked before, nothing ahead passes there.
    EXPECT_FALSE(track.Update(m.originX + 200 * 2.5, m.originY));
    EXPECT_EQ(track.WorkedLength(), worked);
    // Jogged far off the page during a pause.
    EXPECT_FALSE(track.Update(m.originX + 900000, m.originY + 900000));
    EXPECT_EQ(track.WorkedLength(), worked);
    // A little behind on the same stroke.
    EXPECT_TRUE(track.Update(m.originX + 300 + 3200 * 2.5, m.originY - 200 + 1100 * 2.5));
    EXPECT_EQ(track.WorkedLength(), worked);
}

TEST(JobTrack, PrefersTheCloserLaterLineOfDenseHatching) {
    // Lines 1 mm apart (40 plot units), worked one after the other.
    COnePage page;
    for (int32_t k = 0; k < 5; ++k) {
        page.Curves.push_back(MakeCurvePtr({{0, 40 * k}, {4000, 40 * k}}, ToolPen));
    }
    HeadMapping m = TestMapping();
    CJobTrack track(page, m);
    ASSERT_TRUE(track.Update(m.originX + 3000 * 2.5, m.originY));
    // The head at the start of the next line, which lies within the tolerance of this one.
    ASSERT_TRUE(track.Update(m.originX + 0, m.originY + 40 * 2.5));
    const double line = 4000 * 2.5;
    const double move = std::hypot(line, 100.0);
    EXPECT_NEAR(track.WorkedLength(), line + move, 1.0);
}

// A horizontal pen line, then a vertical one crossing it in its middle: 100 mm from the origin
// to the first, 200 mm each, the move between them 141 mm (100 pulses per mm).
COnePage CrossingLines() {
    COnePage page;
    page.Curves.push_back(MakeCurvePtr({{0, 4000}, {8000, 4000}}, ToolPen));
    page.Curves.push_back(MakeCurvePtr({{4000, 0}, {4000, 8000}}, ToolPen));
    return page;
}

TEST(JobTrack, StartsAtTheOriginThoughALaterCurvePassesThere) {
    COnePage page;
    page.Curves.push_back(MakeCurvePtr({{8000, 8000}, {12000, 8000}}, ToolPen));
    page.Curves.push_back(MakeCurvePtr(Square(0, 0, 2000), ToolPen));
    const HeadMapping m = TestMapping();
    CJobTrack track(page, m);
    EXPECT_NEAR(
        track.TotalLength(),
        std::hypot(8000, 8000) * 2.5 + 4000 * 2.5 + std::hypot(12000, 8000) * 2.5 + 8000 * 2.5,
        1e-6);
    ASSERT_TRUE(track.Update(m.originX, m.originY, 0.0));
    EXPECT_EQ(track.WorkedLength(), 0.0);
    ASSERT_TRUE(track.Update(m.originX + 2000 * 2.5, m.originY + 2000 * 2.5, 0.5));
    EXPECT_NEAR(track.WorkedLength(), std::hypot(2000, 2000) * 2.5, 1e-6);
}

TEST(JobTrack, LooksNoFurtherAheadThanTheHeadCanHaveTravelled) {
    const HeadMapping m = TestMapping();
    // On the vertical line only, 25 mm up it: 466.4 mm along the path.
    const int32_t onSecondX = m.originX + 4000 * 2.5;
    const int32_t onSecondY = m.originY + 1000 * 2.5;
    const double alongSecond = 10000 + 20000 + std::hypot(4000, 4000) * 2.5 + 2500;
    struct Case {
        double seconds;  // of the position on the vertical line
        bool matched;
    };
    // At 100 mm/s from the origin, where it was seen at the start.
    const Case cases[] = {{1.0, false}, {4.0, false}, {4.7, true}, {-1.0, true}, {NAN, true}};
    for (const Case& c : cases) {
        CJobTrack track(CrossingLines(), m);
        track.SetTopSpeed(10000);
        ASSERT_TRUE(track.Update(m.originX, m.originY, 0.0));
        EXPECT_EQ(track.Update(onSecondX, onSecondY, c.seconds), c.matched) << c.seconds;
        EXPECT_NEAR(track.WorkedLength(), c.matched ? alongSecond : 0.0, 1.0) << c.seconds;
    }
    // Before any match: from the start, with half a second for the first report of the
    // machine working to come.
    {
        CJobTrack track(CrossingLines(), m);
        track.SetTopSpeed(10000);
        EXPECT_FALSE(track.Update(onSecondX, onSecondY, 4.0));
        EXPECT_TRUE(track.Update(onSecondX, onSecondY, 4.2));
    }
    // Nor further than it can have travelled since it was last seen on the path: half way to
    // the first line after 4 s, it cannot be on the second 0.5 s later.
    CJobTrack track(CrossingLines(), m);
    track.SetTopSpeed(10000);
    ASSERT_TRUE(track.Update(m.originX, m.originY + 5000, 4.0));
    EXPECT_FALSE(track.Update(onSecondX, onSecondY, 4.5));
    EXPECT_TRUE(track.Update(onSecondX, onSecondY, 8.0));
    EXPECT_NEAR(track.WorkedLength(), alongSecond, 1.0);
}

TEST(JobTrack, AHeadSeenFasterRaisesTheTopSpeed) {
    const HeadMapping m = TestMapping();
    CJobTrack track(CrossingLines(), m);
    track.SetTopSpeed(10000);
    ASSERT_TRUE(track.Update(m.originX, m.originY, 0.0));
    // 5000 pulses in 0.1 s.
    ASSERT_TRUE(track.Update(m.originX, m.originY + 5000, 0.1));
    EXPECT_NEAR(track.TopSpeed(), 1.5 * 50000, 1e-6);
    track.SetTopSpeed(-1);
    EXPECT_EQ(track.TopSpeed(), 0.0);
}

TEST(JobTrack, LooksAFewThousandPointsAheadMoreWhileNothingMatches) {
    // 9000 points of tiny zigzag at the origin, then a line far away.
    PointList zigzag;
    for (int32_t k = 0; k < 9000; ++k) {
        zigzag.push_back({(k % 2) * 4, 0});
    }
    COnePage page;
    page.Curves.push_back(MakeCurvePtr(std::move(zigzag), ToolPen));
    page.Curves.push_back(MakeCurvePtr({{40000, 40000}, {44000, 40000}}, ToolPen));
    const HeadMapping m = TestMapping();
    CJobTrack track(page, m);
    const int32_t x = m.originX + 42000 * 2.5;
    const int32_t y = m.originY + 40000 * 2.5;
    EXPECT_FALSE(track.Update(x, y));
    EXPECT_FALSE(track.Update(x, y));
    EXPECT_TRUE(track.Update(x, y));
    EXPECT_GT(track.Fraction(), 0.5);
}

TEST(JobTrack, StrokesLeaveOutTheMovesAndEndAtTheWorkedPoint) {
    COnePage page;
    page.Curves.push_back(MakeCurvePtr({{0, 0}, {400, 0}}, ToolPen));
    page.Curves.push_back(MakeCurvePtr({{1000, 0}, {1000, 400}}, ToolPen));
    HeadMapping m = TestMapping();
    m.pageShiftY = 0;
    CJobTrack track(page, m);
    ASSERT_TRUE(track.Update(m.originX + 1000 * 2.5, m.originY + 100 * 2.5));
    std::vector<std::pair<PagePoint, PagePoint>> strokes;
    track.ForEachStroke(0, track.WorkedLength(),
                        [&](PagePoint a, PagePoint b) { strokes.emplace_back(a, b); });
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_DOUBLE_EQ(strokes[0].first.x, 0);
    EXPECT_DOUBLE_EQ(strokes[0].second.x, 400);
    EXPECT_DOUBLE_EQ(strokes[1].first.y, 0);
    EXPECT_NEAR(strokes[1].second.x, 1000, 1e-9);
    EXPECT_NEAR(strokes[1].second.y, 100, 1e-9);
    // Only the new part when drawing on from an earlier length.
    strokes.clear();
    track.ForEachStroke(400 * 2.5 + 600 * 2.5 + 50 * 2.5, track.WorkedLength(),
                        [&](PagePoint a, PagePoint b) { strokes.emplace_back(a, b); });
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].first.y, 50, 1e-9);
    double drawn = 0;
    double moved = 0;
    track.SplitLength(0, track.TotalLength(), drawn, moved);
    EXPECT_NEAR(drawn, 800 * 2.5, 1e-9);
    EXPECT_NEAR(moved, 600 * 2.5, 1e-9);
}

}  // namespace
}  // namespace quorlax::test
