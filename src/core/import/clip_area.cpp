#include "core/import/clip_area.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace quorlax {
namespace {

// Grid steps per plot unit, and the largest coordinate in plot units (within Clipper's range).
constexpr double kGrid = 1024.0;
constexpr double kMaxCoordinate = 1e12;
// Grid steps the area reaches beyond its edges where lines are drawn.
constexpr double kSlack = 4.0;

ClipperLib::IntPoint OnGrid(Vec2 v) {
    return {static_cast<ClipperLib::cInt>(std::llround(v.x * kGrid)),
            static_cast<ClipperLib::cInt>(std::llround(v.y * kGrid))};
}

// Tells whether a part Clipper cut from a polyline runs against it. A part's inner points are
// vertices of the polyline, its ends vertices or points on a segment; a part of one segment
// between two points on it is looked for among the segments, as long as the search budget lasts
// (beyond it such parts keep Clipper's direction, and all parts Clipper's order).
class PartOrder {
  public:
    explicit PartOrder(const ClipperLib::Path& line) : line_(line) {
        for (size_t i = 0; i < line.size(); ++i) {
            index_.try_emplace({line[i].X, line[i].Y}, i);
        }
    }

    bool Reversed(const ClipperLib::Path& part) const {
        const size_t m = part.size();
        if (m >= 4) {
            const long j = Index(part[1]);
            const long k = Index(part[m - 2]);
            if (j >= 0 && k >= 0 && j != k) {
                return k < j;
            }
        }
        if (m >= 3) {
            // The part leaves its first inner vertex along the segment after it when it runs
            // with the polyline.
            const long j = Index(part[1]);
            if (j >= 0) {
                return Distance(part[0], j, j + 1) < Distance(part[0], j - 1, j);
            }
            return false;
        }
        const long a = Index(part[0]);
        if (a >= 0) {
            return Distance(part[1], a - 1, a) < Distance(part[1], a, a + 1);
        }
        const long b = Index(part[1]);
        if (b >= 0) {
            return Distance(part[0], b, b + 1) < Distance(part[0], b - 1, b);
        }
        // Both ends inside one segment: the nearest segment's direction.
        const long best = Nearest(part[0], part[1]);
        if (best < 0) {
            return false;
        }
        const ClipperLib::IntPoint& s0 = line_[static_cast<size_t>(best)];
        const ClipperLib::IntPoint& s1 = line_[static_cast<size_t>(best) + 1];
        const double along =
            static_cast<double>(part[1].X - part[0].X) * static_cast<double>(s1.X - s0.X) +
            static_cast<double>(part[1].Y - part[0].Y) * static_cast<double>(s1.Y - s0.Y);
        return along < 0.0;
    }

    // Where a part that runs with the polyline starts on it: the segment's number and the share
    // of it before the start.
    double StartOf(const ClipperLib::Path& part) const {
        if (const long a = Index(part[0]); a >= 0) {
            return static_cast<double>(a);
        }
        long segment = Index(part[1]) - 1;
        if (segment < 0) {
            segment = Nearest(part[0], part[1]);
        }
        return segment < 0 ? 0.0 : static_cast<double>(segment) + Share(part[0], segment);
    }

    // Whether the search ran out of budget: the parts then keep Clipper's order.
    bool Exhausted() const { return budget_ < 0; }

  private:
    // The segment nearest to both points, while the search budget lasts; -1 when none is.
    // Only segments whose box (grown by a few grid steps) holds both points are measured.
    long Nearest(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q) const {
        constexpr ClipperLib::cInt kNear = 4;
        // The same part is looked for twice: for its direction, then for its start.
        if ((p == lastP_ && q == lastQ_) || (p == lastQ_ && q == lastP_)) {
            return lastBest_;
        }
        lastP_ = p;
        lastQ_ = q;
        lastBest_ = -1;
        long best = -1;
        double bestDistance = HUGE_VAL;
        for (long i = 0; i + 1 < static_cast<long>(line_.size()); ++i) {
            if (--budget_ < 0) {
                return -1;
            }
            const ClipperLib::IntPoint& a = line_[static_cast<size_t>(i)];
            const ClipperLib::IntPoint& b = line_[static_cast<size_t>(i) + 1];
            const ClipperLib::cInt x0 = std::min(a.X, b.X) - kNear, x1 = std::max(a.X, b.X) + kNear;
            const ClipperLib::cInt y0 = std::min(a.Y, b.Y) - kNear, y1 = std::max(a.Y, b.Y) + kNear;
            if (p.X < x0 || p.X > x1 || q.X < x0 || q.X > x1 || p.Y < y0 || p.Y > y1 || q.Y < y0 ||
                q.Y > y1) {
                continue;
            }
            const double d = Distance(p, i, i + 1) + Distance(q, i, i + 1);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        lastBest_ = best;
        return best;
    }

    // The share of segment i (to vertex i + 1) before the point nearest p on it.
    double Share(const ClipperLib::IntPoint& p, long i) const {
        if (i < 0 || i + 1 >= static_cast<long>(line_.size())) {
            return 0.0;
        }
        const ClipperLib::IntPoint& a = line_[static_cast<size_t>(i)];
        const ClipperLib::IntPoint& b = line_[static_cast<size_t>(i) + 1];
        const double dx = static_cast<double>(b.X - a.X);
        const double dy = static_cast<double>(b.Y - a.Y);
        const double length = dx * dx + dy * dy;
        return length > 0.0 ? std::clamp((static_cast<double>(p.X - a.X) * dx +
                                          static_cast<double>(p.Y - a.Y) * dy) /
                                             length,
                                         0.0, 1.0)
                            : 0.0;
    }

    long Index(const ClipperLib::IntPoint& p) const {
        const auto found = index_.find({p.X, p.Y});
        return found == index_.end() ? -1 : static_cast<long>(found->second);
    }

    // The distance of p from the segment from vertex i to vertex k; a segment beyond the
    // polyline's ends is infinitely far.
    double Distance(const ClipperLib::IntPoint& p, long i, long k) const {
        if (i < 0 || k >= static_cast<long>(line_.size())) {
            return HUGE_VAL;
        }
        const double ax = static_cast<double>(line_[static_cast<size_t>(i)].X);
        const double ay = static_cast<double>(line_[static_cast<size_t>(i)].Y);
        const double dx = static_cast<double>(line_[static_cast<size_t>(k)].X) - ax;
        const double dy = static_cast<double>(line_[static_cast<size_t>(k)].Y) - ay;
        const double px = static_cast<double>(p.X) - ax;
        const double py = static_cast<double>(p.Y) - ay;
        const double length = dx * dx + dy * dy;
        const double t = length > 0.0 ? std::clamp((px * dx + py * dy) / length, 0.0, 1.0) : 0.0;
        return std::hypot(px - t * dx, py - t * dy);
    }

    const ClipperLib::Path& line_;
    std::map<std::pair<ClipperLib::cInt, ClipperLib::cInt>, size_t> index_;
    mutable long budget_ = 20000000;
    mutable ClipperLib::IntPoint lastP_, lastQ_;
    mutable long lastBest_ = -1;
};

// The most edges of the paths that one horizontal line crosses.
size_t MostCrossed(const ClipperLib::Paths& paths, bool closed) {
    std::vector<std::pair<ClipperLib::cInt, int>> ends;
    for (const ClipperLib::Path& p : paths) {
        const size_t n = p.size();
        for (size_t i = 0; i + 1 < n || (closed && i < n && n > 1); ++i) {
            const ClipperLib::IntPoint& a = p[i];
            const ClipperLib::IntPoint& b = p[(i + 1) % n];
            // An edge counts from its lower end to its upper end, both included.
            ends.emplace_back(std::min(a.Y, b.Y), 0);
            ends.emplace_back(std::max(a.Y, b.Y), 1);
        }
    }
    std::sort(ends.begin(), ends.end());
    size_t now = 0, most = 0;
    for (const auto& [y, kind] : ends) {
        if (kind == 0) {
            most = std::max(most, ++now);
        } else {
            --now;
        }
    }
    return most;
}

size_t Edges(const ClipperLib::Paths& paths) {
    size_t n = 0;
    for (const ClipperLib::Path& p : paths) {
        n += p.size();
    }
    return n;
}

}  // namespace

bool ClipWork::Spend(double steps) {
    if (out_ || steps > left_) {
        out_ = true;
        return false;
    }
    left_ -= steps;
    return true;
}

struct ClipArea::Impl {
    ClipperLib::Paths polygons;  // by the nonzero rule
    // The same grown by kSlack: a line drawn along the edge of the area stays whole whatever
    // the rounding of the transforms that placed it and the clipping path.
    ClipperLib::Paths drawn;
    size_t edges = 0;        // of drawn
    size_t mostCrossed = 0;  // of drawn
};

ClipArea::ClipArea() : impl_(std::make_unique<Impl>()) {}
ClipArea::~ClipArea() = default;

std::shared_ptr<const ClipArea> ClipArea::Intersect(const std::shared_ptr<const ClipArea>& within,
                                                    const std::vector<std::vector<Vec2>>& outlines,
                                                    bool evenOdd, ClipWork* work) {
    ClipperLib::Paths paths;
    for (const std::vector<Vec2>& outline : outlines) {
        ClipperLib::Path path;
        path.reserve(outline.size());
        for (const Vec2 v : outline) {
            if (std::isnan(v.x) || std::isnan(v.y)) {
                return within;
            }
            path.push_back(OnGrid({std::clamp(v.x, -kMaxCoordinate, kMaxCoordinate),
                                   std::clamp(v.y, -kMaxCoordinate, kMaxCoordinate)}));
        }
        paths.push_back(std::move(path));
    }
    if (work != nullptr) {
        const double edges = static_cast<double>(
            Edges(paths) + (within != nullptr ? Edges(within->impl_->polygons) : 0));
        const double crossed = static_cast<double>(
            MostCrossed(paths, true) + (within != nullptr ? within->impl_->mostCrossed : 0));
        if (!work->Spend(edges * (crossed + 1.0))) {
            return within;
        }
    }
    const ClipperLib::PolyFillType rule = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    auto area = std::make_shared<ClipArea>();
    ClipperLib::Clipper clipper;
    if (within == nullptr) {
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, area->impl_->polygons, rule, rule);
    } else {
        clipper.AddPaths(within->impl_->polygons, ClipperLib::ptSubject, true);
        clipper.AddPaths(paths, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctIntersection, area->impl_->polygons, ClipperLib::pftNonZero,
                        rule);
    }
    ClipperLib::ClipperOffset grow;
    grow.AddPaths(area->impl_->polygons, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    grow.Execute(area->impl_->drawn, kSlack);
    area->impl_->edges = Edges(area->impl_->drawn);
    area->impl_->mostCrossed = MostCrossed(area->impl_->drawn, true);
    return area;
}

namespace {

// Clipper's time grows with the square of the edges its sweep holds at once: a polyline is
// clipped in runs of this many segments, whose parts are joined again where they meet.
constexpr size_t kRunSegments = 256;

// A part as drawn, and its ends on the grid.
struct Piece {
    std::vector<Vec2> points;
    ClipperLib::IntPoint first, last;
};

// Appends the parts of the run (its points on the grid and as given) that lie in the area, in
// the run's order and direction, to pieces; a part that goes on where the last piece ends joins it.
void ClipRun(const ClipperLib::Paths& area, const ClipperLib::Path& run, const Vec2* given,
             std::vector<Piece>& pieces) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(run, ClipperLib::ptSubject, false);
    clipper.AddPaths(area, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    std::vector<Piece> found;
    // A run inside the area comes back whole: it keeps its own points.
    if (open.size() == 1 &&
        (open[0] == run || std::equal(open[0].rbegin(), open[0].rend(), run.begin(), run.end()))) {
        found.push_back({std::vector<Vec2>(given, given + run.size()), run.front(), run.back()});
    } else {
        // Clipper gives the parts in an order of its own, each in either direction: they run as
        // their polyline ran, in its order.
        const PartOrder order(run);
        std::vector<std::pair<double, size_t>> starts;
        for (size_t i = 0; i < open.size(); ++i) {
            ClipperLib::Path& p = open[i];
            if (p.size() < 2) {
                continue;
            }
            if (order.Reversed(p)) {
                std::reverse(p.begin(), p.end());
            }
            starts.emplace_back(order.StartOf(p), i);
        }
        if (!order.Exhausted()) {
            std::stable_sort(starts.begin(), starts.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        for (const auto& [start, i] : starts) {
            const ClipperLib::Path& p = open[i];
            Piece piece{{}, p.front(), p.back()};
            piece.points.reserve(p.size());
            for (const ClipperLib::IntPoint& q : p) {
                piece.points.push_back(
                    {static_cast<double>(q.X) / kGrid, static_cast<double>(q.Y) / kGrid});
            }
            found.push_back(std::move(piece));
        }
    }
    for (Piece& piece : found) {
        if (!pieces.empty() && pieces.back().last == piece.first) {
            Piece& before = pieces.back();
            before.points.insert(before.points.end(), piece.points.begin() + 1, piece.points.end());
            before.last = piece.last;
        } else {
            pieces.push_back(std::move(piece));
        }
    }
}

}  // namespace

bool ClipArea::Clip(const std::vector<Vec2>& polyline, std::vector<std::vector<Vec2>>& parts,
                    ClipWork* work) const {
    ClipperLib::Path path;
    path.reserve(polyline.size());
    for (const Vec2 v : polyline) {
        if (!(std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate)) {
            return false;
        }
        path.push_back(OnGrid(v));
    }
    if (path.size() < 2 || impl_->polygons.empty()) {
        return true;
    }
    std::vector<Piece> pieces;
    for (size_t from = 0; from + 1 < path.size(); from += kRunSegments) {
        const size_t to = std::min(from + kRunSegments, path.size() - 1);
        const ClipperLib::Path run(path.begin() + static_cast<std::ptrdiff_t>(from),
                                   path.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        if (work != nullptr &&
            !work->Spend(static_cast<double>(run.size() + impl_->edges) *
                         static_cast<double>(MostCrossed({run}, false) + impl_->mostCrossed + 1))) {
            return false;
        }
        ClipRun(impl_->drawn, run, polyline.data() + from, pieces);
    }
    // A closed polyline that starts inside the area is one part across its start: its last part
    // goes on with its first.
    if (pieces.size() >= 2 && path.front() == path.back() && pieces.front().first == path.front() &&
        pieces.back().last == path.back()) {
        std::vector<Vec2>& last = pieces.back().points;
        const std::vector<Vec2>& first = pieces.front().points;
        last.insert(last.end(), first.begin() + 1, first.end());
        pieces.erase(pieces.begin());
    }
    for (Piece& piece : pieces) {
        parts.push_back(std::move(piece.points));
    }
    return true;
}

bool ClipArea::Empty() const {
    return impl_->polygons.empty();
}

}  // namespace quorlax
