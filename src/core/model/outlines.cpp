#include "core/model/outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/model/page_ops.h"

namespace quorlax {

namespace {

constexpr int32_t kOutlineMinSize = 400;
constexpr int64_t kOutlineMaxGap = 12;

// Below this magnitude the rounding of the inside test's cross products can never change their
// sign, so a point right of all of a curve's points is never inside it and a point left of all
// of them is inside exactly when the curve's open ends straddle its height.
constexpr int32_t kExactCoordinate = 1 << 23;

// What a point must satisfy to have a chance of lying inside a curve: its Y in [minY, maxY)
// (no segment crosses another height) and, when the coordinates are small enough, its X at most
// maxX, and either at least minX or its Y in the band between the two ends' heights.
struct InsideRegion {
    int32_t minX, maxX, minY, maxY;
    int32_t bandLo, bandHi;
    bool useX;

    bool MayContain(const PlotPoint& p) const {
        if (p.y < minY || p.y >= maxY) {
            return false;
        }
        if (!useX) {
            return true;
        }
        if (p.x > maxX) {
            return false;
        }
        return p.x >= minX || (p.y >= bandLo && p.y < bandHi);
    }

    // The container's inside test, answered without walking its segments where the bounds
    // decide it.
    bool Inside(const CCurve& container, const PlotPoint& p) const {
        if (p.y < minY || p.y >= maxY) {
            return false;
        }
        if (useX && p.x > maxX) {
            return false;
        }
        if (useX && p.x < minX) {
            return p.y >= bandLo && p.y < bandHi;
        }
        return container.IsInside(p.x, p.y);
    }

    bool InsideAll(const CCurve& container, const CCurve& other) const {
        return Inside(container, other.Points[0]) && Inside(container, other.Points[1]) &&
               Inside(container, other.Points[2]);
    }
};

bool TakesPart(const CCurve& c) {
    return c.Points.size() >= 4 && IsCutClass(c.ToolType);
}

InsideRegion RegionOf(const CCurve& c, bool useX) {
    InsideRegion r{c.Points[0].x, c.Points[0].x, c.Points[0].y, c.Points[0].y, 0, 0, useX};
    for (const PlotPoint& p : c.Points) {
        r.minX = std::min(r.minX, p.x);
        r.maxX = std::max(r.maxX, p.x);
        r.minY = std::min(r.minY, p.y);
        r.maxY = std::max(r.maxY, p.y);
    }
    r.bandLo = std::min(c.Points.front().y, c.Points.back().y);
    r.bandHi = std::max(c.Points.front().y, c.Points.back().y);
    return r;
}

bool SmallCoordinates(const CCurve& c) {
    for (const PlotPoint& p : c.Points) {
        if (std::abs(static_cast<int64_t>(p.x)) >= kExactCoordinate ||
            std::abs(static_cast<int64_t>(p.y)) >= kExactCoordinate) {
            return false;
        }
    }
    return true;
}

// The first three points of a taking-part curve, kept beside its index so that the searches
// below never have to reach into the curves themselves.
struct Start {
    uint32_t id;
    bool fullCut;
    PlotPoint p[3];
};

// A uniform grid over the first points of the taking-part curves.
class StartGrid {
  public:
    explicit StartGrid(const std::vector<Start>& starts) {
        minX_ = maxX_ = starts[0].p[0].x;
        minY_ = maxY_ = starts[0].p[0].y;
        for (const Start& s : starts) {
            const PlotPoint& p = s.p[0];
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        int64_t w = static_cast<int64_t>(maxX_) - minX_ + 1;
        int64_t h = static_cast<int64_t>(maxY_) - minY_ + 1;
        // Square cells, about one point per cell on average.
        int64_t n = static_cast<int64_t>(starts.size());
        int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(w) * h / n)));
        cellW_ = cellH_ = std::max<int64_t>(1, side);
        for (;;) {
            cols_ = (w + cellW_ - 1) / cellW_;
            rows_ = (h + cellH_ - 1) / cellH_;
            if (cols_ * rows_ <= 4 * n) {
                break;
            }
            cellW_ *= 2;
            cellH_ *= 2;
        }
        start_.assign(static_cast<size_t>(cols_ * rows_ + 1), 0);
        for (const Start& s : starts) {
            ++start_[Cell(s.p[0]) + 1];
        }
        for (size_t i = 1; i < start_.size(); ++i) {
            start_[i] += start_[i - 1];
        }
        entries_.resize(starts.size());
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (const Start& s : starts) {
            entries_[fill[Cell(s.p[0])]++] = s;
        }
    }

    // Calls visit(start) for every start in [x0, x1] x [y0, y1] cells (a superset of the box).
    template <typename Visit>
    void ForEachInBox(int64_t x0, int64_t x1, int64_t y0, int64_t y1, Visit visit) const {
        x0 = std::max<int64_t>(x0, minX_);
        x1 = std::min<int64_t>(x1, maxX_);
        y0 = std::max<int64_t>(y0, minY_);
        y1 = std::min<int64_t>(y1, maxY_);
        if (x0 > x1 || y0 > y1) {
            return;
        }
        int64_t c0 = (x0 - minX_) / cellW_, c1 = (x1 - minX_) / cellW_;
        int64_t r0 = (y0 - minY_) / cellH_, r1 = (y1 - minY_) / cellH_;
        for (int64_t r = r0; r <= r1; ++r) {
            size_t from = start_[static_cast<size_t>(r * cols_ + c0)];
            size_t to = start_[static_cast<size_t>(r * cols_ + c1 + 1)];
            for (size_t k = from; k < to; ++k) {
                visit(entries_[k]);
            }
        }
    }

  private:
    size_t Cell(const PlotPoint& p) const {
        int64_t c = (static_cast<int64_t>(p.x) - minX_) / cellW_;
        int64_t r = (static_cast<int64_t>(p.y) - minY_) / cellH_;
        return static_cast<size_t>(r * cols_ + c);
    }

    int32_t minX_, maxX_, minY_, maxY_;
    int64_t cellW_, cellH_, cols_, rows_;
    std::vector<uint32_t> start_;
    std::vector<Start> entries_;
};

// The same first points in thin rows, each sorted by X, for the strips left of a curve: a query
// walks only the points left of the strip's end in the rows the strip covers.
class StartRows {
  public:
    explicit StartRows(const std::vector<Start>& starts) {
        minY_ = maxY_ = starts[0].p[0].y;
        for (const Start& s : starts) {
            minY_ = std::min(minY_, s.p[0].y);
            maxY_ = std::max(maxY_, s.p[0].y);
        }
        int64_t h = static_cast<int64_t>(maxY_) - minY_ + 1;
        int64_t wanted = std::max<int64_t>(1, static_cast<int64_t>(starts.size()) / 4);
        rowH_ = std::max<int64_t>(1, (h + wanted - 1) / wanted);
        rows_ = (h + rowH_ - 1) / rowH_;
        entries_.reserve(starts.size());
        for (const Start& s : starts) {
            entries_.push_back(Entry{Row(s.p[0].y), s});
        }
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.row != b.row ? a.row < b.row : a.start.p[0].x < b.start.p[0].x;
        });
        start_.assign(static_cast<size_t>(rows_ + 1), 0);
        for (const Entry& e : entries_) {
            ++start_[static_cast<size_t>(e.row) + 1];
        }
        for (size_t r = 1; r < start_.size(); ++r) {
            start_[r] += start_[r - 1];
        }
    }

    // Calls visit(start) for the starts with X below endX in the rows covering [y0, y1].
    template <typename Visit>
    void ForEachLeftOf(int64_t endX, int64_t y0, int64_t y1, Visit visit) const {
        y0 = std::max<int64_t>(y0, minY_);
        y1 = std::min<int64_t>(y1, maxY_);
        if (y0 > y1) {
            return;
        }
        for (int64_t r = Row(y0); r <= Row(y1); ++r) {
            for (size_t k = start_[static_cast<size_t>(r)];
                 k < start_[static_cast<size_t>(r) + 1] && entries_[k].start.p[0].x < endX; ++k) {
                visit(entries_[k].start);
            }
        }
    }

  private:
    struct Entry {
        int64_t row;
        Start start;
    };

    int64_t Row(int64_t y) const { return (y - minY_) / rowH_; }

    int32_t minY_, maxY_;
    int64_t rowH_, rows_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> start_;
};

}  // namespace

namespace {

struct NestedPairs {
    // Regions of the curves that take part, by list index.
    std::vector<InsideRegion> regions;
    // (scanning curve, second curve), sorted, each pair once.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // False when there were more pairs than the limit; pairs is then incomplete.
    bool complete = true;
};

NestedPairs FindNestedPairs(const COnePage& page, size_t maxPairs) {
    const auto& curves = page.Curves;
    NestedPairs result;
    result.regions.resize(curves.size());
    std::vector<Start> starts;
    bool useX = true;
    for (uint32_t i = 0; i < curves.size(); ++i) {
        const CCurve& c = *curves[i];
        if (TakesPart(c)) {
            starts.push_back(
                Start{i, c.ToolType == ToolFullCut, {c.Points[0], c.Points[1], c.Points[2]}});
            useX = useX && SmallCoordinates(c);
        }
    }
    if (starts.size() < 2) {
        return result;
    }
    for (const Start& s : starts) {
        result.regions[s.id] = RegionOf(*curves[s.id], useX);
    }
    StartGrid grid(starts);
    StartRows rows(starts);
    auto& pairs = result.pairs;
    for (const Start& outer : starts) {
        if (!result.complete) {
            return result;
        }
        const uint32_t c = outer.id;
        const InsideRegion& region = result.regions[c];
        auto consider = [&](const Start& inner) {
            const uint32_t d = inner.id;
            if (d == c || !region.MayContain(inner.p[0]) || !region.MayContain(inner.p[1]) ||
                !region.MayContain(inner.p[2]) || !result.complete) {
                return;
            }
            if (pairs.size() + 2 > maxPairs) {
                result.complete = false;
                return;
            }
            // c as the scanning curve may demote d; d as the scanning curve may be demoted by
            // c. Only full cuts are ever tested as the second curve.
            if (inner.fullCut) {
                pairs.emplace_back(c, d);
            }
            if (outer.fullCut) {
                pairs.emplace_back(d, c);
            }
        };
        if (!useX) {
            grid.ForEachInBox(INT64_MIN / 4, INT64_MAX / 4, region.minY,
                              static_cast<int64_t>(region.maxY) - 1, consider);
            continue;
        }
        grid.ForEachInBox(region.minX, region.maxX, region.minY,
                          static_cast<int64_t>(region.maxY) - 1, consider);
        if (region.bandLo < region.bandHi) {
            rows.ForEachLeftOf(region.minX, region.bandLo, static_cast<int64_t>(region.bandHi) - 1,
                               consider);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return result;
}

}  // namespace

std::vector<std::vector<uint32_t>> NestedOutlineCandidates(const COnePage& page) {
    std::vector<std::vector<uint32_t>> candidates(page.Curves.size());
    for (const auto& [a, b] : FindNestedPairs(page, SIZE_MAX).pairs) {
        candidates[a].push_back(b);
    }
    return candidates;
}

void FindOutlines(COnePage& page) {
    if (page.Curves.empty()) {
        return;
    }
    for (auto& curve : page.Curves) {
        const auto& pts = curve->Points;
        if (pts.size() < 4) {
            continue;
        }
        int64_t w = static_cast<int64_t>(curve->MaxX) - curve->MinX;
        int64_t h = static_cast<int64_t>(curve->MaxY) - curve->MinY;
        int64_t gapX = std::llabs(static_cast<int64_t>(pts.front().x) - pts.back().x);
        int64_t gapY = std::llabs(static_cast<int64_t>(pts.front().y) - pts.back().y);
        if (w >= kOutlineMinSize && h >= kOutlineMinSize && gapX <= kOutlineMaxGap &&
            gapY <= kOutlineMaxGap) {
            curve->ToolType = ToolFullCut;
        }
    }
    DemoteNestedOutlines(page);
}

namespace {

// The scan of one curve over the others in list order.
void ScanAsContainer(std::vector<std::unique_ptr<CCurve>>& curves, const NestedPairs& nested,
                     uint32_t a, uint32_t b) {
    CCurve& container = *curves[a];
    CCurve& other = *curves[b];
    if (other.ToolType != ToolFullCut) {
        return;
    }
    if (nested.regions[a].InsideAll(container, other)) {
        other.ToolType = ToolPen;
    }
    if (nested.regions[b].InsideAll(other, container)) {
        container.ToolType = ToolPen;
    }
}

}  // namespace

// Every pair is compared in list order, as the plain double loop would; pairs that cannot
// compare true either way are skipped. Tool codes only ever fall from full cut to pen here, so
// the pairs found from the codes at the start cover every pair that can matter later. Pages
// whose outlines nearly all overlap have too many pairs to list; they take the plain loop.
void DemoteNestedOutlinesWithin(COnePage& page, size_t maxPairs) {
    auto& curves = page.Curves;
    if (curves.size() <= 2) {
        return;
    }
    const NestedPairs nested = FindNestedPairs(page, maxPairs);
    if (!nested.complete) {
        for (uint32_t a = 0; a < curves.size(); ++a) {
            if (!TakesPart(*curves[a])) {
                continue;
            }
            for (uint32_t b = 0; b < curves.size(); ++b) {
                if (b != a && curves[b]->Points.size() >= 4) {
                    ScanAsContainer(curves, nested, a, b);
                }
            }
        }
        return;
    }
    const auto& pairs = nested.pairs;
    for (size_t k = 0; k < pairs.size();) {
        const uint32_t a = pairs[k].first;
        const bool scans = TakesPart(*curves[a]);
        for (; k < pairs.size() && pairs[k].first == a; ++k) {
            if (scans) {
                ScanAsContainer(curves, nested, a, pairs[k].second);
            }
        }
    }
}

void DemoteNestedOutlines(COnePage& page) {
    DemoteNestedOutlinesWithin(page, kNestedPairLimit);
}

}  // namespace quorlax
