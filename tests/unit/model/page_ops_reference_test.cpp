// The page operations against plain step-by-step versions of their definitions (erasing from
// the middle, comparing every pair), on random pages.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/app/settings.h"
#include "core/model/outlines.h"
#include "core/model/page_ops.h"
#include "model_builders.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::PointsOf;
using test::ToolsOf;

// The result is built by erasing in place: the point after the gap is tested against the same left
// neighbour, so a straight run shrinks to its two ends. (0,0), (10,0), (20,0), (20,10) loses
// (10,0), then keeps (20,0), where the direction changes from 0 to a quarter turn.
void RefRemoveCollinear(CCurve& c) {
    auto& p = c.Points;
    if (p.size() <= 2) {
        return;
    }
    size_t i = 1;
    while (i + 1 < p.size()) {
        const PlotPoint l = p[i - 1], m = p[i], r = p[i + 1];
        double a1 = std::atan2(static_cast<double>(r.y - m.y), static_cast<double>(r.x - m.x));
        double a2 = std::atan2(static_cast<double>(m.y - l.y), static_cast<double>(m.x - l.x));
        // Exact equality is meant: a reversal differs by pi and stays. A point equal to its left
        // neighbour has direction atan2(0, 0) = 0, so it goes only if the next step also points
        // along positive X.
        if (a1 == a2) {
            p.erase(p.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// Length is reset before the early return, so a curve with fewer than two points ends with 0 and
// not with a stale length. The sum runs from left to right over the surviving points, because the
// test compares lengths exactly and another order of additions could round differently.
void RefRemoveDuplicatesAndMeasure(CCurve& c) {
    c.Length = 0;
    auto& p = c.Points;
    if (p.size() < 2) {
        return;
    }
    size_t i = 0;
    while (i + 1 < p.size()) {
        if (p[i] == p[i + 1]) {
            p.erase(p.begin() + static_cast<long>(i));
        } else {
            c.Length += Distance(p[i], p[i + 1]);
            ++i;
        }
    }
}

// Pairs closer than a growing limit are merged into their midpoint. The first point never takes
// part, since j starts at 1, but the last one can be merged and so move. With X at 0, 10, 13, 30
// on one line, limit 4 merges 10 and 13 into 11, and limit 20 then merges 11 and 30 into 20.
void RefSmooth(CCurve& c) {
    auto& p = c.Points;
    for (double t : {4.0, 8.0, 12.0, 20.0, 26.0, 32.0}) {
        // The sweep count is checked against the current size, so merging also lowers the number
        // of sweeps still to come.
        for (size_t sweep = 0; sweep < p.size(); ++sweep) {
            for (size_t j = 1; j + 1 < p.size(); ++j) {
                PlotPoint a = p[j], b = p[j + 1];
                if (Distance(a, b) < t) {
                    p.erase(p.begin() + static_cast<long>(j), p.begin() + static_cast<long>(j) + 2);
                    // Integer division truncates towards zero, so 10 and 13 give 11. After the
                    // insert j moves on, so the midpoint meets its right neighbour only in a later
                    // sweep.
                    p.insert(p.begin() + static_cast<long>(j),
                             PlotPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
                }
            }
        }
    }
}

// Only neighbours are compared, so a closed curve keeps its equal first and last points. A curve
// whose points are all equal collapses to one point and is then removed like one that started with
// a single point.
void RefRemoveDuplicatePoints(COnePage& page) {
    size_t i = 0;
    while (i < page.GetCount()) {
        CCurve& c = page.CurveAt(i);
        bool remove = c.Points.size() <= 1;
        if (!remove) {
            for (size_t k = 0; k + 1 < c.Points.size();) {
                if (c.Points[k] == c.Points[k + 1]) {
                    c.Points.erase(c.Points.begin() + static_cast<long>(k) + 1);
                } else {
                    ++k;
                }
            }
            remove = c.Points.size() <= 1;
        }
        if (remove) {
            // The next curve slides into slot i, so i must not advance here or that curve would be
            // skipped.
            page.RemoveCurve(i);
        } else {
            ++i;
        }
    }
}

// A curve grows only at its end and only from later curves of the same tool that start exactly
// there. Reversed curves and earlier curves are not considered.
void RefJoinCutChains(COnePage& page) {
    for (size_t i = 0; i < page.GetCount(); ++i) {
        CCurve& a = page.CurveAt(i);
        if (IsPenClass(a.ToolType) || a.Points.empty()) {
            continue;
        }
        bool joined = true;
        // One scan is not enough, because a curve already passed may fit the new end. If the first
        // curve ends at P and is followed by Q-R and then P-Q, the first scan takes P-Q and the
        // second takes Q-R.
        while (joined) {
            joined = false;
            size_t j = i + 1;
            while (j < page.GetCount()) {
                CCurve& b = page.CurveAt(j);
                if (b.ToolType == a.ToolType && !b.Points.empty() &&
                    b.Points.front() == a.Points.back()) {
                    // The shared point is skipped so that the joint appears once. A curve of a
                    // single matching point adds nothing but is still removed.
                    a.Points.insert(a.Points.end(), b.Points.begin() + 1, b.Points.end());
                    page.RemoveCurve(j);
                    joined = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

// Only the first three points of the other curve decide, so it must have at least three; the
// caller admits curves of four or more.
bool RefInsideAll(const CCurve& container, const CCurve& other) {
    for (int k = 0; k < 3; ++k) {
        if (!container.IsInside(other.Points[k].x, other.Points[k].y)) {
            return false;
        }
    }
    return true;
}

// Tools change while the pairs are being visited, and later tests see the new tools, so the order
// of the pairs is part of the definition. Pages with one or two curves are left alone even if one
// lies inside the other.
void RefDemoteNestedOutlines(COnePage& page) {
    size_t n = page.GetCount();
    if (n <= 2) {
        return;
    }
    for (size_t a = 0; a < n; ++a) {
        CCurve& ca = page.CurveAt(a);
        if (ca.Points.size() < 4 || !IsCutClass(ca.ToolType)) {
            continue;
        }
        for (size_t b = 0; b < n; ++b) {
            CCurve& cb = page.CurveAt(b);
            if (b == a || cb.Points.size() < 4 || cb.ToolType != ToolFullCut) {
                continue;
            }
            if (RefInsideAll(ca, cb)) {
                cb.ToolType = ToolPen;
            }
            // The reverse test runs even if the first one succeeded, so both curves can become
            // pen. A demoted outer-loop curve still serves as container for the rest of its inner
            // loop, since its tool was checked only before that loop.
            if (RefInsideAll(cb, ca)) {
                ca.ToolType = ToolPen;
            }
        }
    }
}

// The first sharp corner cuts the curve in two, and the tail goes in directly behind it, so the
// outer loop reaches the tail next and splits it at its own corners.
void RefSplitAtCorners(COnePage& page, double maxTurn) {
    for (size_t i = 0; i < page.GetCount(); ++i) {
        CCurve& c = page.CurveAt(i);
        if (!IsCutClass(c.ToolType) || !c.Selected || c.Points.size() <= 2) {
            continue;
        }
        for (size_t m = 1; m + 1 < c.Points.size(); ++m) {
            PlotPoint a = c.Points[m - 1], b = c.Points[m], d = c.Points[m + 1];
            double a1 = std::atan2(static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x));
            double a2 = std::atan2(static_cast<double>(d.y - b.y), static_cast<double>(d.x - b.x));
            double f = a2 - a1;
            // Brings the turn back to the range from -pi to pi. Going from direction 2.356 to
            // -2.356 gives -4.712, which becomes 1.571, a quarter turn.
            if (f > 3.14159265359) {
                f -= 6.28318530718;
            } else if (f <= -3.14159265359) {
                f += 6.28318530718;
            }
            if (std::fabs(f) > maxTurn) {
                // The copy must be taken before the curve is shortened, or the tail would be lost.
                // Both pieces keep corner m: one as its last point, the other as its first.
                auto piece = std::make_unique<CCurve>();
                piece->CopyFrom(c);
                piece->Points.erase(piece->Points.begin(),
                                    piece->Points.begin() + static_cast<long>(m));
                c.Points.resize(m + 1);
                page.InsertCurve(i + 1, std::move(piece));
                break;
            }
        }
    }
}

// Random pages on a coarse grid, so that equal points, shared ends, straight runs and points on
// edges are common.
class RandomPages {
  public:
    explicit RandomPages(uint32_t seed) : rng_(seed) {}

    // Gives multiples of step from 0 up to range, both included when step divides range: range 100
    // and step 50 yield 0, 50 or 100.
    int32_t Coord(int32_t range, int32_t step) {
        return std::uniform_int_distribution<int32_t>(0, range / step)(rng_) * step;
    }

    int32_t Tool() {
        static constexpr int32_t kTools[] = {0, 1, 1, 2, 2, 3, 4, 4, 4, 5};
        // The index range must match the ten table entries; repeated entries make their tools more
        // frequent, 4 coming up three times in ten.
        return kTools[std::uniform_int_distribution<int>(0, 9)(rng_)];
    }

    // Polylines whose starts often continue an earlier end.
    void FillChains(COnePage& page, int curves, int32_t range, int32_t step) {
        PointList ends;
        for (int i = 0; i < curves; ++i) {
            auto c = std::make_unique<CCurve>();
            c->ToolType = Tool() == 4 ? ToolFullCut : (Coin() ? ToolHalfCut : ToolPen);
            c->Selected = Coin();
            // Counts of 0 and 1 are wanted, as they exercise the removal of curves that are too
            // short.
            int count = std::uniform_int_distribution<int>(0, 7)(rng_);
            for (int k = 0; k < count; ++k) {
                if (k == 0 && !ends.empty() && Coin()) {
                    c->Points.push_back(ends[Pick(ends.size())]);
                } else if (k > 0 && Pick(4) == 0) {
                    c->Points.push_back(c->Points.back());
                } else {
                    // Braces fix the order of the two draws, X before Y, so the sequence does not
                    // depend on how the compiler orders arguments.
                    c->Points.push_back({Coord(range, step), Coord(range, step)});
                }
            }
            if (!c->Points.empty()) {
                ends.push_back(c->Points.back());
            }
            page.AppendCurve(std::move(c));
        }
    }

    // Closed and open polygons of at least four points, some nested.
    void FillOutlines(COnePage& page, int curves, int32_t origin, int32_t range, int32_t step) {
        for (int i = 0; i < curves; ++i) {
            auto c = std::make_unique<CCurve>();
            c->ToolType = Tool();
            int count = std::uniform_int_distribution<int>(4, 9)(rng_);
            int32_t cx = origin + Coord(range, step), cy = origin + Coord(range, step);
            int32_t radius = step * (1 + Pick(8));
            for (int k = 0; k < count; ++k) {
                double angle = 6.283185307179586 * k / count;
                // The radius varies from corner to corner, which makes dented shapes: a radius of
                // 30 becomes 20, 30 or 40.
                int32_t r = radius * (2 + Pick(3)) / 3;
                c->Points.push_back({cx + static_cast<int32_t>(std::lround(r * std::cos(angle))),
                                     cy + static_cast<int32_t>(std::lround(r * std::sin(angle)))});
            }
            if (Pick(3) != 0) {
                c->Points.push_back(c->Points.front());
            }
            if (Pick(5) == 0) {
                std::reverse(c->Points.begin(), c->Points.end());
            }
            page.AppendCurve(std::move(c));
        }
    }

  private:
    int Coin() { return Pick(2); }
    // n must not be 0, since n - 1 would wrap round; FillChains checks that there are ends before
    // picking one.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    std::mt19937 rng_;
};

void ExpectSamePages(const COnePage& actual, const COnePage& expected) {
    // These two stop the helper on a mismatch, because the loop below indexes both pages by the
    // count of one. They do not stop the calling test.
    ASSERT_EQ(PointsOf(actual), PointsOf(expected));
    ASSERT_EQ(ToolsOf(actual), ToolsOf(expected));
    for (size_t i = 0; i < actual.GetCount(); ++i) {
        const CCurve& a = actual.CurveAt(i);
        const CCurve& e = expected.CurveAt(i);
        EXPECT_EQ(a.Selected, e.Selected);
        EXPECT_EQ(std::tie(a.MinX, a.MaxX, a.MinY, a.MaxY),
                  std::tie(e.MinX, e.MaxX, e.MinY, e.MaxY));
    }
    EXPECT_EQ(std::tie(actual.MinX, actual.MaxX, actual.MinY, actual.MaxY),
              std::tie(expected.MinX, expected.MaxX, expected.MinY, expected.MaxY));
    EXPECT_EQ(std::tie(actual.PenMaxX, actual.PenMaxY, actual.CutMaxX, actual.CutMaxY),
              std::tie(expected.PenMaxX, expected.PenMaxY, expected.CutMaxX, expected.CutMaxY));
}

// The two sequences as plain runs of the page operations, one whole-page pass each.
bool RefNormaliseAfterRead(COnePage& page) {
    RemoveDuplicatePoints(page);
    RemoveCollinearPoints(page);
    page.ComputeBounds();
    if (Settings().AutoMoveToLeft != 0) {
        MoveToLeft(page);
    }
    if (Settings().AutoMoveToBottom != 0) {
        MoveToBottom(page);
    }
    page.ComputeToolExtents();
    // An empty page is reported only after its extents were recomputed, so the fast version has to
    // match those too.
    if (page.Curves.empty()) {
        return false;
    }
    if (Settings().FindOutline != 0) {
        JoinCutChains(page);
        FindOutlines(page);
    }
    return true;
}

void RefPrepareForOutput(COnePage& page) {
    if (Settings().YStartPlotPos > 0) {
        ShiftUp(page, Settings().YStartPlotPos * 40);
    }
    ApplyPerpendicularity(page, Settings().Verticality);
    RemoveDuplicatePoints(page);
    RemoveCollinearPoints(page);
    JoinCutChains(page);
    // Smoothing comes after joining, so a former joint is an inner point by then. Bounds and
    // extents come last because the steps before them move or drop points.
    SmoothCutCurves(page);
    page.ComputeBounds();
    page.ComputeToolExtents();
}

TEST(PageOpsReference, CurveCleaningMatchesStepByStep) {
    RandomPages gen(7);
    for (int round = 0; round < 200; ++round) {
        COnePage page;
        gen.FillChains(page, 20, 60, round % 2 ? 3 : 10);
        for (auto& c : page.Curves) {
            // Both copies go on from their own earlier results, so smoothing is tested on curves
            // already cleaned.
            CCurve fast = *c, slow = *c;
            fast.RemoveCollinear();
            RefRemoveCollinear(slow);
            ASSERT_EQ(fast.Points, slow.Points);
            fast.RemoveDuplicatesAndMeasure();
            RefRemoveDuplicatesAndMeasure(slow);
            ASSERT_EQ(fast.Points, slow.Points);
            ASSERT_EQ(fast.Length, slow.Length);
            fast.Smooth();
            RefSmooth(slow);
            ASSERT_EQ(fast.Points, slow.Points);
        }
    }
}

TEST(PageOpsReference, PageCleaningJoiningAndSplittingMatchStepByStep) {
    RandomPages gen(11);
    for (int round = 0; round < 300; ++round) {
        COnePage fast, slow;
        gen.FillChains(fast, 5 + round % 40, 100, round % 3 ? 10 : 50);
        fast.ComputeBounds();
        // The copy is taken after the bounds are computed, so both pages start with equal ones.
        slow.CopyFrom(fast);

        RemoveDuplicatePoints(fast);
        RefRemoveDuplicatePoints(slow);
        ExpectSamePages(fast, slow);

        JoinCutChains(fast);
        RefJoinCutChains(slow);
        ExpectSamePages(fast, slow);

        // Even rounds use a limit of 0.3 radians, about 17 degrees, so that gentle bends are split
        // as well.
        SplitAtCorners(fast, round % 2 ? kSplitCornerTurn : 0.3);
        RefSplitAtCorners(slow, round % 2 ? kSplitCornerTurn : 0.3);
        ExpectSamePages(fast, slow);
    }
}

TEST(PageOpsReference, NestedOutlinesMatchEveryPairComparison) {
    RandomPages gen(23);
    for (int round = 0; round < 300; ++round) {
        COnePage fast, slow;
        // Large coordinates take the path that cannot rely on the X bounds.
        int32_t origin = round % 5 == 4 ? (1 << 23) + 5 : -300;
        gen.FillOutlines(fast, 3 + round % 30, origin, 600, round % 2 ? 10 : 40);
        gen.FillChains(fast, round % 4, 600, 40);
        slow.CopyFrom(fast);
        // Too many pairs to list: the plain comparison of every pair, with the same result.
        COnePage unlisted;
        // Has to be copied before the next call changes the tools of the source page.
        unlisted.CopyFrom(fast);
        DemoteNestedOutlines(fast);
        DemoteNestedOutlinesWithin(unlisted, round % 3 == 0 ? 0 : 10);
        RefDemoteNestedOutlines(slow);
        ASSERT_EQ(ToolsOf(fast), ToolsOf(slow)) << "round " << round;
        ASSERT_EQ(ToolsOf(unlisted), ToolsOf(slow)) << "round " << round;
    }
}

class PageSequences : public test::SettingsTest {};

TEST_F(PageSequences, MatchTheOperationsRunOneAfterAnother) {
    RandomPages gen(31);
    // The three low bits switch the flags, while margins repeat every 3 rounds and verticalities
    // every 5. As 8, 3 and 5 share no factor, 120 rounds meet every combination, and 160 cover
    // them all.
    for (int round = 0; round < 160; ++round) {
        Settings().AutoMoveToLeft = round & 1;
        Settings().AutoMoveToBottom = (round >> 1) & 1;
        Settings().FindOutline = (round >> 2) & 1;
        static constexpr int kMargins[] = {0, 40, -5};
        static constexpr int kVerticality[] = {100, 90, 110, 150, 50};
        Settings().YStartPlotPos = kMargins[round % 3];
        Settings().Verticality = kVerticality[round % 5];
        COnePage fast, slow;
        // Round 0 adds neither chains nor outlines and so tests an empty page.
        gen.FillChains(fast, round % 25, 3000, round % 2 ? 10 : 200);
        gen.FillOutlines(fast, round % 7, -2000, 3000, 100);
        fast.ComputeBounds();
        // A made-up old extent shows whether both versions replace or keep it alike.
        fast.PenMaxX = slow.PenMaxX = 77;
        slow.CopyFrom(fast);

        // The work page is prepared from a copy of a listed page, which may not have been
        // cleaned again after editing.
        COnePage raw, rawSlow;
        raw.CopyFrom(fast);
        rawSlow.CopyFrom(fast);
        PrepareForOutput(raw, PageSettings::FromSettings());
        RefPrepareForOutput(rawSlow);
        ExpectSamePages(raw, rawSlow);

        ASSERT_EQ(NormaliseAfterRead(fast), RefNormaliseAfterRead(slow));
        ExpectSamePages(fast, slow);
        PrepareForOutput(fast, PageSettings::FromSettings());
        RefPrepareForOutput(slow);
        ExpectSamePages(fast, slow);
    }
}

TEST(PageOpsReference, NestedOutlineCandidatesPruneSpreadOutlines) {
    // A grid of separate squares, each with one square inside: only the nested pairs remain.
    COnePage page;
    for (int32_t i = 0; i < 20; ++i) {
        for (int32_t j = 0; j < 20; ++j) {
            page.AppendCurve(test::MakeCurvePtr(test::Square(i * 1000, j * 1000, 800), 4));
            page.AppendCurve(
                test::MakeCurvePtr(test::Square(i * 1000 + 100, j * 1000 + 100, 400), 4));
        }
    }
    size_t pairs = 0;
    for (const auto& list : NestedOutlineCandidates(page)) {
        pairs += list.size();
    }
    // There are 400 nested pairs, so this is two entries per pair, against 639,200 ordered pairs
    // among 800 curves.
    EXPECT_EQ(pairs, 800u);
    DemoteNestedOutlines(page);
    for (size_t i = 0; i < page.GetCount(); ++i) {
        // Outer and inner squares were appended in turn, so odd indexes are the inner ones.
        EXPECT_EQ(page.CurveAt(i).ToolType, i % 2 ? ToolPen : ToolFullCut);
    }
}

}  // namespace
}  // namespace quorlax
