#include "model/outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/page_ops.h"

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

// A uniform grid over the first points of the taking-part curves.
class StartGrid {
  public:
    StartGrid(const std::vector<PlotPoint>& points, const std::vector<uint32_t>& ids) {
        minX_ = maxX_ = points[0].x;
        minY_ = maxY_ = points[0].y;
        for (const PlotPoint& p : points) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        int64_t w = static_cast<int64_t>(maxX_) - minX_ + 1;
        int64_t h = static_cast<int64_t>(maxY_) - minY_ + 1;
        // Square cells, about one point per cell on average.
        int64_t n = static_cast<int64_t>(points.size());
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
        for (const PlotPoint& p : points) {
            ++start_[Cell(p) + 1];
        }
        for (size_t i = 1; i < start_.size(); ++i) {
            start_[i] += start_[i - 1];
        }
        entries_.resize(points.size());
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < points.size(); ++i) {
            entries_[fill[Cell(points[i])]++] = ids[i];
        }
    }

    // Calls visit(id) for every point in [x0, x1] x [y0, y1] cells (a superset of the box).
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
    std::vector<uint32_t> entries_;
};

}  // namespace

namespace {

struct NestedPairs {
    // Regions of the curves that take part, by list index.
    std::vector<InsideRegion> regions;
    // (scanning curve, second curve), sorted, each pair once.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
};

NestedPairs FindNestedPairs(const COnePage& page) {
    const auto& curves = page.Curves;
    NestedPairs result;
    result.regions.resize(curves.size());
    std::vector<uint32_t> ids;
    std::vector<PlotPoint> firsts;
    bool useX = true;
    for (uint32_t i = 0; i < curves.size(); ++i) {
        if (TakesPart(*curves[i])) {
            ids.push_back(i);
            firsts.push_back(curves[i]->Points[0]);
            useX = useX && SmallCoordinates(*curves[i]);
        }
    }
    if (ids.size() < 2) {
        return result;
    }
    for (uint32_t c : ids) {
        result.regions[c] = RegionOf(*curves[c], useX);
    }
    StartGrid grid(firsts, ids);
    auto& pairs = result.pairs;
    for (uint32_t c : ids) {
        const CCurve& container = *curves[c];
        const InsideRegion& region = result.regions[c];
        auto consider = [&](uint32_t d) {
            if (d == c) {
                return;
            }
            const CCurve& inner = *curves[d];
            if (!region.MayContain(inner.Points[0]) || !region.MayContain(inner.Points[1]) ||
                !region.MayContain(inner.Points[2])) {
                return;
            }
            // c as the scanning curve may demote d; d as the scanning curve may be demoted by
            // c. Only full cuts are ever tested as the second curve.
            if (inner.ToolType == ToolFullCut) {
                pairs.emplace_back(c, d);
            }
            if (container.ToolType == ToolFullCut) {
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
            grid.ForEachInBox(INT64_MIN / 4, static_cast<int64_t>(region.minX) - 1, region.bandLo,
                              static_cast<int64_t>(region.bandHi) - 1, consider);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return result;
}

}  // namespace

std::vector<std::vector<uint32_t>> NestedOutlineCandidates(const COnePage& page) {
    std::vector<std::vector<uint32_t>> candidates(page.Curves.size());
    for (const auto& [a, b] : FindNestedPairs(page).pairs) {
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

// Every pair is compared in list order, as the plain double loop would; pairs that cannot
// compare true either way are skipped. Tool codes only ever fall from full cut to pen here, so
// the pairs found from the codes at the start cover every pair that can matter later.
void DemoteNestedOutlines(COnePage& page) {
    auto& curves = page.Curves;
    if (curves.size() <= 2) {
        return;
    }
    NestedPairs nested = FindNestedPairs(page);
    const auto& pairs = nested.pairs;
    for (size_t k = 0; k < pairs.size();) {
        const uint32_t a = pairs[k].first;
        CCurve& container = *curves[a];
        if (!TakesPart(container)) {
            while (k < pairs.size() && pairs[k].first == a) {
                ++k;
            }
            continue;
        }
        const InsideRegion& containerRegion = nested.regions[a];
        for (; k < pairs.size() && pairs[k].first == a; ++k) {
            const uint32_t b = pairs[k].second;
            CCurve& other = *curves[b];
            if (other.ToolType != ToolFullCut) {
                continue;
            }
            if (containerRegion.InsideAll(container, other)) {
                other.ToolType = ToolPen;
            }
            if (nested.regions[b].InsideAll(other, container)) {
                container.ToolType = ToolPen;
            }
        }
    }
}

}  // namespace quorlax
