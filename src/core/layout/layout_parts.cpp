/*
 * Turns the curves of a page into parts for nesting, and a nested layout back into pages. On the
 * way in, each curve is given the smallest closed outline around it as parent, outermost outlines
 * that overlap are merged, and every curve then follows its outermost outline into a part, with
 * the remaining curves gathered into one part of their own. Shapes are in millimetres, while the
 * curves kept in a part stay in plot units. On the way out, those kept curves are placed on the
 * sheets, so the shapes serve for nesting only.
 */
#include "core/layout/layout_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "core/layout/nesting.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

LayoutPoint ToMm(const PlotPoint& p) {
    return {p.x / kLayoutUnitsPerMm, p.y / kLayoutUnitsPerMm};
}

// Shoelace sum, with the last point joined to the first. It is positive for a counter-clockwise
// ring: the square (0, 0), (2, 0), (2, 2), (0, 2) gives 8 / 2 = 4.
double SignedArea(const LayoutRing& ring) {
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const LayoutPoint& p = ring[i];
        const LayoutPoint& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

// The curve as a closed ring (the end point dropped where it repeats the start), turned
// counter-clockwise or clockwise as asked.
LayoutRing RingOf(const CCurve& c, bool counterClockwise) {
    LayoutRing ring;
    ring.reserve(c.Points.size());
    for (const PlotPoint& p : c.Points) {
        ring.push_back(ToMm(p));
    }
    // Only an exact repeat is dropped. An outline that ends a little off its start keeps both
    // points, and the ring closes with a short straight edge between them.
    if (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
    if ((SignedArea(ring) > 0.0) != counterClockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// Also hands back the area, which stays 0 for curves that are open, too short or not cut;
// PartsFromPage compares these areas to find containers.
bool IsClosedOutline(const CCurve& c, double& area) {
    area = 0.0;
    if (!IsCutClass(c.ToolType) || c.Points.size() < 3) {
        return false;
    }
    const PlotPoint& a = c.Points.front();
    const PlotPoint& b = c.Points.back();
    // Differences are taken in 64 bits, as two int32_t coordinates far apart could overflow.
    if (std::llabs(static_cast<long long>(a.x) - b.x) > kClosedOutlineGap ||
        std::llabs(static_cast<long long>(a.y) - b.y) > kClosedOutlineGap ||
        Distance(a, b) > kClosedOutlineGap) {
        return false;
    }
    area = std::abs(SignedArea(RingOf(c, true)));
    // Less than a hundredth of a square millimetre encloses nothing that could be cut out.
    return area >= 0.01;
}

struct Box {
    int32_t minX, minY, maxX, maxY;
    // Edges count as inside, and in Meets a mere touch counts. Both are quick tests ahead of the
    // exact ones, so they may let too much through but must not turn away a true hit.
    bool Holds(const Box& o) const {
        return o.minX >= minX && o.maxX <= maxX && o.minY >= minY && o.maxY <= maxY;
    }
    bool Meets(const Box& o) const {
        return o.minX <= maxX && o.maxX >= minX && o.minY <= maxY && o.maxY >= minY;
    }
};

Box BoxOf(const CCurve& c) {
    // Starts inside out so that the first point sets all four sides. A curve without points would
    // stay that way, which is why the caller skips those.
    Box b{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
          std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (const PlotPoint& p : c.Points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Reads the first and last points, so neither curve passed as c may be empty. The middle point
// matters most for closed curves, whose two ends lie together.
bool Inside(const CCurve& outline, const CCurve& c) {
    const PlotPoint& a = c.Points.front();
    const PlotPoint& m = c.Points[c.Points.size() / 2];
    const PlotPoint& z = c.Points.back();
    return outline.IsInside(a.x, a.y) && outline.IsInside(m.x, m.y) && outline.IsInside(z.x, z.y);
}

// Finds the representative of a merged group and shortens the chain as it climbs, so up changes
// even on a lookup.
size_t Root(std::vector<size_t>& up, size_t i) {
    while (up[i] != i) {
        up[i] = up[up[i]];
        i = up[i];
    }
    return i;
}

}  // namespace

PageParts PartsFromPage(const COnePage& page, size_t pageIndex,
                        const std::vector<double>& rotations) {
    PageParts out;
    const size_t n = page.Curves.size();
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<double> area(n, 0.0);
    std::vector<Box> box(n);
    std::vector<size_t> outlines;
    for (size_t i = 0; i < n; ++i) {
        const CCurve& c = *page.Curves[i];
        if (c.Points.empty()) {
            continue;
        }
        box[i] = BoxOf(c);
        if (IsClosedOutline(c, area[i])) {
            outlines.push_back(i);
        }
    }
    // Smallest first, so that the first outline found around a curve is the one right around
    // it.
    std::stable_sort(outlines.begin(), outlines.end(),
                     [&](size_t a, size_t b) { return area[a] < area[b]; });
    // The area must be strictly larger, so two identical outlines do not contain each other and
    // parent chains cannot form a loop. The box test comes first as the cheap one. Open curves
    // have area 0, so any outline is large enough for them.
    auto container = [&](size_t curve, size_t from) {
        for (size_t k = from; k < outlines.size(); ++k) {
            const size_t o = outlines[k];
            if (o != curve && area[o] > area[curve] && box[o].Holds(box[curve]) &&
                Inside(*page.Curves[o], *page.Curves[curve])) {
                return o;
            }
        }
        return kNone;
    };
    std::vector<size_t> parent(n, kNone);
    std::vector<char> isOutline(n, 0);
    for (size_t k = 0; k < outlines.size(); ++k) {
        isOutline[outlines[k]] = 1;
        // The search starts after k because outlines are sorted by area and those before it cannot
        // be larger.
        parent[outlines[k]] = container(outlines[k], k + 1);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!isOutline[i] && !page.Curves[i]->Points.empty()) {
            parent[i] = container(i, 0);
        }
    }
    // Ends for certain, as every step leads to an outline of larger area.
    auto topOf = [&](size_t i) {
        while (parent[i] != kNone) {
            i = parent[i];
        }
        return i;
    };
    // Outermost outlines that overlap one another go together.
    std::vector<size_t> tops;
    for (size_t o : outlines) {
        if (parent[o] == kNone) {
            tops.push_back(o);
        }
    }
    std::vector<size_t> up(n);
    std::iota(up.begin(), up.end(), 0);
    for (size_t a = 0; a < tops.size(); ++a) {
        for (size_t b = a + 1; b < tops.size(); ++b) {
            // Boxes that do not even touch cannot share area, which spares building the rings for
            // most distant pairs.
            if (!box[tops[a]].Meets(box[tops[b]])) {
                continue;
            }
            LayoutShape sa{RingOf(*page.Curves[tops[a]], true), {}};
            LayoutShape sb{RingOf(*page.Curves[tops[b]], true), {}};
            if (SharedArea(sa, Placement{}, sb, Placement{}) > 0.0) {
                // Merging is transitive: if A overlaps B and B overlaps C, all three form one part
                // even when A and C are apart.
                up[Root(up, tops[a])] = Root(up, tops[b]);
            }
        }
    }
    // Group every curve under its outermost outline's group; the rest are loose.
    std::vector<size_t> groupOf(n, kNone);
    std::vector<size_t> groupRoots;
    std::vector<size_t> loose;
    for (size_t i = 0; i < n; ++i) {
        if (page.Curves[i]->Points.empty()) {
            continue;
        }
        // A curve that is no outline and has no parent has no top, and so ends up loose.
        const size_t top = (isOutline[i] || parent[i] != kNone) ? topOf(i) : kNone;
        if (top == kNone || !isOutline[top]) {
            loose.push_back(i);
            continue;
        }
        const size_t root = Root(up, top);
        auto it = std::find(groupRoots.begin(), groupRoots.end(), root);
        // For a new root, find returns the end, so the index is the current size, which is the
        // very place push_back fills next. Groups are therefore numbered by first appearance on
        // the page.
        groupOf[i] = static_cast<size_t>(it - groupRoots.begin());
        if (it == groupRoots.end()) {
            groupRoots.push_back(root);
        }
    }
    auto newPart = [&](PartOutline kind) {
        LayoutPart part;
        part.sourcePage = pageIndex;
        part.name = page.Name;
        part.outlineKind = kind;
        part.copies = page.Copies;
        // Without any given turns a part still needs one, so it gets the unturned position.
        part.rotations = rotations.empty() ? std::vector<double>{0.0} : rotations;
        return part;
    };
    bool crossed = false;
    for (size_t g = 0; g < groupRoots.size(); ++g) {
        LayoutPart part = newPart(PartOutline::CutOutline);
        for (size_t i = 0; i < n; ++i) {
            if (groupOf[i] != g) {
                continue;
            }
            part.curves.push_back(*page.Curves[i]);
            // Only outermost outlines make shapes; a merged group has several. Curves nested
            // deeper travel along in part.curves without shaping the part, apart from the direct
            // children, which become holes.
            if (isOutline[i] && parent[i] == kNone) {
                LayoutShape shape{RingOf(*page.Curves[i], true), {}};
                crossed = crossed || RingCrossesItself(shape.outer);
                for (size_t h : outlines) {
                    if (parent[h] == i) {
                        // Holes run clockwise, opposite to the outer ring.
                        shape.holes.push_back(RingOf(*page.Curves[h], false));
                    }
                }
                part.shapes.push_back(std::move(shape));
            }
        }
        out.parts.push_back(std::move(part));
    }
    if (!loose.empty()) {
        std::vector<LayoutPoint> points;
        LayoutPart part = newPart(PartOutline::PenHull);
        // Curves without points never get into loose, so points holds at least one entry when
        // points[0] is read below.
        for (size_t i : loose) {
            part.curves.push_back(*page.Curves[i]);
            for (const PlotPoint& p : page.Curves[i]->Points) {
                points.push_back(ToMm(p));
            }
        }
        LayoutRing hull = ConvexHull(points);
        if (hull.size() < 3 || std::abs(SignedArea(hull)) < 0.01) {
            // All on one line (or one point): the bounds, at least 0.2 mm across.
            double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
            for (const LayoutPoint& p : points) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            const double wx = std::max(0.0, 0.2 - (x1 - x0)) / 2.0;
            const double wy = std::max(0.0, 0.2 - (y1 - y0)) / 2.0;
            hull = {{x0 - wx, y0 - wy}, {x1 + wx, y0 - wy}, {x1 + wx, y1 + wy}, {x0 - wx, y1 + wy}};
            part.outlineKind = PartOutline::Bounds;
        }
        part.shapes.push_back({std::move(hull), {}});
        out.parts.push_back(std::move(part));
    }
    // One note for the page, however many of its outlines cross themselves.
    if (crossed) {
        char text[200];
        // The chosen text is the format string, so both languages must keep a single %zu for the
        // page number.
        std::snprintf(text, sizeof text,
                      PickText("第%zu页：轮廓自相交，按其围成的面积排版",
                               "page %zu: an outline crosses itself; it is nested by the area it "
                               "encloses"),
                      pageIndex + 1);
        out.notes.push_back(text);
    }
    return out;
}

std::vector<std::unique_ptr<COnePage>> SheetPages(const std::vector<LayoutPart>& parts,
                                                  const LayoutResult& result) {
    std::vector<std::unique_ptr<COnePage>> pages;
    for (size_t s = 0; s < result.sheets.size(); ++s) {
        const LayoutSheet& sheet = result.sheets[s];
        auto page = std::make_unique<COnePage>();
        page->PageNumber = static_cast<int32_t>(s + 1);
        for (const Placement& placement : sheet.placements) {
            // The index is used unchecked, so parts must be the same list, in the same order, that
            // the result refers to.
            const LayoutPart& part = parts[placement.part];
            if (page->Name.empty()) {
                page->Name = part.name;
            }
            for (const CCurve& curve : part.curves) {
                CCurve& placed = page->AppendNewCurve();
                placed.CopyFrom(curve);
                placed.Selected = 0;
                for (PlotPoint& p : placed.Points) {
                    // Placement works in millimetres, so each point goes there and back. It starts
                    // from the part's own curve each time, so rounding happens once per point and
                    // does not add up over copies.
                    const LayoutPoint q = PlacePoint(placement, ToMm(p));
                    p.x = RoundHalfUp(q.x * kLayoutUnitsPerMm);
                    p.y = RoundHalfUp(q.y * kLayoutUnitsPerMm);
                }
            }
        }
        // A sheet without curves has nothing to measure, but its page is still added, which keeps
        // pages and sheets in step.
        if (page->GetCount() > 0) {
            page->ComputeBounds();
            page->ComputeToolExtents();
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace quorlax
