/*
 * Plans contour cuts, weeding lines and bridges for a page and adds them as curves. The planning
 * functions work on plain point lists in millimetres and leave the page alone; AddContourCuts,
 * AddWeeding and AddBridges check the options, read the page's curves, call the planners and
 * convert the results back to plot units through MakeCurve. Bridges are measured as distances
 * along a path: a Walk stores these distances, TurnIndex tells how sharply the path bends in a
 * stretch, PlanBridges picks the gaps and SplitAtGaps cuts the path at them.
 */
#include "core/printcut/print_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>

#include "core/platform/message.h"

namespace quorlax {

namespace {

constexpr double kMmPerUnit = 0.025;
// Weeding line pieces shorter than this are left out.
constexpr double kShortestWeedingPieceMm = 0.5;
// The step at which a bridge looks for a place clear of corners.
constexpr double kBridgeSearchStepMm = 0.05;

bool InRange(double v, double low, double high) {
    return v >= low && v <= high;  // false for NaN
}

// Both patterns must take exactly two doubles, so integer limits rely on the conversion made by
// the parameters low and high.
std::string RangeText(const char* chinese, const char* english, double low, double high) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, PickText(chinese, english), low, high);
    return buffer;
}

double Length(const PointMm& a, const PointMm& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The points without consecutive repeats (and, closed, without the closing repeat).
LineMm WithoutRepeats(const LineMm& path, bool closed) {
    // Repeats are matched exactly. They have to go before the turns are computed, because a
    // zero-length segment has no direction and atan2(0, 0) would report a false turn there.
    LineMm out;
    for (const PointMm& p : path) {
        if (out.empty() || out.back().x != p.x || out.back().y != p.y) {
            out.push_back(p);
        }
    }
    while (closed && out.size() > 1 && out.back().x == out.front().x &&
           out.back().y == out.front().y) {
        out.pop_back();
    }
    return out;
}

// A path's vertices with their distance along it; closed, the first point comes again at the end.
struct Walk {
    LineMm points;
    // One entry per point, starting at 0 and never decreasing, which the binary search in PointAt
    // relies on.
    std::vector<double> at;
    double length = 0.0;
};

// A closed 10 mm square of four vertices becomes five points at 0, 10, 20, 30 and 40, with length
// 40.
Walk MakeWalk(const LineMm& path, bool closed) {
    Walk w;
    w.points = path;
    if (closed && !path.empty()) {
        w.points.push_back(path.front());
    }
    w.at.resize(w.points.size());
    for (size_t i = 1; i < w.points.size(); ++i) {
        w.at[i] = w.at[i - 1] + Length(w.points[i - 1], w.points[i]);
    }
    w.length = w.points.empty() ? 0.0 : w.at.back();
    return w;
}

// Finds the segment by the last vertex at or before s and interpolates within it. With vertices at
// 0, 10 and 30, s = 15 falls in the second segment at t = 5 / 20 = 0.25. Positions outside the
// path are clamped to its ends; the walk needs at least one point.
PointMm PointAt(const Walk& w, double s) {
    s = std::clamp(s, 0.0, w.length);
    const size_t i = static_cast<size_t>(
        std::max<std::ptrdiff_t>(std::upper_bound(w.at.begin(), w.at.end(), s) - w.at.begin(), 1) -
        1);
    if (i + 1 >= w.points.size()) {
        return w.points.back();
    }
    const double span = w.at[i + 1] - w.at[i];
    const double t = span > 0 ? (s - w.at[i]) / span : 0.0;
    return {w.points[i].x + (w.points[i + 1].x - w.points[i].x) * t,
            w.points[i].y + (w.points[i + 1].y - w.points[i].y) * t};
}

// The path from a to b (a < b <= a + length; closed paths may pass their first point).
LineMm SubPath(const Walk& w, bool closed, double a, double b) {
    LineMm out{PointAt(w, a)};
    // The second lap lists the same vertices one length further on, for a stretch that runs over
    // the first point. With length 100 and a stretch from 90 to 120, the vertex at 10 is found as
    // 110.
    const int laps = closed ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap) {
        const double base = lap * w.length;
        for (size_t i = 0; i < w.at.size(); ++i) {
            const double s = w.at[i] + base;
            // Strict on both sides, since the end points are added separately and a vertex lying
            // exactly on one would be doubled.
            if (s > a && s < b) {
                out.push_back(w.points[i]);
            }
        }
    }
    // PointAt clamps, so a position past the first point has to be brought back by a lap or it
    // would stick at the end of the path.
    out.push_back(PointAt(w, b > w.length ? b - w.length : b));
    return out;
}

// The direction turns along a path, as the prefix sums of their sizes by position; closed
// paths are repeated over three laps so that windows over the first point need no care.
class TurnIndex {
  public:
    TurnIndex(const Walk& w, bool closed) {
        std::vector<std::pair<double, double>> turns;
        // A closed walk holds its first point twice; the repeat is left out so that its turn is
        // not counted twice.
        const size_t n = closed ? w.points.size() - 1 : w.points.size();
        for (size_t i = 0; i < n; ++i) {
            const bool inner = closed || (i > 0 && i + 1 < n);
            // Half a turn, the largest value a vertex can have, so a window that includes an end
            // is charged as if the path reversed there.
            double turn = std::numbers::pi;  // the ends of an open path
            if (inner) {
                const PointMm& prev = w.points[i == 0 ? n - 1 : i - 1];
                const PointMm& here = w.points[i];
                const PointMm& next = w.points[(i + 1) % n];
                const double in = std::atan2(here.y - prev.y, here.x - prev.x);
                const double out = std::atan2(next.y - here.y, next.x - here.x);
                // The remainder brings the difference into -180..180 degrees: from a heading of
                // 170 to one of -170 the raw difference is -340, the real turn 20.
                turn = std::abs(std::remainder(out - in, 2 * std::numbers::pi));
            }
            turns.emplace_back(w.at[i], turn);
        }
        // Laps run in ascending order, so at_ stays sorted for the searches in Between. The lap
        // before the first serves windows that begin at a negative position.
        for (int lap = closed ? -1 : 0; lap <= (closed ? 1 : 0); ++lap) {
            for (const auto& [s, turn] : turns) {
                at_.push_back(s + lap * w.length);
                sum_.push_back((sum_.empty() ? 0.0 : sum_.back()) + turn);
            }
        }
    }
    // The turn at the vertices within [a, b].
    double Between(double a, double b) const {
        // Both limits are inclusive. The sum over a range is the prefix sum at its last vertex
        // minus the one just before its first, so with sums 1, 3, 6 the last two vertices give 6 -
        // 1 = 5.
        const auto first = std::lower_bound(at_.begin(), at_.end(), a) - at_.begin();
        const auto last = std::upper_bound(at_.begin(), at_.end(), b) - at_.begin();
        if (last <= first) {
            return 0.0;
        }
        return sum_[static_cast<size_t>(last - 1)] -
               (first > 0 ? sum_[static_cast<size_t>(first - 1)] : 0.0);
    }

  private:
    std::vector<double> at_;
    std::vector<double> sum_;
};

PointMm ToMm(const PlotPoint& p) {
    return {p.x * kMmPerUnit, p.y * kMmPerUnit};
}

// A new curve from points in millimetres; null when fewer than two distinct points remain.
std::unique_ptr<CCurve> MakeCurve(const LineMm& points, bool close, int32_t tool) {
    auto curve = std::make_unique<CCurve>();
    curve->ToolType = tool;
    for (const PointMm& p : points) {
        // Points land on the 0.025 mm grid, so 1 mm becomes 40 units and points closer than a step
        // may fall together. That is why the size is judged after this conversion and not before.
        curve->AddPoint(RoundHalfUp(p.x / kMmPerUnit), RoundHalfUp(p.y / kMmPerUnit));
    }
    if (close && !curve->Points.empty()) {
        // Copies the rounded first point, so the ends are equal as integers and IsClosedCurve,
        // which compares exactly, can recognise the curve.
        curve->Points.push_back(curve->Points.front());
    }
    curve->RemoveDuplicatesAndMeasure();
    // A closed curve needs a triangle plus the repeated first point, the same minimum as in
    // IsClosedCurve. Empty input fails here too, which AddWeeding relies on when the plan has no
    // frame.
    if (curve->Points.size() < (close ? 4u : 2u)) {
        return nullptr;
    }
    curve->ComputeBounds();
    return curve;
}

bool AnySelected(const COnePage& page) {
    return std::any_of(page.Curves.begin(), page.Curves.end(),
                       [](const auto& c) { return c->Selected != 0; });
}

// The shapes of a page command: selected curves, or all when none is selected.
void GatherShapes(const COnePage& page, bool closedOnly, std::vector<RingMm>& rings,
                  std::vector<LineMm>& lines) {
    const bool selection = AnySelected(page);
    for (const auto& c : page.Curves) {
        if ((selection && !c->Selected) || c->Points.size() < 2) {
            continue;
        }
        if (IsClosedCurve(*c)) {
            LineMm ring = CurveToMm(*c);
            // Rings are kept without the closing repeat. IsClosedCurve has just confirmed that the
            // last point equals the first, so nothing else is lost.
            ring.pop_back();
            rings.push_back(std::move(ring));
        } else if (!closedOnly) {
            lines.push_back(CurveToMm(*c));
        }
    }
}

// Starts reversed, so the first point sets all sides and an empty point list leaves an enclosing
// min/max unchanged.
struct Box {
    double lowX = std::numeric_limits<double>::infinity();
    double lowY = std::numeric_limits<double>::infinity();
    double highX = -std::numeric_limits<double>::infinity();
    double highY = -std::numeric_limits<double>::infinity();
};

Box BoxOf(const std::vector<PointMm>& points) {
    Box box;
    for (const PointMm& p : points) {
        box.lowX = std::min(box.lowX, p.x);
        box.highX = std::max(box.highX, p.x);
        box.lowY = std::min(box.lowY, p.y);
        box.highY = std::max(box.highY, p.y);
    }
    return box;
}

// Whether the first point of ring index lies inside one of the other rings (a hole, or a shape
// printed on another).
bool InsideAnother(const std::vector<RingMm>& rings, size_t index) {
    // The ring at index must have a point. Only its first one is tested, so a ring that partly
    // overlaps another is judged by where it happens to start.
    const PointMm& p = rings[index].front();
    for (size_t k = 0; k < rings.size(); ++k) {
        const RingMm& r = rings[k];
        if (k == index || r.size() < 3) {
            continue;
        }
        bool inside = false;
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            // Even-odd test with a ray towards larger x: each edge crossed flips the state. The
            // uneven comparison counts a vertex on the ray for one side only and skips horizontal
            // edges, so the division never meets a zero height.
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x) {
                inside = !inside;
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

// Positions halfway between neighbouring centres that lie more than gap apart.
std::vector<double> Between(std::vector<double> centres, double gap) {
    // Sorted first, since only neighbours are compared. Centres 10, 30 and 31 with a gap of 5 give
    // the single position 20; shapes standing nearly in one column or row get no line between
    // them.
    std::sort(centres.begin(), centres.end());
    std::vector<double> out;
    for (size_t i = 1; i < centres.size(); ++i) {
        if (centres[i] - centres[i - 1] > gap) {
            out.push_back((centres[i] + centres[i - 1]) / 2);
        }
    }
    return out;
}

}  // namespace

// An empty result means the options are accepted; AddContourCuts repeats this check and does
// nothing otherwise. A NaN offset is refused because InRange is false for it.
std::string CheckContourOptions(const ContourOptions& options) {
    if (!InRange(options.offsetMm, kMinContourOffsetMm, kMaxContourOffsetMm)) {
        return RangeText("轮廓偏移须在 %g 到 %g 毫米之间",
                         "The contour offset must lie between %g and %g mm", kMinContourOffsetMm,
                         kMaxContourOffsetMm);
    }
    if (options.tool != ToolHalfCut && options.tool != ToolFullCut) {
        return PickText("轮廓线须为半刀或全刀", "Contour lines are half or full cuts");
    }
    return {};
}

std::string CheckWeedingOptions(const WeedingOptions& options) {
    if (!InRange(options.marginMm, kMinWeedingMarginMm, kMaxWeedingMarginMm)) {
        return RangeText("排废边距须在 %g 到 %g 毫米之间",
                         "The weeding margin must lie between %g and %g mm", kMinWeedingMarginMm,
                         kMaxWeedingMarginMm);
    }
    return {};
}

std::string CheckBridgeOptions(const BridgeOptions& options) {
    if (!InRange(options.gapMm, kMinBridgeGapMm, kMaxBridgeGapMm)) {
        return RangeText("连接点长度须在 %g 到 %g 毫米之间",
                         "The bridge length must lie between %g and %g mm", kMinBridgeGapMm,
                         kMaxBridgeGapMm);
    }
    // Zero passes here because it selects placement by spacing; the message names 1 as the lowest
    // real count.
    if (options.perCurve < 0 || options.perCurve > kMaxBridgesPerCurve) {
        return RangeText("每条曲线的连接点数须在 %g 到 %g 之间",
                         "The bridges per curve must lie between %g and %g", 1.0,
                         kMaxBridgesPerCurve);
    }
    // The spacing matters only without a fixed count, so an unusable value is not held against
    // options that never read it.
    if (options.perCurve == 0 &&
        !InRange(options.spacingMm, kMinBridgeSpacingMm, kMaxBridgeSpacingMm)) {
        return RangeText("连接点间距须在 %g 到 %g 毫米之间",
                         "The bridge spacing must lie between %g and %g mm", kMinBridgeSpacingMm,
                         kMaxBridgeSpacingMm);
    }
    return {};
}

// Only the rings are offset; the empty second argument stands for the open lines.
std::vector<RingMm> ContourOutlines(const std::vector<RingMm>& rings, const ContourOptions& options,
                                    const ShapeEngine& engine) {
    return engine.Offset(rings, {}, options.offsetMm, options.corners);
}

// Surrounds the shapes with a keep-out outline at the margin, frames that, and lays straight lines
// between neighbouring shapes. If the offset yields nothing, the plan stays empty, without a
// frame.
WeedingPlan PlanWeeding(const std::vector<RingMm>& rings, const std::vector<LineMm>& lines,
                        const WeedingOptions& options, const ShapeEngine& engine) {
    WeedingPlan plan;
    plan.keepOut = engine.Offset(rings, lines, options.marginMm, CornerStyle::Round);
    if (plan.keepOut.empty()) {
        return plan;
    }
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const RingMm& ring : plan.keepOut) {
        const Box box = BoxOf(ring);
        minX = std::min(minX, box.lowX);
        maxX = std::max(maxX, box.highX);
        minY = std::min(minY, box.lowY);
        maxY = std::max(maxY, box.highY);
    }
    // Four corners without the closing repeat, which MakeCurve adds. The margin is already part of
    // the keep-out outlines, so the frame touches their outermost points.
    plan.frame = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    if (!options.lines) {
        return plan;
    }
    // The centres of the shapes themselves (outlines at the margin may have merged), holes left
    // out.
    std::vector<double> centresX;
    std::vector<double> centresY;
    auto addCentre = [&](const std::vector<PointMm>& points) {
        const Box box = BoxOf(points);
        centresX.push_back((box.lowX + box.highX) / 2);
        centresY.push_back((box.lowY + box.highY) / 2);
    };
    for (size_t i = 0; i < rings.size(); ++i) {
        // The order of the tests matters: InsideAnother reads the ring's first point. An empty
        // ring's centre would also be infinity minus infinity, a NaN that breaks the sort in
        // Between.
        if (!rings[i].empty() && !InsideAnother(rings, i)) {
            addCentre(rings[i]);
        }
    }
    for (const LineMm& line : lines) {
        if (!line.empty()) {
            addCentre(line);
        }
    }
    // Lines first span the whole frame, then lose the parts that cross a keep-out outline. One
    // line can therefore come back as several pieces.
    std::vector<LineMm> across;
    for (double x : Between(centresX, options.marginMm)) {
        across.push_back({{x, minY}, {x, maxY}});
    }
    for (double y : Between(centresY, options.marginMm)) {
        across.push_back({{minX, y}, {maxX, y}});
    }
    for (LineMm& piece : engine.ClipOutside(across, plan.keepOut)) {
        double length = 0.0;
        for (size_t i = 1; i < piece.size(); ++i) {
            length += Length(piece[i - 1], piece[i]);
        }
        if (length >= kShortestWeedingPieceMm) {
            plan.lines.push_back(std::move(piece));
        }
    }
    return plan;
}

// Places gaps evenly along the path and shifts each to the nearest stretch without sharp turns. A
// share of the path with no such stretch gets no gap, so the result may hold fewer than asked for,
// or none. Positions are distances along the path without repeats, the same measure SplitAtGaps
// uses.
std::vector<BridgeGap> PlanBridges(const LineMm& original, bool closed,
                                   const BridgeOptions& options) {
    const LineMm path = WithoutRepeats(original, closed);
    if (path.size() < 2 || !CheckBridgeOptions(options).empty()) {
        return {};
    }
    const Walk w = MakeWalk(path, closed);
    const double total = w.length;
    const double gap = options.gapMm;
    // By spacing the count is rounded, with at least one: 100 mm at a spacing of 30 gives 3 gaps,
    // centred at about 16.7, 50 and 83.3.
    size_t count = options.perCurve > 0
                       ? static_cast<size_t>(options.perCurve)
                       : static_cast<size_t>(std::max(1.0, std::round(total / options.spacingMm)));
    // At least as much cut as gap along the path, and room for the clearances.
    while (count > 0 && count * (2 * gap + 2 * kBridgeClearanceMm) > total) {
        // Fewer gaps instead of a refusal on a short path. This also secures pitch / 2 >= gap +
        // clearance, so the slack computed below is not negative.
        --count;
    }
    if (count == 0) {
        return {};
    }
    const TurnIndex turns(w, closed);
    const double pitch = total / static_cast<double>(count);
    // The window tested for turns covers half the gap plus the clearance on each side of its
    // centre.
    const double reach = gap / 2 + kBridgeClearanceMm;
    auto clear = [&](double centre) {
        // An open path has nothing to wrap onto, so a window reaching past an end is turned down.
        // On a closed path such a window is covered by the extra laps in TurnIndex.
        if (!closed && (centre - reach < 0 || centre + reach > total)) {
            return false;
        }
        return turns.Between(centre - reach, centre + reach) <= kBridgeMaxTurn;
    };
    // Each gap stays within its own share of the path, a gap's length from the next share.
    const double slack = pitch / 2 - gap;
    std::vector<BridgeGap> gaps;
    for (size_t k = 0; k < count; ++k) {
        const double wanted = (static_cast<double>(k) + 0.5) * pitch;
        // Moves outwards in both directions at once, so the first hit is the clear place nearest
        // the wanted one, to within a step. At equal distance the earlier position wins.
        for (double shift = 0.0; shift <= slack; shift += kBridgeSearchStepMm) {
            double found = -1.0;
            if (clear(wanted - shift)) {
                found = wanted - shift;
            } else if (clear(wanted + shift)) {
                found = wanted + shift;
            }
            if (found >= 0.0) {
                const double start = found - gap / 2;
                gaps.push_back(start < 0 ? BridgeGap{start + total, found + gap / 2 + total}
                                         : BridgeGap{start, found + gap / 2});
                break;
            }
        }
    }
    // SplitAtGaps takes the cut between one gap's end and the next one's start, so it needs them
    // in ascending order.
    std::sort(gaps.begin(), gaps.end(),
              [](const BridgeGap& a, const BridgeGap& b) { return a.start < b.start; });
    return gaps;
}

// Returns the stretches between the gaps, which must be sorted, must not overlap and must have
// been measured on this same path with the same closed flag. An open path gives one piece more
// than it has gaps, a closed one as many pieces as gaps.
std::vector<LineMm> SplitAtGaps(const LineMm& original, bool closed,
                                const std::vector<BridgeGap>& gaps) {
    const LineMm path = WithoutRepeats(original, closed);
    if (gaps.empty() || path.size() < 2) {
        // Without gaps the path comes back in one piece, its closing point restored if it is
        // closed.
        LineMm whole = path;
        if (closed && !whole.empty()) {
            whole.push_back(whole.front());
        }
        return {whole};
    }
    const Walk w = MakeWalk(path, closed);
    std::vector<LineMm> pieces;
    if (!closed) {
        double from = 0.0;
        for (const BridgeGap& g : gaps) {
            pieces.push_back(SubPath(w, false, from, g.start));
            from = g.end;
        }
        pieces.push_back(SubPath(w, false, from, w.length));
        return pieces;
    }
    for (size_t i = 0; i < gaps.size(); ++i) {
        const double from = gaps[i].end;
        // The last piece runs over the first point up to the first gap. With length 100 and gaps
        // 10-12 and 50-52, the pieces are 12-50 and 52-110, where 110 stands for position 10 of
        // the next lap.
        const double to = i + 1 < gaps.size() ? gaps[i + 1].start : gaps[0].start + w.length;
        // A gap that wraps over the first point moves the pieces' positions by a lap.
        if (from >= w.length) {
            pieces.push_back(SubPath(w, true, from - w.length, to - w.length));
        } else {
            pieces.push_back(SubPath(w, true, from, to));
        }
    }
    return pieces;
}

// Requires an exact repeat of the first point, unlike the 12-unit tolerance used for registration
// marks. Callers depend on this when they drop the last point as a duplicate.
bool IsClosedCurve(const CCurve& curve) {
    return curve.Points.size() >= 4 && curve.Points.front() == curve.Points.back();
}

LineMm CurveToMm(const CCurve& curve) {
    LineMm out;
    out.reserve(curve.Points.size());
    for (const PlotPoint& p : curve.Points) {
        out.push_back(ToMm(p));
    }
    return out;
}

// Collects the new outlines completely before touching the page, so an invalid option or an empty
// result leaves both curves and selection as they were. Returns the number of curves added.
size_t AddContourCuts(COnePage& page, const ContourOptions& options, const ShapeEngine& engine) {
    if (!CheckContourOptions(options).empty()) {
        return 0;
    }
    std::vector<RingMm> rings;
    std::vector<LineMm> unused;
    GatherShapes(page, true, rings, unused);
    std::vector<std::unique_ptr<CCurve>> added;
    for (const RingMm& ring : ContourOutlines(rings, options, engine)) {
        if (auto curve = MakeCurve(ring, true, options.tool)) {
            curve->Selected = 1;
            added.push_back(std::move(curve));
        }
    }
    if (added.empty()) {
        return 0;
    }
    // The selection moves from the source shapes to the new outlines, which were marked selected
    // when built.
    for (auto& c : page.Curves) {
        c->Selected = 0;
    }
    for (auto& c : added) {
        page.AppendCurve(std::move(c));
    }
    return added.size();
}

// Adds the frame first and then the lines, as half cuts, and leaves the existing curves and their
// selection alone. The count returned includes the frame.
size_t AddWeeding(COnePage& page, const WeedingOptions& options, const ShapeEngine& engine) {
    if (!CheckWeedingOptions(options).empty()) {
        return 0;
    }
    std::vector<RingMm> rings;
    std::vector<LineMm> lines;
    GatherShapes(page, false, rings, lines);
    const WeedingPlan plan = PlanWeeding(rings, lines, options, engine);
    size_t added = 0;
    if (auto frame = MakeCurve(plan.frame, true, ToolHalfCut)) {
        page.AppendCurve(std::move(frame));
        ++added;
    }
    for (const LineMm& line : plan.lines) {
        if (auto curve = MakeCurve(line, false, ToolHalfCut)) {
            page.AppendCurve(std::move(curve));
            ++added;
        }
    }
    return added;
}

// Replaces each full-cut curve concerned by its pieces between the gaps, at the same place in the
// page's order. Other tools are skipped, and so are unselected curves when there is a selection.
// Returns the number of bridges, not of curves.
size_t AddBridges(COnePage& page, const BridgeOptions& options) {
    if (!CheckBridgeOptions(options).empty()) {
        return 0;
    }
    const bool selection = AnySelected(page);
    size_t made = 0;
    for (size_t i = 0; i < page.Curves.size(); ++i) {
        const CCurve& curve = *page.Curves[i];
        if (curve.ToolType != ToolFullCut || (selection && !curve.Selected)) {
            continue;
        }
        const bool closed = IsClosedCurve(curve);
        const LineMm path = CurveToMm(curve);
        const std::vector<BridgeGap> gaps = PlanBridges(path, closed, options);
        if (gaps.empty()) {
            continue;
        }
        // The pieces are finished before the original is removed, because curve refers to an
        // element of the page and its tool and selection are still read here. If no piece survives
        // the conversion, the original stays.
        std::vector<std::unique_ptr<CCurve>> pieces;
        for (const LineMm& piece : SplitAtGaps(path, closed, gaps)) {
            if (auto c = MakeCurve(piece, false, curve.ToolType)) {
                c->Selected = curve.Selected;
                pieces.push_back(std::move(c));
            }
        }
        if (pieces.empty()) {
            continue;
        }
        page.RemoveCurve(i);
        const size_t first = i;
        for (auto& piece : pieces) {
            page.InsertCurve(i++, std::move(piece));
        }
        // A curve at index 2 split into 3 pieces fills 2 to 4, so i becomes 4 and the loop goes on
        // at 5. Without the skip, the pieces, being full cuts themselves, would be given bridges
        // again.
        i = first + pieces.size() - 1;  // the loop steps past the last piece
        made += gaps.size();
    }
    return made;
}

}  // namespace quorlax
