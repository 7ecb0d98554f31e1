#include "core/import/clip_area.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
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
// (beyond it such parts keep Clipper's direction).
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

  private:
    // The segment nearest to both points, while the search budget lasts; -1 when none is.
    long Nearest(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q) const {
        long best = -1;
        double bestDistance = HUGE_VAL;
        for (long i = 0; i + 1 < static_cast<long>(line_.size()) && budget_ > 0; ++i, --budget_) {
            const double d = Distance(p, i, i + 1) + Distance(q, i, i + 1);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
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
    mutable long budget_ = 50000000;
};

}  // namespace

struct ClipArea::Impl {
    ClipperLib::Paths polygons;  // by the nonzero rule
    // The same grown by kSlack: a line drawn along the edge of the area stays whole whatever
    // the rounding of the transforms that placed it and the clipping path.
    ClipperLib::Paths drawn;
};

ClipArea::ClipArea() : impl_(std::make_unique<Impl>()) {}
ClipArea::~ClipArea() = default;

std::shared_ptr<const ClipArea> ClipArea::Intersect(const std::shared_ptr<const ClipArea>& within,
                                                    const std::vector<std::vector<Vec2>>& outlines,
                                                    bool evenOdd) {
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
    return area;
}

bool ClipArea::Clip(const std::vector<Vec2>& polyline,
                    std::vector<std::vector<Vec2>>& parts) const {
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
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, false);
    clipper.AddPaths(impl_->drawn, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    // A polyline inside the area comes back whole: it keeps its own points.
    if (open.size() == 1 && (open[0] == path || std::equal(open[0].rbegin(), open[0].rend(),
                                                           path.begin(), path.end()))) {
        parts.push_back(polyline);
        return true;
    }
    // Clipper gives the parts in an order of its own, each in either direction: they run as
    // their polyline ran, in its order.
    const PartOrder order(path);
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
    std::stable_sort(starts.begin(), starts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A closed polyline that starts inside the area is one part across its start: its last part
    // goes on with its first.
    if (starts.size() >= 2 && path.front() == path.back() &&
        open[starts.front().second].front() == path.front() &&
        open[starts.back().second].back() == path.back()) {
        ClipperLib::Path& last = open[starts.back().second];
        const ClipperLib::Path& first = open[starts.front().second];
        last.insert(last.end(), first.begin() + 1, first.end());
        starts.erase(starts.begin());
    }
    for (const auto& [start, i] : starts) {
        const ClipperLib::Path& p = open[i];
        std::vector<Vec2> part;
        part.reserve(p.size());
        for (const ClipperLib::IntPoint& q : p) {
            part.push_back({static_cast<double>(q.X) / kGrid, static_cast<double>(q.Y) / kGrid});
        }
        parts.push_back(std::move(part));
    }
    return true;
}

bool ClipArea::Empty() const {
    return impl_->polygons.empty();
}

}  // namespace quorlax
