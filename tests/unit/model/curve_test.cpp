/*
 * Pins down the geometry of a single CCurve: rounding, clean-up of points, direction,
 * point-in-polygon, smoothing, shearing and copying. Most tests build a curve from a literal point
 * list, run one operation and compare the exact integer points that result. One test instead
 * builds curves on several threads to check that their pooled memory is not shared.
 */
#include "core/model/curve.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model_builders.h"

namespace quorlax {
namespace {

// Sets the points directly, so bounds and length are not computed. A test that needs them has to
// call ComputeBounds or the measuring method first.
CCurve MakeCurve(PointList points, int32_t tool = ToolPen) {
    CCurve curve;
    curve.Points = std::move(points);
    curve.ToolType = tool;
    return curve;
}

TEST(Curve, NewCurveIsEmptyPenUnselected) {
    CCurve curve;
    EXPECT_TRUE(curve.Points.empty());
    EXPECT_EQ(curve.ToolType, ToolPen);
    EXPECT_EQ(curve.Selected, 0);
}

// Halves go up, toward positive infinity, so -2.5 gives -2 and -1.5 gives -1. Values somewhat
// outside the 32-bit range stop at its ends, while 1e80 of either sign gives 1. 69.81317008 is
// 40000 times 0.1 degree in radians, the height used by the shear test.
TEST(Curve, RoundHalfUp) {
    struct Case {
        double v;
        int32_t expected;
    } cases[] = {{2.5, 3},   {-2.5, -2},       {-2.6, -3},        {-2.4, -2},
                 {0.49, 0},  {-0.5, 0},        {-1.5, -1},        {1e80, 1},
                 {-1e80, 1}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {69.81317008, 70}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfUp(c.v), c.expected) << c.v;
    }
}

// The length is summed over the points that remain. In both cases the step is 3 by 4, so it
// measures 5.
TEST(Curve, RemoveDuplicatesAndMeasure) {
    CCurve curve = MakeCurve({{0, 0}, {0, 0}, {3, 4}});
    curve.RemoveDuplicatesAndMeasure();
    EXPECT_EQ(curve.Points, (PointList{{0, 0}, {3, 4}}));
    EXPECT_DOUBLE_EQ(curve.Length, 5.0);

    CCurve runs = MakeCurve({{1, 1}, {1, 1}, {1, 1}, {4, 5}, {4, 5}, {4, 5}});
    runs.RemoveDuplicatesAndMeasure();
    EXPECT_EQ(runs.Points, (PointList{{1, 1}, {4, 5}}));
    EXPECT_DOUBLE_EQ(runs.Length, 5.0);
}

// A middle point goes when the steps before and after it have the same direction, whatever their
// lengths: (1,2) then (2,4) merges. A line that doubles back, as from x = 2 to x = 1, turns by
// half a circle and keeps its point.
TEST(Curve, RemoveCollinear) {
    struct Case {
        PointList in, out;
    } cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}, {2, 3}}, {{0, 0}, {2, 2}, {2, 3}}},
        {{{0, 0}, {2, 0}, {1, 0}}, {{0, 0}, {2, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
        {{{0, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
        {{{0, 0}, {1, 2}, {3, 6}}, {{0, 0}, {3, 6}}},
        // Nearly parallel steps: short ones differ in angle, while atan2 cannot tell these long
        // ones apart, and the exact atan2 values decide.
        {{{0, 0}, {1000, 1001}, {1999, 2001}}, {{0, 0}, {1000, 1001}, {1999, 2001}}},
        {{{-1073741824, -1073741825}, {0, 0}, {1073741823, 1073741824}},
         {{-1073741824, -1073741825}, {1073741823, 1073741824}}},
    };
    for (Case& c : cases) {
        CCurve curve = MakeCurve(c.in);
        curve.RemoveCollinear();
        EXPECT_EQ(curve.Points, c.out);
    }
}

// Curves and their point lists come from a shared pool: curves made, grown point by point
// (through every cell size and past the largest) and destroyed on several threads at once never
// share memory.
TEST(Curve, CurvesMadeOnSeveralThreadsStayApart) {
    constexpr int kThreads = 4;
    constexpr int kCurves = 20000;
    // The outer vector has its full size before the threads start, so each thread touches only its
    // own inner vector and no lock is needed.
    std::vector<std::vector<std::unique_ptr<CCurve>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made] {
            for (int round = 0; round < 3; ++round) {
                // Clearing frees the curves of the previous round while other threads allocate, so
                // cells are reused under contention.
                made[t].clear();
                for (int i = 0; i < kCurves; ++i) {
                    auto curve = std::make_unique<CCurve>();
                    curve->ToolType = t;
                    curve->MinX = i;
                    for (int n = 0; n < i % 40; ++n) {
                        curve->AddPoint(t, i + n);
                    }
                    made[t].push_back(std::move(curve));
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<const CCurve*> seen;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kCurves; ++i) {
            const CCurve& c = *made[t][static_cast<size_t>(i)];
            ASSERT_EQ(c.ToolType, t);
            ASSERT_EQ(c.MinX, i);
            ASSERT_EQ(c.Points.size(), static_cast<size_t>(i % 40));
            for (size_t n = 0; n < c.Points.size(); ++n) {
                ASSERT_EQ(c.Points[n], (PlotPoint{t, i + static_cast<int32_t>(n)}));
            }
            // All curves are still alive here, so a repeated address would mean that one cell was
            // handed out twice.
            ASSERT_TRUE(seen.insert(&c).second);
        }
    }
}

// The direction follows from the first and last point, by the larger of the two distances. Equal
// distances, as in (0,0) to (10,10), count as X, and a curve that ends where it starts has none.
TEST(Curve, DirectionCodes) {
    struct Case {
        PointList points;
        int32_t expected;
    } cases[] = {
        {{{0, 0}, {10, 10}}, DirPosX},       {{{10, 0}, {0, 3}}, DirNegX},
        {{{0, 0}, {1, 5}}, DirPosY},         {{{0, 5}, {1, 0}}, DirNegY},
        {{{0, 0}, {5, 5}, {0, 0}}, DirNone}, {{{7, 7}}, DirNone},
    };
    for (Case& c : cases) {
        CCurve curve = MakeCurve(c.points);
        EXPECT_EQ(curve.ComputeDirection(), c.expected);
        EXPECT_EQ(curve.Direction, c.expected);
    }
}

// The left edge counts as inside and the right edge does not. A single point encloses nothing, not
// even itself.
TEST(Curve, IsInsideOnEdges) {
    CCurve square = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(square.IsInside(5, 5));
    EXPECT_TRUE(square.IsInside(0, 5));
    EXPECT_FALSE(square.IsInside(10, 5));
    EXPECT_FALSE(square.IsInside(15, 5));
    EXPECT_FALSE(MakeCurve({{0, 0}}).IsInside(0, 0));
}

TEST(Curve, SmoothMergesCloseNeighboursButNeverTheFirstPoint) {
    CCurve curve = MakeCurve({{0, 0}, {100, 0}, {102, 0}, {300, 0}});
    // The points at 100 and 102 are 2 apart and become their midpoint 101.
    curve.Smooth();
    EXPECT_EQ(curve.Points, (PointList{{0, 0}, {101, 0}, {300, 0}}));

    CCurve first = MakeCurve({{0, 0}, {1, 0}, {200, 0}});
    first.Smooth();
    EXPECT_EQ(first.Points.front(), (PlotPoint{0, 0}));
}

// The sums are -201 and -7. Halved they are -100.5 and -3.5, which lose their fractions and become
// -100 and -3.
TEST(Curve, SmoothHalvesTowardZero) {
    CCurve curve = MakeCurve({{0, 0}, {-101, -3}, {-100, -4}, {-500, 0}});
    curve.Smooth();
    EXPECT_EQ(curve.Points, (PointList{{0, 0}, {-100, -3}, {-500, 0}}));
}

TEST(Curve, ShearZeroChangesNothingNegativeRaisesLeft) {
    CCurve curve = MakeCurve({{0, 0}, {40000, 0}});
    curve.Shear(0.0, 40000);
    EXPECT_EQ(curve.Points, (PointList{{0, 0}, {40000, 0}}));
    // The point at the full width stays put, while the one at x = 0 rises by 69.81, rounded to 70.
    curve.Shear(-0.1 * 3.14159265359 / 180, 40000);
    EXPECT_EQ(curve.Points, (PointList{{0, 70}, {40000, 0}}));
}

TEST(Curve, MoveByCopyFromReverse) {
    CCurve curve = MakeCurve({{1, 2}, {3, 4}}, ToolFullCut);
    curve.Selected = 1;
    // The points were set directly, so the bounds must be computed before MoveBy can shift them
    // along: MinX 1 becomes 11 and MaxY 4 becomes -6.
    curve.ComputeBounds();
    curve.MoveBy(10, -10);
    EXPECT_EQ(curve.Points, (PointList{{11, -8}, {13, -6}}));
    EXPECT_EQ(curve.MinX, 11);
    EXPECT_EQ(curve.MaxY, -6);

    CCurve copy;
    // This point must vanish, because CopyFrom replaces the list and does not add to it.
    copy.AddPoint(99, 99);
    copy.CopyFrom(curve);
    EXPECT_EQ(copy.Points, curve.Points);
    EXPECT_EQ(copy.ToolType, ToolFullCut);
    EXPECT_EQ(copy.Selected, 1);
    EXPECT_EQ(copy.MaxX, 13);

    copy.Reverse();
    EXPECT_EQ(copy.Points, (PointList{{13, -6}, {11, -8}}));
    EXPECT_EQ(copy.MinX, 11);
}

}  // namespace
}  // namespace quorlax
