/*
 * Checks the planner that reorders the curves of a page and picks where each is entered, to
 * shorten pen-up travel while cutting inner curves before those that contain them. Small hand-made
 * pages pin the nesting and entry rules; seeded random pages check general properties such as
 * unchanged curves and bounds and no added travel. Planning may rotate closed curves and reverse
 * open ones, so curves are matched through the canonical form from CanonOf, and by exact points
 * where start and direction matter. The last test passes a planned page on to BuildNodes and
 * checks the nodes.
 */
#include "core/plan/cut_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../job/job_test_support.h"
#include "core/app/settings.h"
#include "core/job/job_settings.h"
#include "core/job/node_list.h"
#include "core/job/point_stream.h"

namespace quorlax {
namespace {

using Points = std::vector<PlotPoint>;

// Returns five points with the first repeated at the end, because a curve is exactly closed only
// when both ends are equal. The ring starts at its lowest x and y and runs along the lower edge
// first.
Points Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// Updates the bounds of the new curve only; a test that needs page bounds or tool extents must
// compute them itself.
CCurve& Add(COnePage& page, int32_t tool, const Points& points) {
    CCurve& c = page.AppendNewCurve();
    c.ToolType = tool;
    for (const PlotPoint& p : points) {
        c.AddPoint(p.x, p.y);
    }
    c.ComputeBounds();
    return c;
}

// A curve in a form that ignores where a closed curve starts and which way an open one runs.
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using Canon = std::pair<int32_t, Pairs>;
// An exactly closed curve loses its repeated last point, and the smallest of its rotations stands
// for it. Its reverse is not tried, so a closed curve that was turned round shows up as a
// different one. Any other curve, even one whose ends nearly meet, is represented by the smaller
// of its two directions: (9, 1), (1, 1) and (1, 1), (9, 1) both give the latter.
Canon CanonOf(const CCurve& c) {
    Pairs p;
    for (const PlotPoint& q : c.Points) {
        p.emplace_back(q.x, q.y);
    }
    if (p.size() >= 4 && p.front() == p.back()) {
        p.pop_back();
        Pairs best = p;
        // The unrotated list is already in best, so size - 1 steps cover every start.
        for (size_t r = 1; r < p.size(); ++r) {
            std::rotate(p.begin(), p.begin() + 1, p.end());
            best = std::min(best, p);
        }
        return {c.ToolType, best};
    }
    const Pairs rev(p.rbegin(), p.rend());
    return {c.ToolType, std::min(rev, p)};
}

// Sorting removes the list order, while repeated curves still count: two equal curves give two
// entries.
std::vector<Canon> Multiset(const COnePage& page) {
    std::vector<Canon> all;
    for (const auto& c : page.Curves) {
        all.push_back(CanonOf(*c));
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Where each curve (found by its first point set) stands in the planned page.
size_t IndexOfCurveWith(const COnePage& page, const Points& points) {
    CCurve probe;
    for (const PlotPoint& p : points) {
        probe.AddPoint(p.x, p.y);
    }
    const Canon want = CanonOf(probe);
    for (size_t i = 0; i < page.Curves.size(); ++i) {
        const Canon have = CanonOf(*page.Curves[i]);
        // Only the points are compared, since the probe has no tool set; of two curves with the
        // same points the first is found.
        if (have.second == want.second) {
            return i;
        }
    }
    // No match gives the page size, which is no valid index and so cannot equal an expected
    // position.
    return page.Curves.size();
}

// A block letter: an outline with rectangular counters inside it (listed after it, as design
// programs write them).
struct Letter {
    Points outline;
    std::vector<Points> counters;
};
// Counters are 600 by 500 and start 800 apart, so two fit: the second reaches y + 1600 of 2000. A
// third would reach y + 2400 and stick out of the outline.
Letter BlockLetter(int32_t x, int32_t y, int counters) {
    Letter l;
    l.outline = Rect(x, y, 1200, 2000);
    for (int k = 0; k < counters; ++k) {
        l.counters.push_back(Rect(x + 300, y + 300 + k * 800, 600, 500));
    }
    return l;
}

TEST(CutPlanInsideFirst, NestedRingsAreCutFromTheInsideOut) {
    COnePage page;
    std::vector<Points> rings;
    for (int k = 0; k < 5; ++k) {
        // Each ring lies 200 inside the one before, from 4000 wide down to 2400. Listed from the
        // outside in, four of the five come after the ring that holds them, hence the count of 4.
        rings.push_back(Rect(1000 + k * 200, 1000 + k * 200, 4000 - k * 400, 4000 - k * 400));
        Add(page, ToolFullCut, rings.back());
    }
    EXPECT_EQ(CountHolesAfterPart(page), 4u);
    // A parent is the index of the nearest container, not of the outermost one, and -1 means none.
    const std::vector<int32_t> parents = NestingParents(page);
    EXPECT_EQ(parents, (std::vector<int32_t>{-1, 0, 1, 2, 3}));
    const PlanResult r = PlanCutOrder(page);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.holesAfterPartBefore, 4u);
    EXPECT_EQ(CountHolesAfterPart(page), 0u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(IndexOfCurveWith(page, rings[static_cast<size_t>(k)]),
                  static_cast<size_t>(4 - k));
    }
}

TEST(CutPlanInsideFirst, CountersComeBeforeTheirLettersInBothKnives) {
    COnePage page;
    std::vector<Letter> letters;
    for (int k = 0; k < 6; ++k) {
        // k % 3 gives 0, 1, 2, 0, 1, 2 counters, six in all and each listed after its outline,
        // which is the count expected below.
        letters.push_back(BlockLetter(k * 1500, 0, k % 3));
        const int32_t tool = k < 3 ? ToolHalfCut : ToolFullCut;
        Add(page, tool, letters.back().outline);
        for (const Points& c : letters.back().counters) {
            Add(page, tool, c);
        }
    }
    // A pen drawing the same outline around everything is no container of cut curves.
    Add(page, ToolPen, Rect(-100, -100, 9500, 2300));
    const size_t late = CountHolesAfterPart(page);
    EXPECT_EQ(late, 6u);
    PlanCutOrder(page);
    EXPECT_EQ(CountHolesAfterPart(page), 0u);
    for (const Letter& l : letters) {
        const size_t outline = IndexOfCurveWith(page, l.outline);
        for (const Points& c : l.counters) {
            EXPECT_LT(IndexOfCurveWith(page, c), outline);
        }
    }
}

TEST(CutPlanInsideFirst, HolesThenPartsThenTheFrame) {
    COnePage page;
    const Points frame = Rect(0, 0, 20000, 10000);
    Add(page, ToolFullCut, frame);
    std::vector<Points> parts;
    std::vector<Points> holes;
    // Four parts with three holes each and the frame make 17 curves in three levels. Hole h of
    // part k is stored at k * 3 + h, which the check below uses.
    for (int k = 0; k < 4; ++k) {
        parts.push_back(Rect(1000 + k * 4500, 1000, 4000, 8000));
        Add(page, ToolFullCut, parts.back());
        for (int h = 0; h < 3; ++h) {
            holes.push_back(Rect(1500 + k * 4500, 1500 + h * 2500, 3000, 2000));
            Add(page, ToolFullCut, holes.back());
        }
    }
    PlanCutOrder(page);
    EXPECT_EQ(CountHolesAfterPart(page), 0u);
    EXPECT_EQ(IndexOfCurveWith(page, frame), page.Curves.size() - 1);
    for (int k = 0; k < 4; ++k) {
        const size_t part = IndexOfCurveWith(page, parts[static_cast<size_t>(k)]);
        for (int h = 0; h < 3; ++h) {
            EXPECT_LT(IndexOfCurveWith(page, holes[static_cast<size_t>(k * 3 + h)]), part);
        }
    }
}

TEST(CutPlanInsideFirst, TouchingAndNearlyClosedCurvesAreDecidedByTheClosureRule) {
    struct Case {
        const char* what;
        Points outer;
        Points inner;
        bool inside;
    };
    // An outer curve holds others while its ends are at most 12 apart in x and in y; at 13 it is
    // open and holds nothing. The inner curve may be open. Of two equal curves neither holds the
    // other, since each would then have to be cut first.
    const std::vector<Case> cases = {
        {"hole touching the outline at a corner",
         Rect(0, 0, 4000, 4000),
         {{0, 0}, {1000, 500}, {1500, 1500}, {500, 1000}, {0, 0}},
         true},
        {"hole sharing part of an edge", Rect(0, 0, 4000, 4000), Rect(0, 1000, 1000, 1000), true},
        {"outline whose ends are 12 apart",
         {{12, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 12}},
         Rect(1000, 1000, 1000, 1000),
         true},
        {"outline whose ends are 13 apart",
         {{13, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}},
         Rect(1000, 1000, 1000, 1000),
         false},
        {"hole whose ends are 10 apart",
         Rect(0, 0, 4000, 4000),
         {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1010}},
         true},
        {"slit (open cut) inside a part",
         Rect(0, 0, 4000, 4000),
         {{1000, 1000}, {3000, 3000}},
         true},
        {"equal curves", Rect(0, 0, 4000, 4000), Rect(0, 0, 4000, 4000), false},
        {"side by side, sharing an edge", Rect(0, 0, 4000, 4000), Rect(4000, 0, 4000, 4000), false},
        {"overlapping", Rect(0, 0, 4000, 4000), Rect(3000, 3000, 4000, 4000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COnePage page;
        Add(page, ToolFullCut, c.outer);
        Add(page, ToolFullCut, c.inner);
        EXPECT_EQ(NestingParents(page), (std::vector<int32_t>{-1, c.inside ? 0 : -1}));
        EXPECT_EQ(CountHolesAfterPart(page), c.inside ? 1u : 0u);
        PlanCutOrder(page);
        EXPECT_EQ(CountHolesAfterPart(page), 0u);
        // Different knives never constrain each other.
        COnePage mixed;
        Add(mixed, ToolHalfCut, c.outer);
        Add(mixed, ToolFullCut, c.inner);
        EXPECT_EQ(NestingParents(mixed), (std::vector<int32_t>{-1, -1}));
    }
}

// A frame of many points (a flattened circle) is tested through its bands of edges: parts
// inside it, in its corners outside, and one touching it from inside are told apart as with a
// frame of few points.
TEST(CutPlanInsideFirst, AFrameOfManyPointsHoldsThePartsInsideIt) {
    for (int points : {64, 4000}) {
        SCOPED_TRACE(points);
        COnePage page;
        Points circle;
        const double r = 20000;
        for (int k = 0; k < points; ++k) {
            // k = 0 gives (40000, 20000), the point that the last part touches.
            const double a = 2 * 3.14159265358979 * k / points;
            circle.push_back({static_cast<int32_t>(std::lround(20000 + r * std::cos(a))),
                              static_cast<int32_t>(std::lround(20000 + r * std::sin(a)))});
        }
        // Copies the first point instead of computing one more, so both ends are equal whatever
        // the rounding did.
        circle.push_back(circle.front());
        Add(page, ToolFullCut, circle);
        Add(page, ToolFullCut, Rect(18000, 18000, 4000, 4000));  // inside
        // Its corner nearest the centre is (2000, 2000), about 25456 away and so beyond the radius
        // of 20000, though the part lies within the circle's bounding box. Comparing bounds alone
        // would take it as inside.
        Add(page, ToolFullCut, Rect(500, 500, 1500, 1500));      // in the corner, outside
        // Touches the frame at its point (40000, 20000).
        Add(page, ToolFullCut,
            {{36000, 19900},
             {39900, 19900},
             {40000, 20000},
             {39900, 20100},
             {36000, 20100},
             {36000, 19900}});
        const std::vector<int32_t> parents = NestingParents(page);
        EXPECT_EQ(parents, (std::vector<int32_t>{-1, 0, -1, 0}));
        PlanCutOrder(page);
        EXPECT_EQ(IndexOfCurveWith(page, circle), 3u);
    }
}

TEST(CutPlanEntries, ClosedCurvesAreRotatedToTheNearestCornerNeverReversed) {
    for (int32_t tool : {ToolPen, ToolFullCut}) {
        COnePage page;
        // Starts at its far corner, runs anticlockwise.
        Add(page, tool, {{5000, 5000}, {1000, 5000}, {1000, 1000}, {5000, 1000}, {5000, 5000}});
        PlanCutOrder(page);
        const PointList& p = page.Curves[0]->Points;
        EXPECT_EQ((Points(p.begin(), p.end())),
                  (Points{{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}, {1000, 1000}}));
    }
}

TEST(CutPlanEntries, AKnifePrefersACornerWithinTwoMillimetres) {
    // A square with a point in the middle of its lower edge, which lies nearer the head than
    // the corner by less (first) or more (second) than the knife's allowance.
    struct Case {
        int32_t tool;
        int32_t cornerX;  // lower left corner; the middle point stands at x 4000
        PlotPoint entry;
    };
    // The head stands 50 mm below the middle point.
    const std::vector<Case> cases = {
        {ToolFullCut, 3600, {3600, 2000}},  // the corner about 1 mm further: the knife takes it
        {ToolHalfCut, 3600, {3600, 2000}},
        {ToolPen, 3600, {4000, 2000}},      // a pen takes the nearest point
        {ToolFullCut, 3300, {4000, 2000}},  // the corner 3 mm further: the nearest point
    };
    for (const Case& c : cases) {
        COnePage page;
        const int32_t x = c.cornerX;
        Add(page, c.tool,
            {{x + 4000, 2000},
             {x + 4000, 6000},
             {x, 6000},
             {x, 2000},
             {4000, 2000},
             {x + 4000, 2000}});
        PlanOptions o;
        // From here the middle point is 2000 away. The corner at x 3600 is about 2040 away, 40
        // further and within the 80 that make two millimetres at 40 units each. At x 3300 it is
        // about 2119 away, 119 further, so the knife too takes the middle point.
        o.start = {4000, 0};
        PlanCutOrder(page, o);
        EXPECT_EQ(page.Curves[0]->Points.front(), c.entry) << c.tool << " " << c.cornerX;
    }
}

TEST(CutPlanEntries, OpenCurvesAreReversedUnlessDirectionsAreKept) {
    for (bool keep : {false, true}) {
        for (int32_t tool : {ToolPen, ToolHalfCut}) {
            COnePage page;
            Add(page, tool, {{9000, 100}, {100, 100}});
            Add(page, tool, {{100, 2000}, {9000, 2000}});
            PlanOptions o;
            o.keepDirections = keep;
            PlanCutOrder(page, o);
            if (keep) {
                // The order may change, the directions not.
                for (const auto& c : page.Curves) {
                    EXPECT_TRUE(c->Points.front() == (PlotPoint{9000, 100}) ||
                                c->Points.front() == (PlotPoint{100, 2000}));
                }
            } else {
                // Nearest end first, then on from where it ends.
                EXPECT_EQ(page.Curves[0]->Points.front(), (PlotPoint{100, 100}));
                // The first line, entered at (100, 100), ends at (9000, 100), so the second is
                // nearer by its far end and is turned as well.
                EXPECT_EQ(page.Curves[1]->Points.front(), (PlotPoint{9000, 2000}));
            }
        }
    }
}

TEST(CutPlanEntries, NearlyClosedCurvesKeepTheirStartAndDirection) {
    COnePage page;
    // The ends are 10 apart, near enough to count as closed for nesting but not equal. The curve
    // keeps its first point (5000, 5000) although (1000, 1000) lies nearer the origin.
    const Points nearly = {{5000, 5000}, {1000, 5000}, {1000, 1000}, {5000, 1000}, {5000, 4990}};
    Add(page, ToolFullCut, Rect(20000, 0, 100, 100));
    Add(page, ToolFullCut, nearly);
    PlanCutOrder(page);
    const PointList& p = page.Curves[0]->Points;
    EXPECT_EQ((Points(p.begin(), p.end())), nearly);
}

// Pages of random curves of every kind, mixed tools.
COnePage RandomPage(unsigned seed, size_t curves) {
    // A seed repeats its page with the same standard library, but another library's distributions
    // may draw differently, so tests using these pages check relations and not fixed coordinates.
    // The page can hold more curves than asked for, because one kind adds two and an empty curve
    // is appended last.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> coord(0, 40000);
    std::uniform_int_distribution<int32_t> size(100, 3000);
    std::uniform_int_distribution<int> kind(0, 5);
    const int32_t tools[] = {ToolPen, ToolHalfCut, ToolFullCut, 3};
    COnePage page;
    for (size_t i = 0; i < curves; ++i) {
        const int32_t tool = tools[rng() % 4];
        // Each value has its own declarator, which fixes the order of the draws.
        const int32_t x = coord(rng), y = coord(rng), s = size(rng);
        switch (kind(rng)) {
            case 0:
            case 1:
                Add(page, tool, Rect(x, y, s, s / 2 + 50));
                break;
            case 2:
                Add(page, tool, {{x, y}, {x + s, y + s / 3}, {x + s / 2, y + s}});
                break;
            case 3:
                Add(page, tool, {{x, y}, {x + s, y}, {x + s, y + s}, {x + 5, y + 3}});
                break;
            case 4:
                Add(page, tool, {{x, y}});
                break;
            default:
                // A square with one of half its size inside, listed outer first, so that the
                // planner has an order to correct.
                Add(page, tool, Rect(x, y, s, s));
                Add(page, tool, Rect(x + s / 4, y + s / 4, s / 2, s / 2));
                break;
        }
    }
    page.AppendNewCurve();  // no points: stays where it is
    page.ComputeBounds();
    page.ComputeToolExtents();
    return page;
}

TEST(CutPlanResult, SameCurvesBoundsAndExtentsNeverMoreTravel) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        COnePage page = RandomPage(seed, 60 * seed);
        const auto before = Multiset(page);
        const std::vector<int32_t> toolsBefore = [&] {
            std::vector<int32_t> t;
            for (const auto& c : page.Curves) {
                t.push_back(c->ToolType);
            }
            return t;
        }();
        const auto bounds = std::make_tuple(page.MinX, page.MaxX, page.MinY, page.MaxY,
                                            page.PenMaxX, page.PenMaxY, page.CutMaxX, page.CutMaxY);
        const double travel = PenUpTravel(page);
        const PlanResult r = PlanCutOrder(page);
        EXPECT_EQ(Multiset(page), before);
        EXPECT_DOUBLE_EQ(r.travelBefore, travel);
        EXPECT_DOUBLE_EQ(r.travelAfter, PenUpTravel(page));
        EXPECT_LE(r.travelAfter, travel);
        EXPECT_LE(r.travelAfter, GreedyNearestTravel(page));
        EXPECT_EQ(CountHolesAfterPart(page), 0u);
        // Every list position keeps its tool (other codes and empty curves stay in place).
        for (size_t i = 0; i < page.Curves.size(); ++i) {
            EXPECT_EQ(page.Curves[i]->ToolType, toolsBefore[i]);
        }
        EXPECT_TRUE(page.Curves.back()->Points.empty());
        page.ComputeBounds();
        page.ComputeToolExtents();
        EXPECT_EQ(std::make_tuple(page.MinX, page.MaxX, page.MinY, page.MaxY, page.PenMaxX,
                                  page.PenMaxY, page.CutMaxX, page.CutMaxY),
                  bounds);
    }
}

TEST(CutPlanResult, AGoodFileOrderIsKept) {
    COnePage page;
    for (int k = 0; k < 5; ++k) {
        // Each line ends 100 before the next begins, so the list already is the short way from the
        // origin. Travel can be compared exactly because nothing moves.
        Add(page, ToolFullCut, {{k * 1000, 0}, {k * 1000 + 900, 0}});
    }
    const auto before = Multiset(page);
    const PlanResult r = PlanCutOrder(page);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.travelAfter, r.travelBefore);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(page.Curves[static_cast<size_t>(k)]->Points.front(), (PlotPoint{k * 1000, 0}));
    }
}

TEST(CutPlanResult, PlanningAPlannedPageChangesNothing) {
    for (unsigned seed = 11; seed <= 14; ++seed) {
        COnePage page = RandomPage(seed, 150);
        PlanCutOrder(page);
        std::vector<Points> once;
        for (const auto& c : page.Curves) {
            // Exact points are kept here, as the canonical form would hide a closed curve being
            // rotated or an open one reversed by the second run.
            once.emplace_back(c->Points.begin(), c->Points.end());
        }
        const PlanResult again = PlanCutOrder(page);
        EXPECT_FALSE(again.changed) << seed;
        for (size_t i = 0; i < page.Curves.size(); ++i) {
            EXPECT_EQ(Points(page.Curves[i]->Points.begin(), page.Curves[i]->Points.end()),
                      once[i]);
        }
    }
}

TEST(CutPlanResult, SmallPages) {
    COnePage none;
    EXPECT_FALSE(PlanCutOrder(none).changed);
    EXPECT_EQ(GreedyNearestTravel(none), 0.0);

    COnePage one;
    // A single curve has no order to change, but turning it to start at (100, 100) counts as a
    // change.
    Add(one, ToolFullCut, {{4000, 4000}, {100, 100}});
    EXPECT_TRUE(PlanCutOrder(one).changed);
    EXPECT_EQ(one.Curves[0]->Points.front(), (PlotPoint{100, 100}));

    COnePage pens;
    // Listed from x 10000 back to 0. A closed curve ends where it starts, so from the left corner
    // of one square the nearest point of the next is its own left corner, 2000 further on.
    for (int k = 5; k >= 0; --k) {
        Add(pens, ToolPen, Rect(k * 2000, 0, 1000, 1000));
    }
    const PlanResult r = PlanCutOrder(pens);
    EXPECT_TRUE(r.changed);
    EXPECT_LT(r.travelAfter, r.travelBefore);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(pens.Curves[static_cast<size_t>(k)]->Points.front().x, k * 2000);
    }
}

TEST(CutPlanResult, TheGroupsStartWhereTheGroupBeforeEnded) {
    COnePage page;
    Add(page, ToolFullCut, {{0, 0}, {100, 0}});
    Add(page, ToolFullCut, {{20000, 0}, {20100, 0}});
    // Last in the list, yet the pen runs before the knife, and its end at (20000, 10) decides
    // where the cuts begin. List positions keep their tool, so the first curve is still a full
    // cut; planned from the origin, it would start at x 0.
    Add(page, ToolPen, {{0, 0}, {20000, 10}});
    PlanCutOrder(page);
    // The pen ends at the far side, so the knife starts there.
    EXPECT_GE(page.Curves[0]->Points.front().x, 20000);
}

// The stream with knife overcut and corners on, at 100 pulses per millimetre.
class CutPlanStream : public test::JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        Settings().SharpAngleCompensite = 50;
    }
};

TEST_F(CutPlanStream, APlannedPageStreamsTheSameKindsOfNodesWithinTheLimits) {
    COnePage page = RandomPage(21, 200);
    CNodeList nodes;
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodes), 0);
    // Captures nodes by reference, so the second call counts the rebuilt list. Planning may
    // reorder and turn curves but must leave the number of M nodes as it was.
    auto curveStarts = [&nodes] {
        size_t moves = 0;
        for (const Node& n : nodes.Nodes) {
            moves += n.type == 'M' ? 1 : 0;
        }
        return moves;
    };
    const size_t moves = curveStarts();
    PlanCutOrder(page);
    nodes = CNodeList{};
    ASSERT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodes), 0);
    EXPECT_EQ(curveStarts(), moves);
    std::string passes;
    const int curveSpeed = Settings().CurveCutSpeed;
    for (const Node& n : nodes.Nodes) {
        // M nodes are skipped and types 0 and 1 both count as pen, then equal neighbours collapse:
        // M 0 1 M 1 3 3 2 gives p32. A tool taken up again later would add a letter, as in p3p2.
        const char pass = n.type == 'M' ? 0 : n.type == '0' || n.type == '1' ? 'p' : n.type;
        if (pass != 0 && (passes.empty() || passes.back() != pass)) {
            passes += pass;
        }
        EXPECT_GE(n.speed, 0);
        EXPECT_LE(n.speed, std::max(160, curveSpeed));
        EXPECT_LE(n.lookAhead, std::max(n.speed, 0));
    }
    // All pen work, then the half cuts, then the full cuts.
    EXPECT_EQ(passes, "p32");
}

}  // namespace
}  // namespace quorlax
