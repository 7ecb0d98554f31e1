#include "core/plan/cut_plan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>

// Boost.Geometry's rtree (header only, from Debian's libboost-dev, already used by the core),
// built packed in one pass, finds the closed curves around each curve. The greedy construction
// and the neighbour lists use uniform grids of their own, built once: removal from a grid cell
// and ring searches cost far less than removals and nearest queries in the tree.
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

namespace quorlax {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BoxValue = std::pair<BBox, uint32_t>;
using BoxTree = bgi::rtree<BoxValue, bgi::rstar<16>>;

using Clock = std::chrono::steady_clock;

constexpr int32_t kNone = -1;
// A knife prefers a corner costing at most this much more (2 mm) and at most this share more.
constexpr double kCornerSlack = 80.0;
constexpr double kCornerShare = 0.05;
// cos(45 degrees): a turn at least this sharp is a corner.
constexpr double kCornerCos = 0.70710678118654752;
// Closed curves of this many points or more keep their edges by bands for the inside test.
constexpr size_t kBandFrom = 512;
// Closed curves of more points are looked at through this many of them when the greedy order is
// built (the entry is then chosen among all of them).
constexpr size_t kConstructionEntries = 256;
// Points of a curve tested against a possible container.
constexpr size_t kInsideSamples = 9;
// Nearest items listed per end of an item for the improvement moves.
constexpr size_t kNeighbours = 8;
// Improvement rounds at most (each a pass of moves and one of entry choices).
constexpr int kMaxRounds = 60;
// Improvement ends after this many rounds in a row that change the tour but do not shorten it.
constexpr int kStaleRounds = 2;
// A move must gain more than this (plot units) to be made.
constexpr double kGainEpsilon = 1e-7;
// The file's order is improved as well when it is at most this much longer than the planned one.
constexpr double kContenderShare = 1.1;
// Groups of more curves try only moves whose new link is shorter than one they remove; smaller
// groups try those whose new link is at most this many times as long.
constexpr size_t kPruneFrom = 1000;
constexpr double kSmallLimit = 3.0;
// Stands for "no next curve" where a point is kept.
constexpr PlotPoint kNoPoint{std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::min()};

[[gnu::always_inline]] inline double Dist(const PlotPoint& a, const PlotPoint& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The squared distance (the root of the least of several is the least of their roots).
[[gnu::always_inline]] inline double Dist2(const PlotPoint& a, const PlotPoint& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

enum class Shape : uint8_t { Open, Closed, NearlyClosed };

Shape ShapeOf(const CCurve& c) {
    const PointList& p = c.Points;
    if (p.size() < 4) {
        return Shape::Open;
    }
    const PlotPoint& a = p.front();
    const PlotPoint& b = p.back();
    if (a == b) {
        return Shape::Closed;
    }
    const int64_t dx = std::llabs(static_cast<int64_t>(a.x) - b.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(a.y) - b.y);
    return dx <= kClosureTolerance && dy <= kClosureTolerance ? Shape::NearlyClosed : Shape::Open;
}

// Which stream pass works a tool code: 0 pens, 1 half cuts, 2 full cuts, -1 none.
int PassOf(int32_t tool) {
    if (IsPenClass(tool)) {
        return 0;
    }
    if (tool == ToolHalfCut) {
        return 1;
    }
    return tool == ToolFullCut ? 2 : -1;
}

// The list positions of each pass's curves (with points), in list order.
std::array<std::vector<uint32_t>, 3> PassSlots(const COnePage& page) {
    std::array<std::vector<uint32_t>, 3> slots;
    for (uint32_t i = 0; i < page.Curves.size(); ++i) {
        const CCurve& c = *page.Curves[i];
        const int pass = PassOf(c.ToolType);
        if (pass >= 0 && !c.Points.empty()) {
            slots[static_cast<size_t>(pass)].push_back(i);
        }
    }
    return slots;
}

// ---------------------------------------------------------------------------------------------
// Inside tests

// Where a point lies against a polygon given by its vertices (closed by the first one).
enum class Side { Inside, Outside, Edge };

// One edge's share of the winding number at q; true when q lies on the edge.
bool EdgeStep(const PlotPoint& q, const PlotPoint& a, const PlotPoint& b, int& winding) {
    const double qx = q.x;
    const double qy = q.y;
    const double cross = (static_cast<double>(b.x) - a.x) * (qy - a.y) -
                         (qx - a.x) * (static_cast<double>(b.y) - a.y);
    if (cross == 0 && qx >= std::min(a.x, b.x) && qx <= std::max(a.x, b.x) &&
        qy >= std::min(a.y, b.y) && qy <= std::max(a.y, b.y)) {
        return true;
    }
    if (a.y <= q.y) {
        if (b.y > q.y && cross > 0) {
            ++winding;
        }
    } else if (b.y <= q.y && cross < 0) {
        --winding;
    }
    return false;
}

// A closed curve as a polygon. One of many vertices keeps its edges by horizontal bands, so that
// a point is tested against the edges of its band only: a frame of a hundred thousand points
// around thousands of parts stays quick.
struct Ring {
    const PlotPoint* v = nullptr;
    size_t n = 0;  // distinct vertices (an exactly closed curve's last point left out)
    double area = 0;
    BBox box;
    int64_t bandY0 = 0;
    int64_t bandHeight = 0;  // 0: no bands
    std::vector<uint32_t> bandStart;
    std::vector<uint32_t> bandEdges;

    const PlotPoint& From(size_t e) const { return v[e]; }
    const PlotPoint& To(size_t e) const { return v[e + 1 == n ? 0 : e + 1]; }
    size_t BandOf(int64_t y) const {
        return static_cast<size_t>(std::clamp<int64_t>((y - bandY0) / bandHeight, 0,
                                                       static_cast<int64_t>(bandStart.size()) - 2));
    }

    void MakeBands() {
        if (n < kBandFrom) {
            return;
        }
        int64_t y0 = v[0].y, y1 = v[0].y;
        for (size_t i = 0; i < n; ++i) {
            y0 = std::min<int64_t>(y0, v[i].y);
            y1 = std::max<int64_t>(y1, v[i].y);
        }
        const int64_t bands = static_cast<int64_t>(std::min<size_t>(n / 8, 1 << 16));
        bandY0 = y0;
        bandHeight = std::max<int64_t>(1, (y1 - y0) / bands + 1);
        const size_t count = static_cast<size_t>((y1 - y0) / bandHeight + 1);
        bandStart.assign(count + 1, 0);
        auto span = [&](size_t e) {
            return std::pair{BandOf(std::min(From(e).y, To(e).y)),
                             BandOf(std::max(From(e).y, To(e).y))};
        };
        for (size_t e = 0; e < n; ++e) {
            const auto [lo, hi] = span(e);
            for (size_t b = lo; b <= hi; ++b) {
                ++bandStart[b + 1];
            }
        }
        for (size_t b = 1; b <= count; ++b) {
            bandStart[b] += bandStart[b - 1];
        }
        bandEdges.resize(bandStart[count]);
        std::vector<uint32_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (size_t e = 0; e < n; ++e) {
            const auto [lo, hi] = span(e);
            for (size_t b = lo; b <= hi; ++b) {
                bandEdges[fill[b]++] = static_cast<uint32_t>(e);
            }
        }
    }

    // Where a point lies against the polygon.
    Side SideOf(const PlotPoint& q) const {
        int winding = 0;
        if (bandHeight == 0) {
            for (size_t e = 0; e < n; ++e) {
                if (EdgeStep(q, From(e), To(e), winding)) {
                    return Side::Edge;
                }
            }
        } else if (q.y >= bandY0 &&
                   q.y < bandY0 + bandHeight * static_cast<int64_t>(bandStart.size() - 1)) {
            const size_t b = BandOf(q.y);
            for (uint32_t k = bandStart[b]; k < bandStart[b + 1]; ++k) {
                const size_t e = bandEdges[k];
                if (EdgeStep(q, From(e), To(e), winding)) {
                    return Side::Edge;
                }
            }
        }
        return winding != 0 ? Side::Inside : Side::Outside;
    }
};

Ring RingOf(const CCurve& c) {
    Ring r;
    const PointList& p = c.Points;
    r.v = p.data();
    r.n = p.front() == p.back() ? p.size() - 1 : p.size();
    double twice = 0;
    for (size_t i = 0; i < r.n; ++i) {
        const PlotPoint& a = p[i];
        const PlotPoint& b = p[i + 1 == r.n ? 0 : i + 1];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    r.area = std::fabs(twice) / 2;
    r.box = BBox(BPoint(c.MinX, c.MinY), BPoint(c.MaxX, c.MaxY));
    return r;
}

BBox BoxOfPoints(const PointList& p) {
    int32_t x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const PlotPoint& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return BBox(BPoint(x0, y0), BPoint(x1, y1));
}

// The points of a curve that are tested against a container: spread evenly from its lowest
// leftmost point for a closed curve, and from both ends alike for an open one, so that rotating
// or reversing a curve never changes the answer.
void InsideSamples(const PointList& p, std::vector<PlotPoint>& out) {
    out.clear();
    const bool closed = p.size() >= 4 && p.front() == p.back();
    const size_t n = closed ? p.size() - 1 : p.size();
    if (n <= kInsideSamples) {
        out.assign(p.begin(), p.begin() + static_cast<long>(n));
        return;
    }
    if (closed) {
        size_t low = 0;
        for (size_t i = 1; i < n; ++i) {
            if (std::tie(p[i].x, p[i].y) < std::tie(p[low].x, p[low].y)) {
                low = i;
            }
        }
        for (size_t k = 0; k < kInsideSamples; ++k) {
            out.push_back(p[(low + k * n / kInsideSamples) % n]);
        }
        return;
    }
    for (size_t k = 0; k < kInsideSamples / 2; ++k) {
        const size_t step = k * (n - 1) / (kInsideSamples - 1);
        out.push_back(p[step]);
        out.push_back(p[n - 1 - step]);
    }
    out.push_back(p[(n - 1) / 2]);
    if ((n - 1) % 2 != 0) {
        out.push_back(p[n / 2]);
    }
}

bool LiesInside(const std::vector<PlotPoint>& samples, const Ring& outer) {
    int in = 0;
    int out = 0;
    int left = static_cast<int>(samples.size());
    for (const PlotPoint& q : samples) {
        // Done as soon as the points left cannot change the answer.
        if (in > out + left || out >= in + left) {
            break;
        }
        --left;
        switch (outer.SideOf(q)) {
            case Side::Inside:
                ++in;
                break;
            case Side::Outside:
                ++out;
                break;
            case Side::Edge:
                break;
        }
    }
    return in > out;
}

// Which curves of a group lie inside which: for each curve (by its index among the group's
// slots), every closed curve of the group around it, the smallest first. Overlapping closed curves
// may both hold one curve, so this is a graph without cycles (a container is always larger), not
// a tree.
struct Nesting {
    std::vector<uint32_t> start;  // item k's containers are list[start[k] .. start[k + 1])
    std::vector<uint32_t> list;
    size_t Count(size_t k) const { return start.empty() ? 0 : start[k + 1] - start[k]; }
    const uint32_t* Begin(size_t k) const { return list.data() + start[k]; }
    const uint32_t* End(size_t k) const { return list.data() + start[k + 1]; }
};

Nesting ContainersAmong(const COnePage& page, const std::vector<uint32_t>& slots) {
    Nesting nesting;
    nesting.start.assign(slots.size() + 1, 0);
    std::vector<uint32_t> rings;  // indices into slots
    std::vector<Ring> ringData(slots.size());
    std::vector<BBox> boxes(slots.size());
    for (uint32_t k = 0; k < slots.size(); ++k) {
        const CCurve& c = *page.Curves[slots[k]];
        boxes[k] = BoxOfPoints(c.Points);
        if (ShapeOf(c) != Shape::Open) {
            Ring r = RingOf(c);
            r.box = boxes[k];
            if (r.n >= 3 && r.area > 0) {
                r.MakeBands();
                ringData[k] = std::move(r);
                rings.push_back(k);
            }
        }
    }
    if (rings.empty()) {
        return nesting;
    }
    std::vector<BoxValue> values;
    values.reserve(rings.size());
    for (uint32_t k : rings) {
        values.emplace_back(ringData[k].box, k);
    }
    const BoxTree tree(values.begin(), values.end());
    std::vector<uint32_t> found;
    std::vector<PlotPoint> samples;
    for (uint32_t k = 0; k < slots.size(); ++k) {
        const CCurve& c = *page.Curves[slots[k]];
        bool sampled = false;
        const bool isRing = ringData[k].v != nullptr;
        found.clear();
        tree.query(bgi::covers(boxes[k]),
                   boost::make_function_output_iterator(
                       [&](const BoxValue& v) { found.push_back(v.second); }));
        std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) {
            return std::tie(ringData[a].area, a) < std::tie(ringData[b].area, b);
        });
        for (uint32_t b : found) {
            if (b == k || (isRing && ringData[b].area <= ringData[k].area)) {
                continue;
            }
            if (!sampled) {
                InsideSamples(c.Points, samples);
                sampled = true;
            }
            if (LiesInside(samples, ringData[b])) {
                nesting.list.push_back(b);
            }
        }
        nesting.start[k + 1] = static_cast<uint32_t>(nesting.list.size());
    }
    return nesting;
}

// The nearest items of each item, nearest first: item k's are list[k * width ..] up to count[k].
struct NeighbourLists {
    size_t width = 0;
    std::vector<uint32_t> list;
    std::vector<uint8_t> count;
    const uint32_t* Begin(size_t k) const { return list.data() + k * width; }
    const uint32_t* End(size_t k) const { return Begin(k) + count[k]; }
};

// Calls f(x, y) for the cells of the square ring r cells around cell (cx, cy), within an nx by ny
// grid.
template <class F>
void ForRing(int64_t cx, int64_t cy, int64_t r, int64_t nx, int64_t ny, F&& f) {
    for (int64_t y = std::max<int64_t>(0, cy - r); y <= std::min(ny - 1, cy + r); ++y) {
        const bool edgeRow = y == cy - r || y == cy + r;
        if (edgeRow) {
            for (int64_t x = std::max<int64_t>(0, cx - r); x <= std::min(nx - 1, cx + r); ++x) {
                f(x, y);
            }
        } else {
            if (cx - r >= 0) {
                f(cx - r, y);
            }
            if (cx + r < nx) {
                f(cx + r, y);
            }
        }
    }
}

// Points bucketed in a uniform grid of about two points a cell, for the nearest points of each
// point: the improvement moves look at these (faster than a tree for the one batch of queries).
class PointGrid {
  public:
    explicit PointGrid(const std::vector<PlotPoint>& points) {
        int64_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        for (const PlotPoint& p : points) {
            x0 = std::min<int64_t>(x0, p.x);
            x1 = std::max<int64_t>(x1, p.x);
            y0 = std::min<int64_t>(y0, p.y);
            y1 = std::max<int64_t>(y1, p.y);
        }
        x0_ = x0;
        y0_ = y0;
        const double w = static_cast<double>(x1 - x0) + 1, h = static_cast<double>(y1 - y0) + 1;
        cell_ = std::max(1.0, std::sqrt(w * h * 2 / static_cast<double>(points.size())));
        nx_ = static_cast<int64_t>(std::min(4096.0, w / cell_ + 1));
        ny_ = static_cast<int64_t>(std::min(4096.0, h / cell_ + 1));
        cell_ = std::max({cell_, w / static_cast<double>(nx_), h / static_cast<double>(ny_)});
        start_.assign(static_cast<size_t>(nx_ * ny_ + 1), 0);
        for (const PlotPoint& p : points) {
            ++start_[Cell(p) + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c) {
            start_[c] += start_[c - 1];
        }
        index_.resize(points.size());
        byCell_.resize(points.size());
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (uint32_t i = 0; i < points.size(); ++i) {
            const uint32_t at = fill[Cell(points[i])]++;
            index_[at] = i;
            byCell_[at] = points[i];
        }
    }

    // The k nearest points to q (q itself included when it is one), nearest first, each with
    // its squared distance.
    void Nearest(const PlotPoint& q, size_t k,
                 std::vector<std::pair<double, uint32_t>>& out) const {
        out.clear();
        const int64_t cx = Col(q.x), cy = Row(q.y);
        // Every point r rings out or further lies at least (r - 1) cells plus q's distance to
        // the edges of its own cell away.
        const double margin =
            std::max(0.0, std::min({q.x - (x0_ + cx * cell_), x0_ + (cx + 1) * cell_ - q.x,
                                    q.y - (y0_ + cy * cell_), y0_ + (cy + 1) * cell_ - q.y}));
        auto visit = [&](int64_t x, int64_t y) {
            const size_t c = static_cast<size_t>(y * nx_ + x);
            for (uint32_t e = start_[c]; e < start_[c + 1]; ++e) {
                const double d = Dist2(q, byCell_[e]);
                const uint32_t i = index_[e];
                if (out.size() < k) {
                    out.emplace_back(d, i);
                } else if (d < out.back().first) {
                    out.back() = {d, i};
                } else {
                    continue;
                }
                // Into place, after the points as near.
                for (size_t at = out.size() - 1; at > 0 && out[at - 1].first > d; --at) {
                    std::swap(out[at - 1], out[at]);
                }
            }
        };
        for (int64_t r = 0;; ++r) {
            const double reach = (static_cast<double>(r) - 1) * cell_ + margin;
            if (out.size() >= k && reach > 0 && reach * reach > out[k - 1].first) {
                break;
            }
            if (cx - r < 0 && cy - r < 0 && cx + r >= nx_ && cy + r >= ny_) {
                break;
            }
            ForRing(cx, cy, r, nx_, ny_, visit);
        }
    }

  private:
    int64_t Col(int32_t x) const {
        return std::clamp<int64_t>(static_cast<int64_t>((x - x0_) / cell_), 0, nx_ - 1);
    }
    int64_t Row(int32_t y) const {
        return std::clamp<int64_t>(static_cast<int64_t>((y - y0_) / cell_), 0, ny_ - 1);
    }
    size_t Cell(const PlotPoint& p) const { return static_cast<size_t>(Row(p.y) * nx_ + Col(p.x)); }

    int64_t x0_ = 0, y0_ = 0, nx_ = 1, ny_ = 1;
    double cell_ = 1;
    std::vector<uint32_t> start_;
    std::vector<uint32_t> index_;
    // The points in cell order, so that a cell's points are read in one run.
    std::vector<PlotPoint> byCell_;
};

// The entry boxes of a group's curves bucketed in a uniform grid by their centres, for the greedy
// construction: curves leave it as they are taken, and the nearest ones are found by rings of
// cells around the head, then by rings of blocks of cells once the near cells are empty. Boxes
// much larger than a cell (a frame around the page) are kept aside and looked at every time.
class EntryGrid {
  public:
    explicit EntryGrid(const std::vector<BBox>& boxes) : boxes_(boxes) {
        const size_t n = boxes.size();
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const BBox& b : boxes) {
            x0 = std::min(x0, Centre(b, 0));
            y0 = std::min(y0, Centre(b, 1));
            x1 = std::max(x1, Centre(b, 0));
            y1 = std::max(y1, Centre(b, 1));
        }
        x0_ = x0;
        y0_ = y0;
        const double w = x1 - x0 + 1, h = y1 - y0 + 1;
        cell_ = std::max(1.0, std::sqrt(w * h / static_cast<double>(n)));
        nx_ = static_cast<int64_t>(std::min(2048.0, w / cell_ + 1));
        ny_ = static_cast<int64_t>(std::min(2048.0, h / cell_ + 1));
        cell_ = std::max({cell_, w / static_cast<double>(nx_), h / static_cast<double>(ny_)});
        bx_ = (nx_ + kBlock - 1) / kBlock;
        by_ = (ny_ + kBlock - 1) / kBlock;
        start_.assign(static_cast<size_t>(nx_ * ny_ + 1), 0);
        cellOf_.assign(n, kNone);
        for (uint32_t k = 0; k < n; ++k) {
            const BBox& b = boxes[k];
            const double half = std::max(b.max_corner().get<0>() - b.min_corner().get<0>(),
                                         b.max_corner().get<1>() - b.min_corner().get<1>()) /
                                2;
            if (half > 2 * cell_) {
                big_.push_back(k);
                continue;
            }
            reach_ = std::max(reach_, half);
            cellOf_[k] = static_cast<int32_t>(CellAt(Centre(b, 0), Centre(b, 1)));
            ++start_[static_cast<size_t>(cellOf_[k]) + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c) {
            start_[c] += start_[c - 1];
        }
        end_.assign(start_.begin(), start_.end() - 1);
        items_.resize(start_.back());
        slot_.assign(n, 0);
        blockCount_.assign(static_cast<size_t>(bx_ * by_), 0);
        for (uint32_t k = 0; k < n; ++k) {
            if (cellOf_[k] != kNone) {
                const size_t c = static_cast<size_t>(cellOf_[k]);
                slot_[k] = end_[c];
                items_[end_[c]++] = k;
                ++blockCount_[BlockOfCell(c)];
            }
        }
        alive_.assign(n, 1);
        left_ = n;
    }

    bool Empty() const { return left_ == 0; }

    void Remove(uint32_t k) {
        alive_[k] = 0;
        --left_;
        if (cellOf_[k] == kNone) {
            big_.erase(std::find(big_.begin(), big_.end(), k));
            return;
        }
        const size_t c = static_cast<size_t>(cellOf_[k]);
        const uint32_t last = items_[--end_[c]];
        items_[slot_[k]] = last;
        slot_[last] = slot_[k];
        --blockCount_[BlockOfCell(c)];
    }

    // Calls visit(k) for every curve left whose box may lie within `best()` of q, nearest
    // regions first; visit may lower best().
    template <class Visit, class Best>
    void Search(const PlotPoint& q, Visit&& visit, Best&& best) const {
        for (uint32_t k : big_) {
            visit(k);
        }
        const int64_t cx = Col(q.x), cy = Row(q.y);
        for (int64_t r = 0; r <= kFineRings; ++r) {
            if ((static_cast<double>(r) - 1) * cell_ - reach_ > best()) {
                return;
            }
            ForRing(cx, cy, r, nx_, ny_, [&](int64_t x, int64_t y) { VisitCell(x, y, visit); });
        }
        const int64_t kx = cx / kBlock, ky = cy / kBlock;
        for (int64_t r = 0;; ++r) {
            if ((static_cast<double>(r) - 1) * cell_ * kBlock - reach_ > best()) {
                return;
            }
            if (kx - r < 0 && ky - r < 0 && kx + r >= bx_ && ky + r >= by_) {
                return;
            }
            ForRing(kx, ky, r, bx_, by_, [&](int64_t x, int64_t y) {
                if (blockCount_[static_cast<size_t>(y * bx_ + x)] == 0) {
                    return;
                }
                for (int64_t fy = y * kBlock; fy < std::min(ny_, (y + 1) * kBlock); ++fy) {
                    for (int64_t fx = x * kBlock; fx < std::min(nx_, (x + 1) * kBlock); ++fx) {
                        if (std::max(std::llabs(fx - cx), std::llabs(fy - cy)) > kFineRings) {
                            VisitCell(fx, fy, visit);
                        }
                    }
                }
            });
        }
    }

  private:
    static constexpr int64_t kBlock = 8;
    static constexpr int64_t kFineRings = 3;

    static double Centre(const BBox& b, int axis) {
        return axis == 0 ? (b.min_corner().get<0>() + b.max_corner().get<0>()) / 2
                         : (b.min_corner().get<1>() + b.max_corner().get<1>()) / 2;
    }
    template <class Visit>
    void VisitCell(int64_t x, int64_t y, Visit& visit) const {
        const size_t c = static_cast<size_t>(y * nx_ + x);
        for (uint32_t e = start_[c]; e < end_[c]; ++e) {
            visit(items_[e]);
        }
    }
    int64_t Col(double x) const {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor((x - x0_) / cell_)), 0, nx_ - 1);
    }
    int64_t Row(double y) const {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor((y - y0_) / cell_)), 0, ny_ - 1);
    }
    size_t CellAt(double x, double y) const { return static_cast<size_t>(Row(y) * nx_ + Col(x)); }
    size_t BlockOfCell(size_t c) const {
        const int64_t x = static_cast<int64_t>(c) % nx_, y = static_cast<int64_t>(c) / nx_;
        return static_cast<size_t>((y / kBlock) * bx_ + x / kBlock);
    }

    const std::vector<BBox>& boxes_;
    double x0_ = 0, y0_ = 0, cell_ = 1, reach_ = 0;
    int64_t nx_ = 1, ny_ = 1, bx_ = 1, by_ = 1;
    std::vector<uint32_t> start_, end_, items_, slot_;
    std::vector<int32_t> cellOf_;
    std::vector<uint32_t> blockCount_;
    std::vector<uint32_t> big_;
    std::vector<char> alive_;
    size_t left_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Items and tours

struct Item {
    CCurve* curve = nullptr;
    Shape shape = Shape::Open;
    bool flippable = false;   // the tour may run it the other way (open and allowed, or closed)
    bool reversible = false;  // an open curve that may be reversed
    // Geometry key that orders ties the same way whatever the list order.
    std::tuple<int32_t, int32_t, int32_t, int32_t, size_t> key;
};

struct Choice {
    uint32_t vertex = 0;  // closed: the entry vertex; open: unused
    bool reversed = false;
    PlotPoint entry;
    PlotPoint exit;
};

// One tool group being planned.
class Group {
  public:
    Group(const COnePage& page, const std::vector<uint32_t>& slots, bool cuts,
          const PlanOptions& options, bool nesting)
        : cuts_(cuts), start_(options.start) {
        items_.resize(slots.size());
        if (cuts && nesting) {
            nesting_ = ContainersAmong(page, slots);
        }
        for (size_t k = 0; k < slots.size(); ++k) {
            Item& it = items_[k];
            it.curve = page.Curves[slots[k]].get();
            it.shape = ShapeOf(*it.curve);
            it.reversible = it.shape == Shape::Open && !options.keepDirections;
            it.flippable = it.reversible || it.shape == Shape::Closed;
            const PointList& p = it.curve->Points;
            it.key = {p.front().x, p.front().y, p.back().x, p.back().y, p.size()};
        }
        childStart_.assign(items_.size() + 1, 0);
        for (size_t k = 0; k < items_.size(); ++k) {
            for (size_t c = 0; c < nesting_.Count(k); ++c) {
                ++childStart_[nesting_.list[nesting_.start[k] + c] + 1];
            }
        }
        for (size_t k = 0; k < items_.size(); ++k) {
            childStart_[k + 1] += childStart_[k];
        }
        children_.resize(childStart_.back());
        std::vector<uint32_t> fill(childStart_.begin(), childStart_.end() - 1);
        for (uint32_t k = 0; k < items_.size(); ++k) {
            for (size_t c = 0; c < nesting_.Count(k); ++c) {
                children_[fill[nesting_.list[nesting_.start[k] + c]]++] = k;
            }
        }
    }

    size_t Size() const { return items_.size(); }
    const Item& ItemAt(size_t k) const { return items_[k]; }

    // The choice that leaves the curve as it stands.
    Choice AsItStands(uint32_t k) const {
        const PointList& p = items_[k].curve->Points;
        return Choice{0, false, p.front(), p.back()};
    }

    std::vector<Choice> FileChoices() const {
        std::vector<Choice> c(items_.size());
        for (uint32_t k = 0; k < items_.size(); ++k) {
            c[k] = AsItStands(k);
        }
        return c;
    }

    double Travel(const std::vector<uint32_t>& seq, const std::vector<Choice>& ch) const {
        double t = 0;
        PlotPoint at = start_;
        for (uint32_t k : seq) {
            t += Dist(at, ch[k].entry);
            at = ch[k].exit;
        }
        return t;
    }

    // Items cut after a container of theirs.
    size_t Violations(const std::vector<uint32_t>& seq) const {
        std::vector<int32_t> pos(items_.size(), 0);
        for (size_t i = 0; i < seq.size(); ++i) {
            pos[seq[i]] = static_cast<int32_t>(i);
        }
        size_t count = 0;
        for (uint32_t k = 0; k < items_.size(); ++k) {
            for (size_t c = 0; c < nesting_.Count(k); ++c) {
                if (pos[nesting_.list[nesting_.start[k] + c]] < pos[k]) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    // The file's order, with every container moved to just after its last inner curve.
    std::vector<uint32_t> RepairedFileOrder() const {
        std::vector<uint32_t> seq;
        seq.reserve(items_.size());
        std::vector<uint32_t> pending(items_.size(), 0);
        std::vector<char> waiting(items_.size(), 0);
        for (uint32_t k = 0; k < items_.size(); ++k) {
            pending[k] = childStart_[k + 1] - childStart_[k];
        }
        for (uint32_t k = 0; k < items_.size(); ++k) {
            if (pending[k] > 0) {
                waiting[k] = 1;
                continue;
            }
            // Containers waiting for this one follow once their last inner curve is cut.
            std::vector<uint32_t> ready{k};
            while (!ready.empty()) {
                const uint32_t done = ready.back();
                ready.pop_back();
                seq.push_back(done);
                for (size_t c = nesting_.Count(done); c-- > 0;) {
                    const uint32_t a = nesting_.list[nesting_.start[done] + c];
                    if (--pending[a] == 0 && waiting[a]) {
                        ready.push_back(a);
                    }
                }
            }
        }
        return seq;
    }

    // Greedy nearest-neighbour construction from start; with nesting, a container becomes
    // eligible only once all its inner curves are taken.
    std::vector<uint32_t> Construct(std::vector<Choice>& ch) const {
        const size_t n = items_.size();
        std::vector<uint32_t> seq;
        seq.reserve(n);
        ch.assign(n, Choice{});
        std::vector<uint32_t> pending(n, 0);
        std::vector<BBox> boxes(n);
        for (uint32_t k = 0; k < n; ++k) {
            pending[k] = childStart_[k + 1] - childStart_[k];
            boxes[k] = EntryBox(k);
        }
        EntryGrid grid(boxes);
        PlotPoint at = start_;
        while (!grid.Empty()) {
            const BPoint q(at.x, at.y);
            double best = std::numeric_limits<double>::infinity();
            uint32_t bestItem = 0;
            bool found = false;
            Choice bestChoice;
            // A container waits in the grid until its last inner curve is taken; a box is
            // never further than any entry inside it.
            grid.Search(
                at,
                [&](uint32_t item) {
                    if (pending[item] != 0) {
                        return;
                    }
                    const double box = bg::comparable_distance(q, boxes[item]);
                    if (box > best * best) {
                        return;
                    }
                    double d = 0;
                    const Choice c = NearestEntry(item, at, d);
                    if (!found || d < best ||
                        (d == best && items_[item].key < items_[bestItem].key)) {
                        found = true;
                        best = d;
                        bestItem = item;
                        bestChoice = c;
                    }
                },
                [&] { return best; });
            grid.Remove(bestItem);
            ch[bestItem] = bestChoice;
            seq.push_back(bestItem);
            at = bestChoice.exit;
            for (size_t c = 0; c < nesting_.Count(bestItem); ++c) {
                --pending[nesting_.list[nesting_.start[bestItem] + c]];
            }
        }
        return seq;
    }

    // Improves the tour in place by 2-opt and Or-opt moves and entry choices until nothing
    // gains or the deadline passes.
    void Improve(std::vector<uint32_t>& seq, std::vector<Choice>& ch, Clock::time_point deadline,
                 const NeighbourLists& near) {
        seq_ = &seq;
        ch_ = &ch;
        const size_t n = seq.size();
        pos_.assign(items_.size(), 0);
        for (size_t i = 0; i < n; ++i) {
            pos_[seq[i]] = static_cast<int32_t>(i);
        }
        link_.assign(n + 1, 0.0);
        Relink(0, Last());
        // Only curves whose surroundings changed are looked at again ("don't look" marks).
        active_.assign(items_.size(), 1);
        chosen_.assign(items_.size(), 0);
        chosenFrom_.resize(items_.size());
        chosenTo_.resize(items_.size());
        const bool prune = n > kPruneFrom;
        bool allLooked = true;
        double shortest = std::numeric_limits<double>::infinity();
        int stale = 0;
        for (int round = 0; round < kMaxRounds; ++round) {
            bool changed = false;
            for (size_t i = 0; i < n; ++i) {
                if ((i & 255) == 0 && Clock::now() > deadline) {
                    return;
                }
                const uint32_t a = seq[i];
                if (!active_[a]) {
                    continue;
                }
                active_[a] = 0;
                const int32_t at = pos_[a];
                // A move can only gain by a new link shorter than one it removes.
                const double limit =
                    std::max(link_[static_cast<size_t>(at)], link_[static_cast<size_t>(at) + 1]);
                // What taking each chain at this position out would gain stays the same for
                // every neighbour tried (the tour changes only when a move is made).
                const Chains chains = ChainsAt(at);
                for (const uint32_t* nb = near.Begin(a); nb != near.End(a); ++nb) {
                    const uint32_t b = *nb;
                    if (EndGap(a, b) >= (prune ? limit : kSmallLimit * limit)) {
                        break;  // the list runs nearest first: none further is tried
                    }
                    if (TryTwoOpt(pos_[a], pos_[b]) || TryOrOpt(chains, pos_[b])) {
                        changed = true;
                        break;
                    }
                }
            }
            if (Clock::now() > deadline) {
                return;
            }
            changed = ChooseEntries() || changed;
            // A knife's corners may give back what the moves won: once rounds stop shortening
            // the tour, it is done.
            const double travel = Travel(seq, ch);
            if (travel < shortest - kGainEpsilon) {
                shortest = travel;
                stale = 0;
            } else if (changed && ++stale >= kStaleRounds) {
                return;
            }
            if (!changed) {
                // Done once a round looking at every curve finds nothing.
                if (allLooked) {
                    return;
                }
                active_.assign(items_.size(), 1);
            }
            allLooked = !changed;
        }
    }

    // The items near each item's ends (and a closed item's chosen entry).
    NeighbourLists Neighbours(const std::vector<Choice>& ch) const {
        const size_t n = items_.size();
        std::vector<PlotPoint> points;
        std::vector<uint32_t> owner;
        points.reserve(2 * n);
        owner.reserve(2 * n);
        for (uint32_t k = 0; k < n; ++k) {
            points.push_back(ch[k].entry);
            owner.push_back(k);
            if (!(ch[k].exit == ch[k].entry)) {
                points.push_back(ch[k].exit);
                owner.push_back(k);
            }
        }
        const PointGrid grid(points);
        // Ties are broken by geometry: each item's place in the order of keys.
        std::vector<uint32_t> rank(n);
        {
            std::vector<uint32_t> byKey(n);
            for (uint32_t k = 0; k < n; ++k) {
                byKey[k] = k;
            }
            std::sort(byKey.begin(), byKey.end(),
                      [&](uint32_t a, uint32_t b) { return items_[a].key < items_[b].key; });
            for (uint32_t r = 0; r < n; ++r) {
                rank[byKey[r]] = r;
            }
        }
        NeighbourLists near;
        near.width = 2 * kNeighbours;
        near.list.resize(n * near.width);
        near.count.assign(n, 0);
        std::vector<std::pair<double, uint32_t>> found;
        std::vector<std::pair<double, uint32_t>> ring;
        for (uint32_t k = 0; k < n; ++k) {
            found.clear();
            for (const PlotPoint& p : {ch[k].entry, ch[k].exit}) {
                grid.Nearest(p, kNeighbours + 2, ring);
                for (const auto& [d, index] : ring) {
                    if (owner[index] != k) {
                        found.emplace_back(d, owner[index]);
                    }
                }
                if (ch[k].exit == ch[k].entry) {
                    break;
                }
            }
            // A few entries, each list nearest first already: sorted by insertion.
            for (size_t i = 1; i < found.size(); ++i) {
                const auto v = found[i];
                size_t at = i;
                for (; at > 0 && (found[at - 1].first > v.first ||
                                  (found[at - 1].first == v.first &&
                                   rank[found[at - 1].second] > rank[v.second]));
                     --at) {
                    found[at] = found[at - 1];
                }
                found[at] = v;
            }
            uint32_t* out = near.list.data() + k * near.width;
            uint8_t& count = near.count[k];
            for (const auto& f : found) {
                if (count < near.width && std::find(out, out + count, f.second) == out + count) {
                    out[count++] = f.second;
                }
            }
        }
        return near;
    }

    // Sets each curve's points to the choice made for it.
    void Apply(const std::vector<Choice>& ch) const {
        for (uint32_t k = 0; k < items_.size(); ++k) {
            PointList& p = items_[k].curve->Points;
            const Choice& c = ch[k];
            if (items_[k].shape == Shape::Closed && c.vertex != 0) {
                // Rotate the distinct vertices so that the entry comes first, and close again.
                p.pop_back();
                std::rotate(p.begin(), p.begin() + c.vertex, p.end());
                p.push_back(p.front());
            } else if (c.reversed) {
                items_[k].curve->Reverse();
            }
        }
    }

    // Whether the choice differs from the curve as it stands.
    bool Changes(uint32_t k, const Choice& c) const {
        return (items_[k].shape == Shape::Closed && c.vertex != 0) || c.reversed;
    }

  private:
    // The bounding box of the item's possible entry points.
    BBox EntryBox(uint32_t k) const {
        const Item& it = items_[k];
        const PointList& p = it.curve->Points;
        if (it.shape == Shape::Closed) {
            return BoxOfPoints(p);
        }
        if (it.reversible) {
            return BBox(
                BPoint(std::min(p.front().x, p.back().x), std::min(p.front().y, p.back().y)),
                BPoint(std::max(p.front().x, p.back().x), std::max(p.front().y, p.back().y)));
        }
        return BBox(BPoint(p.front().x, p.front().y), BPoint(p.front().x, p.front().y));
    }

    // The entry nearest to a point (ties: the curve as it stands, then the first vertex).
    Choice NearestEntry(uint32_t k, const PlotPoint& from, double& d) const {
        const Item& it = items_[k];
        const PointList& p = it.curve->Points;
        if (it.shape == Shape::Closed) {
            uint32_t best = 0;
            double bd = Dist(from, p[0]);
            const size_t m = p.size() - 1;
            const uint32_t stride =
                static_cast<uint32_t>((m + kConstructionEntries - 1) / kConstructionEntries);
            for (uint32_t v = stride; v < m; v += stride) {
                const double dv = Dist(from, p[v]);
                if (dv < bd) {
                    bd = dv;
                    best = v;
                }
            }
            d = bd;
            return Choice{best, false, p[best], p[best]};
        }
        const double df = Dist(from, p.front());
        if (it.reversible) {
            const double db = Dist(from, p.back());
            if (db < df) {
                d = db;
                return Choice{0, true, p.back(), p.front()};
            }
        }
        d = df;
        return Choice{0, false, p.front(), p.back()};
    }

    // The entry with the least travel from `from` and on to `to` (absent at the tour's end),
    // with the knife's preference for corners. Ties keep the current choice.
    Choice BestEntry(uint32_t k, const PlotPoint& from, const PlotPoint* to,
                     const Choice& current) const {
        const Item& it = items_[k];
        const PointList& p = it.curve->Points;
        auto cost = [&](const PlotPoint& in, const PlotPoint& out) {
            return Dist(from, in) + (to != nullptr ? Dist(out, *to) : 0.0);
        };
        if (it.shape == Shape::NearlyClosed || (it.shape == Shape::Open && !it.reversible)) {
            return current;
        }
        if (it.shape == Shape::Open) {
            const double fwd = cost(p.front(), p.back());
            const double rev = cost(p.back(), p.front());
            if (fwd == rev) {
                return current;
            }
            return rev < fwd ? Choice{0, true, p.back(), p.front()}
                             : Choice{0, false, p.front(), p.back()};
        }
        const uint32_t m = static_cast<uint32_t>(p.size() - 1);
        double best = cost(p[current.vertex], p[current.vertex]);
        uint32_t bestV = current.vertex;
        for (uint32_t v = 0; v < m; ++v) {
            const double c = cost(p[v], p[v]);
            if (c < best) {
                best = c;
                bestV = v;
            }
        }
        if (cuts_ && !IsCorner(p, m, bestV)) {
            const double limit = best + std::min(kCornerSlack, kCornerShare * best);
            double bestCorner = std::numeric_limits<double>::infinity();
            uint32_t cornerV = bestV;
            for (uint32_t v = 0; v < m; ++v) {
                const double c = cost(p[v], p[v]);
                if (c <= limit && (c < bestCorner || (c == bestCorner && v == current.vertex)) &&
                    IsCorner(p, m, v)) {
                    bestCorner = c;
                    cornerV = v;
                }
            }
            bestV = cornerV;
        }
        return Choice{bestV, false, p[bestV], p[bestV]};
    }

    static bool IsCorner(const PointList& p, uint32_t m, uint32_t v) {
        const PlotPoint& a = p[v == 0 ? m - 1 : v - 1];
        const PlotPoint& b = p[v];
        const PlotPoint& c = p[v + 1 == m ? 0 : v + 1];
        const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y;
        const double wx = static_cast<double>(c.x) - b.x, wy = static_cast<double>(c.y) - b.y;
        const double lu = std::sqrt(ux * ux + uy * uy), lw = std::sqrt(wx * wx + wy * wy);
        if (lu == 0 || lw == 0) {
            return false;
        }
        return ux * wx + uy * wy <= kCornerCos * lu * lw;
    }

    [[gnu::always_inline]] const PlotPoint& Exit(int32_t i) const {
        return i < 0 ? start_ : (*ch_)[(*seq_)[static_cast<size_t>(i)]].exit;
    }
    [[gnu::always_inline]] const PlotPoint& Entry(int32_t i) const {
        return (*ch_)[(*seq_)[static_cast<size_t>(i)]].entry;
    }
    [[gnu::always_inline]] int32_t Last() const { return static_cast<int32_t>(seq_->size()) - 1; }
    // The move from position i's exit to position j's entry (nothing past the end).
    [[gnu::always_inline]] double Edge(const PlotPoint& from, int32_t j) const {
        return j > Last() ? 0.0 : Dist(from, Entry(j));
    }

    void Flip(uint32_t k) {
        Choice& c = (*ch_)[k];
        if (items_[k].shape == Shape::Open) {
            c.reversed = !c.reversed;
            std::swap(c.entry, c.exit);
        }
    }

    // Reverses positions a..b when that shortens the tour and keeps every rule.
    bool TryTwoOpt(int32_t i, int32_t j) {
        if (i == j) {
            return false;
        }
        if (i > j) {
            std::swap(i, j);
        }
        // Either the exit of i meets the exit of j (reverse i+1..j) or the entry of i meets the
        // entry of j (reverse i..j-1).
        return TwoOptSegment(i + 1, j) || TwoOptSegment(i, j - 1);
    }

    bool TwoOptSegment(int32_t a, int32_t b) {
        if (a >= b) {
            return false;
        }
        const PlotPoint& before = Exit(a - 1);
        const double old = link_[static_cast<size_t>(a)] + link_[static_cast<size_t>(b) + 1];
        const double neu =
            Dist(before, Exit(b)) + (b + 1 > Last() ? 0.0 : Dist(Entry(a), Entry(b + 1)));
        if (old - neu <= kGainEpsilon) {
            return false;
        }
        std::vector<uint32_t>& seq = *seq_;
        for (int32_t k = a; k <= b; ++k) {
            const Item& it = items_[seq[static_cast<size_t>(k)]];
            if (!it.flippable || ContainerWithin(seq[static_cast<size_t>(k)], a, b)) {
                return false;
            }
        }
        std::reverse(seq.begin() + a, seq.begin() + b + 1);
        for (int32_t k = a; k <= b; ++k) {
            pos_[seq[static_cast<size_t>(k)]] = k;
            Flip(seq[static_cast<size_t>(k)]);
        }
        // The links inside the reversed run keep their lengths in reverse order (every curve
        // in it runs the other way); only its two outer links are new.
        std::reverse(link_.begin() + a + 1, link_.begin() + b + 1);
        Relink(a, a);
        Relink(b + 1, b + 1);
        Wake(a);
        Wake(b);
        return true;
    }

    // The chains of one to three curves that start or end at a position, each with what taking
    // it out would gain (the link that bypasses it counted), in the order they are tried.
    struct Chain {
        int32_t first = 0;
        int32_t last = 0;
        double removeGain = 0;
    };
    struct Chains {
        std::array<Chain, 5> at;
        size_t count = 0;
    };

    Chains ChainsAt(int32_t i) const {
        Chains chains;
        for (int32_t len = 1; len <= 3; ++len) {
            const int32_t firsts[2] = {i, i - len + 1};
            for (int32_t f = 0; f < (len == 1 ? 1 : 2); ++f) {
                const int32_t first = firsts[f];
                if (first < 0 || first + len - 1 > Last()) {
                    continue;
                }
                const int32_t last = first + len - 1;
                chains.at[chains.count++] =
                    Chain{first, last,
                          link_[static_cast<size_t>(first)] + link_[static_cast<size_t>(last) + 1] -
                              Edge(Exit(first - 1), last + 1)};
            }
        }
        return chains;
    }

    // Moves one of the chains to beside position j, possibly reversed.
    bool TryOrOpt(const Chains& chains, int32_t j) {
        for (size_t c = 0; c < chains.count; ++c) {
            const Chain& chain = chains.at[c];
            if (j >= chain.first && j <= chain.last) {
                continue;
            }
            for (int32_t after : {j, j - 1}) {
                if (after >= chain.first - 1 && after <= chain.last) {
                    continue;
                }
                if (OrOptMove(chain.first, chain.last, after, chain.removeGain)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether a container of the item stands at a position from a to b.
    [[gnu::always_inline]] bool ContainerWithin(uint32_t item, int32_t a, int32_t b) const {
        for (size_t c = 0; c < nesting_.Count(item); ++c) {
            const int32_t pp = pos_[nesting_.list[nesting_.start[item] + c]];
            if (pp >= a && pp <= b) {
                return true;
            }
        }
        return false;
    }

    bool ChainFlippable(int32_t first, int32_t last) const {
        bool any = false;
        for (int32_t k = first; k <= last; ++k) {
            const Item& it = items_[(*seq_)[static_cast<size_t>(k)]];
            if (!it.flippable) {
                return false;
            }
            any = any || it.shape == Shape::Open;
            if (ContainerWithin((*seq_)[static_cast<size_t>(k)], first, last)) {
                return false;
            }
        }
        return any || last > first;
    }

    // Whether moving first..last to after position `after` keeps inner curves first.
    bool MoveKeepsNesting(int32_t first, int32_t last, int32_t after) const {
        for (int32_t k = first; k <= last; ++k) {
            const uint32_t item = (*seq_)[static_cast<size_t>(k)];
            if (after > last) {
                if (ContainerWithin(item, last + 1, after)) {
                    return false;
                }
            } else {
                for (uint32_t c = childStart_[item]; c < childStart_[item + 1]; ++c) {
                    const int32_t cp = pos_[children_[c]];
                    if (cp > after && cp < first) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    bool OrOptMove(int32_t first, int32_t last, int32_t after, double removeGain) {
        const PlotPoint& at = Exit(after);
        const double gap = link_[static_cast<size_t>(after) + 1];
        // Each way in costs at least its first link: when neither can gain, nothing more is
        // measured. A chain entered and left at one point runs the same either way.
        const bool onePoint = Entry(first) == Exit(last);
        const double inFwd = Dist(at, Entry(first));
        const double inRev = onePoint ? inFwd : Dist(at, Exit(last));
        if (removeGain + gap - std::min(inFwd, inRev) <= kGainEpsilon) {
            return false;
        }
        const double fwd = inFwd + Edge(Exit(last), after + 1);
        double rev = onePoint ? std::numeric_limits<double>::infinity()
                              : inRev + Edge(Entry(first), after + 1);
        // Whether the chain may run reversed is asked only when that would gain.
        if (rev < fwd && (removeGain + gap - rev <= kGainEpsilon || !ChainFlippable(first, last))) {
            rev = std::numeric_limits<double>::infinity();
        }
        const bool reverse = rev < fwd;
        const double gain = removeGain + gap - std::min(fwd, rev);
        if (gain <= kGainEpsilon || !MoveKeepsNesting(first, last, after)) {
            return false;
        }
        std::vector<uint32_t>& seq = *seq_;
        auto b = seq.begin();
        int32_t lo = 0;
        int32_t hi = 0;
        if (after > last) {
            std::rotate(b + first, b + last + 1, b + after + 1);
            lo = first;
            hi = after;
            if (reverse) {
                std::reverse(b + after - (last - first), b + after + 1);
                for (int32_t k = after - (last - first); k <= after; ++k) {
                    Flip(seq[static_cast<size_t>(k)]);
                }
            }
        } else {
            std::rotate(b + after + 1, b + first, b + last + 1);
            lo = after + 1;
            hi = last;
            if (reverse) {
                std::reverse(b + after + 1, b + after + 1 + (last - first) + 1);
                for (int32_t k = after + 1; k <= after + 1 + (last - first); ++k) {
                    Flip(seq[static_cast<size_t>(k)]);
                }
            }
        }
        for (int32_t k = lo; k <= hi; ++k) {
            pos_[seq[static_cast<size_t>(k)]] = k;
        }
        Relink(lo, hi + 1);
        // The old neighbours of the chain now meet, and the chain sits at its new place.
        Wake(after > last ? first : first + (last - first) + 1);
        Wake(after > last ? after - (last - first) : after + 1);
        Wake(after > last ? after : after + 1 + (last - first));
        return true;
    }

    bool ChooseEntries() {
        bool changed = false;
        std::vector<uint32_t>& seq = *seq_;
        for (int32_t i = 0; i <= Last(); ++i) {
            const uint32_t k = seq[static_cast<size_t>(i)];
            const PlotPoint from = Exit(i - 1);
            const PlotPoint* to = i < Last() ? &Entry(i + 1) : nullptr;
            // A curve between the same two points as when it was last chosen keeps its choice.
            const PlotPoint toKey = to != nullptr ? *to : kNoPoint;
            if (chosen_[k] && chosenFrom_[k] == from && chosenTo_[k] == toKey) {
                continue;
            }
            chosen_[k] = 1;
            chosenFrom_[k] = from;
            chosenTo_[k] = toKey;
            Choice& cur = (*ch_)[k];
            const Choice next = BestEntry(k, from, to, cur);
            if (next.vertex != cur.vertex || next.reversed != cur.reversed) {
                const double old = Dist(from, cur.entry) + (to ? Dist(cur.exit, *to) : 0.0);
                const double neu = Dist(from, next.entry) + (to ? Dist(next.exit, *to) : 0.0);
                // A knife's corner may cost a little where the entry is no corner yet (one
                // corner never gives way to another that gains nothing, so the rounds end);
                // anything else must gain.
                if (neu < old - kGainEpsilon ||
                    (cuts_ && items_[k].shape == Shape::Closed &&
                     !IsCorner(items_[k].curve->Points,
                               static_cast<uint32_t>(items_[k].curve->Points.size() - 1),
                               cur.vertex))) {
                    cur = next;
                    changed = true;
                    Relink(i, i + 1);
                    Wake(i);
                }
            }
        }
        return changed;
    }

    [[gnu::always_inline]] double EndGap(uint32_t a, uint32_t b) const {
        const Choice& x = (*ch_)[a];
        const Choice& y = (*ch_)[b];
        return std::sqrt(std::min({Dist2(x.entry, y.entry), Dist2(x.entry, y.exit),
                                   Dist2(x.exit, y.entry), Dist2(x.exit, y.exit)}));
    }

    // Measures again the links into positions lo to hi (link_[i] runs from the exit before
    // position i to its entry; past the end there is none).
    void Relink(int32_t lo, int32_t hi) {
        for (int32_t k = std::max(0, lo); k <= std::min(Last(), hi); ++k) {
            link_[static_cast<size_t>(k)] = Dist(Exit(k - 1), Entry(k));
        }
    }

    // Marks the curve at a position and its neighbours in the tour to be looked at again.
    void Wake(int32_t i) {
        for (int32_t k = std::max(0, i - 1); k <= std::min(Last(), i + 1); ++k) {
            active_[(*seq_)[static_cast<size_t>(k)]] = 1;
        }
    }

    std::vector<Item> items_;
    Nesting nesting_;
    std::vector<uint32_t> childStart_;
    std::vector<uint32_t> children_;
    bool cuts_ = false;
    PlotPoint start_;
    std::vector<uint32_t>* seq_ = nullptr;
    std::vector<Choice>* ch_ = nullptr;
    std::vector<int32_t> pos_;
    std::vector<double> link_;
    std::vector<char> active_;
    // The points each curve's entry was last chosen between.
    std::vector<char> chosen_;
    std::vector<PlotPoint> chosenFrom_;
    std::vector<PlotPoint> chosenTo_;
};

struct Tour {
    std::vector<uint32_t> seq;
    std::vector<Choice> ch;
    double travel = 0;
};

}  // namespace

bool IsClosedForPlanning(const CCurve& curve) {
    return ShapeOf(curve) != Shape::Open;
}

double PenUpTravel(const COnePage& page, PlotPoint start) {
    double travel = 0;
    PlotPoint at = start;
    for (const auto& slots : PassSlots(page)) {
        for (uint32_t i : slots) {
            const PointList& p = page.Curves[i]->Points;
            travel += Dist(at, p.front());
            at = p.back();
        }
    }
    return travel;
}

std::vector<int32_t> NestingParents(const COnePage& page) {
    std::vector<int32_t> result(page.Curves.size(), kNone);
    const auto slots = PassSlots(page);
    for (size_t pass = 1; pass < 3; ++pass) {
        const Nesting nesting = ContainersAmong(page, slots[pass]);
        for (size_t k = 0; k < slots[pass].size(); ++k) {
            if (nesting.Count(k) > 0) {
                result[slots[pass][k]] = static_cast<int32_t>(slots[pass][*nesting.Begin(k)]);
            }
        }
    }
    return result;
}

size_t CountHolesAfterPart(const COnePage& page) {
    const auto slots = PassSlots(page);
    size_t count = 0;
    for (size_t pass = 1; pass < 3; ++pass) {
        const Nesting nesting = ContainersAmong(page, slots[pass]);
        for (size_t k = 0; k < slots[pass].size(); ++k) {
            for (size_t c = 0; c < nesting.Count(k); ++c) {
                if (nesting.list[nesting.start[k] + c] < k) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

double GreedyNearestTravel(const COnePage& page, const PlanOptions& options) {
    double travel = 0;
    PlanOptions o = options;
    for (const auto& slots : PassSlots(page)) {
        if (slots.empty()) {
            continue;
        }
        Group g(page, slots, false, o, false);
        std::vector<Choice> ch;
        const std::vector<uint32_t> seq = g.Construct(ch);
        travel += g.Travel(seq, ch);
        o.start = ch[seq.back()].exit;
    }
    return travel;
}

PlanResult PlanCutOrder(COnePage& page, const PlanOptions& options) {
    PlanResult result;
    const auto begin = Clock::now();
    const auto slotsOf = PassSlots(page);
    size_t total = 0;
    for (const auto& s : slotsOf) {
        total += s.size();
    }
    result.travelBefore = PenUpTravel(page, options.start);
    result.travelAfter = result.travelBefore;
    if (total == 0) {
        return result;
    }
    const auto budget = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(0.0, options.budgetSeconds)));
    const auto deadline = begin + budget;

    struct Planned {
        const std::vector<uint32_t>* slots;
        std::unique_ptr<Group> group;
        Tour tour;
    };
    std::vector<Planned> planned;
    PlanOptions o = options;
    double travel = 0;
    size_t left = total;
    bool forced = false;
    for (size_t pass = 0; pass < 3; ++pass) {
        const std::vector<uint32_t>& slots = slotsOf[pass];
        if (slots.empty()) {
            continue;
        }
        auto group = std::make_unique<Group>(page, slots, pass > 0, o, true);
        Group& g = *group;
        // This group's share of the time left.
        const auto now = Clock::now();
        const auto share = now < deadline ? (deadline - now) * static_cast<int64_t>(slots.size()) /
                                                static_cast<int64_t>(left)
                                          : Clock::duration::zero();
        left -= slots.size();
        std::vector<uint32_t> fileSeq(slots.size());
        for (uint32_t k = 0; k < slots.size(); ++k) {
            fileSeq[k] = k;
        }
        const size_t holes = g.Violations(fileSeq);
        result.holesAfterPartBefore += holes;
        forced = forced || holes > 0;

        Tour built;
        built.seq = g.Construct(built.ch);
        const auto near = g.Neighbours(built.ch);
        const double t0 = g.Travel(built.seq, built.ch);
        std::vector<uint32_t> repaired = g.RepairedFileOrder();
        std::vector<Choice> fileChoices = g.FileChoices();
        const bool contender = g.Travel(repaired, fileChoices) <= t0 * kContenderShare;
        g.Improve(built.seq, built.ch, contender ? now + share * 2 / 3 : now + share, near);
        built.travel = g.Travel(built.seq, built.ch);

        // The file's order (inner curves first) is improved too when it is about as short as
        // the built one: a page planned before comes out as it went in.
        Tour kept;
        kept.seq = std::move(repaired);
        kept.ch = std::move(fileChoices);
        kept.travel = g.Travel(kept.seq, kept.ch);
        if (contender) {
            g.Improve(kept.seq, kept.ch, now + share, near);
            kept.travel = g.Travel(kept.seq, kept.ch);
        }

        Tour best = built.travel < kept.travel ? std::move(built) : std::move(kept);
        travel += best.travel;
        o.start = best.ch[best.seq.back()].exit;
        planned.push_back(Planned{&slots, std::move(group), std::move(best)});
    }
    // Keep the page as it is unless planning shortens its travel (or it cut a hole late).
    const double before = result.travelBefore;
    if (!forced && !(travel < before - std::max(1.0, before * 1e-9))) {
        return result;
    }
    std::vector<std::unique_ptr<CCurve>> taken;
    for (Planned& p : planned) {
        const Group& g = *p.group;
        bool changed = false;
        for (size_t i = 0; i < p.tour.seq.size(); ++i) {
            changed =
                changed || p.tour.seq[i] != i || g.Changes(p.tour.seq[i], p.tour.ch[p.tour.seq[i]]);
        }
        if (!changed) {
            continue;
        }
        result.changed = true;
        g.Apply(p.tour.ch);
        const std::vector<uint32_t>& slots = *p.slots;
        taken.clear();
        taken.reserve(slots.size());
        for (uint32_t s : slots) {
            taken.push_back(std::move(page.Curves[s]));
        }
        for (size_t i = 0; i < slots.size(); ++i) {
            page.Curves[slots[i]] = std::move(taken[p.tour.seq[i]]);
        }
    }
    result.travelAfter = PenUpTravel(page, options.start);
    return result;
}

}  // namespace quorlax
