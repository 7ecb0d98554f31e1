/*
 * Checks two parts of the import that need no drawing file: splitting arcs, cubics and splines
 * into chords, and the table that maps colours and cut names to pens. The curve tests call the
 * functions directly and measure the chords against the exact curve. The table tests point AppDir
 * at an empty temporary folder before loading, so that the first load finds no file and shows the
 * defaults.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/import/colour_pens.h"
#include "core/import/flatten.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

TEST(FlattenTest, ArcsGetTheStepsTheirRadiusNeeds) {
    struct Case {
        double radiusMm;
        double sweep;
        int steps;
    } cases[] = {
        {5, kTwoPi, 45},                             // a 10 mm circle
        {0.5, kTwoPi, 15},                           // a 1 mm circle
        {1000, kTwoPi, 629},                         // a 2 m circle
        {1000, kTwoPi / 4, 158}, {0.01, kTwoPi, 1},  // smaller than a plot unit
    };
    for (const Case& c : cases) {
        // The factor 40 turns millimetres into plot units: 5 mm is 200 units. With half a unit of
        // tolerance a step may span 2·acos(1 - 0.5/200), about 0.1414 rad, so a full turn takes
        // 44.4 steps, rounded up to 45.
        EXPECT_EQ(ArcStepCount(c.radiusMm * 40, c.sweep), c.steps) << c.radiusMm;
    }
    // Every chord of those steps stays within half a plot unit of the circle.
    for (double r : {20.0, 200.0, 40000.0}) {
        const int n = ArcStepCount(r, kTwoPi);
        // The gap is widest at a chord's middle, half a step from either end. For r = 200 and n =
        // 45 it is about 0.49.
        const double sagitta = r * (1 - std::cos(kTwoPi / n / 2));
        EXPECT_LE(sagitta, kChordTolerance) << r;
    }
}

TEST(FlattenTest, BezierChordsStayWithinTheTolerance) {
    std::vector<Vec2> out;
    const Vec2 p0{0, 0}, p1{0, 4000}, p2{4000, 4000}, p3{4000, 0};
    AppendCubic(p0, p1, p2, p3, out);
    ASSERT_GT(out.size(), 10u);
    EXPECT_DOUBLE_EQ(out.back().x, 4000);
    // The curve's point halfway between two chord ends lies within the tolerance of the chord.
    const size_t n = out.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        // Chord k covers t from k/n to (k+1)/n, which relies on equal parameter steps. The start
        // point is not in out, hence p0 for the first chord.
        const double t = (k + 0.5) / n;
        const double u = 1 - t;
        // The terms of control points whose coordinate is 0 are dropped: p0 and p1 in x, p0 and p3
        // in y.
        const double x = 3 * u * t * t * 4000 + t * t * t * 4000;
        const double y = 3 * u * u * t * 4000 + 3 * u * t * t * 4000;
        const Vec2 a = k == 0 ? p0 : out[k - 1];
        const Vec2 b = out[k];
        // The cross product divided by the chord's length is the distance at right angles to it.
        const double d = std::fabs((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) /
                         std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_LE(d, kChordTolerance) << k;
    }
}

TEST(FlattenTest, SplinesRefuseKnotsThatDoNotFit) {
    std::vector<Vec2> out;
    const std::vector<Vec2> control{{0, 0}, {10, 10}, {20, 0}};
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots, not four.
    EXPECT_FALSE(AppendSpline(2, {0, 0, 1, 1}, control, {}, out));
    // The count fits here, but the knots fall from 1 to 0.5.
    EXPECT_FALSE(AppendSpline(2, {0, 0, 0, 1, 0.5, 1}, control, {}, out));
    EXPECT_TRUE(AppendSpline(2, {0, 0, 0, 1, 1, 1}, control, {}, out));
    EXPECT_DOUBLE_EQ(out.front().x, 0);
    EXPECT_DOUBLE_EQ(out.back().x, 20);
}

class ColourPensTest : public ImportTest {};

TEST_F(ColourPensTest, TheTableFollowsThePenSettingsUntilTheOperatorWritesOne) {
    TempDir dir;
    Settings().AppDir = dir.Path();
    ColourPenTable t = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    EXPECT_EQ(t.PenFor(0xFF0000), 4);
    EXPECT_EQ(t.PenFor(0x0000FF), 9);
    EXPECT_EQ(t.PenFor(0x000000), 1);
    EXPECT_EQ(t.PenFor(0x123456), 1);
    Settings().FCPenNumber = 1;
    Settings().HCPenNumber = 2;
    t = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    EXPECT_EQ(t.PenFor(0xFF0000), 1);
    EXPECT_EQ(t.PenFor(0x0000FF), 2);
    // Other colours get the lowest pen that no knife uses: 1 beside pens 4 and 9, but 3 once the
    // knives hold 1 and 2.
    EXPECT_EQ(t.PenFor(0x000000), 3);

    // Lines that cannot be read are left out; the rest of the file counts.
    WriteFile(ColourPenPath(),
              "[ColourPens]\n00ff00=7\nFF0000=300\nnot a colour=5\n0000FF=x\nOther=8\n");
    t = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.PenFor(0x00FF00), 7);
    // Red's line was refused for its pen 300, and red does not regain its default: it falls to
    // Other, which is kept outside entries.
    EXPECT_EQ(t.PenFor(0xFF0000), 8);
    EXPECT_EQ(ParseColourText("#A0b1C2"), 0xA0B1C2u);
    EXPECT_EQ(ParseColourText("A0B1C"), std::nullopt);
    EXPECT_EQ(ColourText(0x0000FF), "0000FF");
}

// Without a file the table follows the knives' pens it is handed, whatever the record holds.
TEST_F(ColourPensTest, TheDefaultTableFollowsThePensHanded) {
    TempDir dir;
    Settings().AppDir = dir.Path();
    const ColourPenTable t = LoadColourPens(ColourPenPath(), ToolPens{1, 3});
    EXPECT_EQ(t.PenFor(0xFF0000), 1);
    EXPECT_EQ(t.PenFor(0x0000FF), 3);
    EXPECT_EQ(t.PenFor(0x123456), 2);
    EXPECT_EQ(t.PenForCutName("CutContour"), 1);
    EXPECT_EQ(t.PenForCutName("KissCut"), 3);
}

TEST_F(ColourPensTest, TheDialogsLinesReadBackOrNameTheFirstBadLine) {
    ColourPenTable t = DefaultColourPens(ToolPensOf(Settings()));
    EXPECT_EQ(ColourPenLines(t), "FF0000=4\n0000FF=9\n000000=1\n");
    // 0 means that every line was read; otherwise the result is the number of the first bad line,
    // counted from 1 with blank lines included.
    EXPECT_EQ(ParseColourPenLines("ff00ff = 4\n\n#00FF00=12\r\n", t), 0);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.PenFor(0xFF00FF), 4);
    EXPECT_EQ(t.PenFor(0x00FF00), 12);
    for (const auto& [text, line] : {std::pair{"FF0000=4\nred=4", 2}, std::pair{"FF0000=256", 1},
                                     std::pair{"\n\nFF0000", 3}, std::pair{"FF0000=-1", 1}}) {
        EXPECT_EQ(ParseColourPenLines(text, t), line) << text;
        EXPECT_EQ(t.entries.size(), 2u) << "unchanged after " << text;
    }
}

}  // namespace
}  // namespace quorlax::test
