// True-shape nesting over no-fit polygons; every call of the Clipper library (libpolyclipping)
// for the layout is in this file.
#include "core/layout/nesting.h"

#include <clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "core/platform/message.h"

namespace quorlax {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Clock = std::chrono::steady_clock;

// One grid step is a micrometre.
constexpr double kGridPerMm = 1000.0;
// The smallest hole of a no-fit polygon kept, in grid units squared (a square millimetre).
constexpr double kMinNfpHole = kGridPerMm * kGridPerMm;

// Rounds to the nearest step, so 1.2346 mm becomes 1235. Clipper works on integers, which keeps
// its results exact in the steps that follow.
IntPoint ToGrid(const LayoutPoint& p) {
    return {static_cast<cInt>(std::llround(p.x * kGridPerMm)),
            static_cast<cInt>(std::llround(p.y * kGridPerMm))};
}

// The turn and the move are done in millimetres and rounded once at the end, so rounding errors do
// not add up.
Path RingToPath(const LayoutRing& ring, const Placement& placement) {
    Path path;
    path.reserve(ring.size());
    for (const LayoutPoint& p : ring) {
        path.push_back(ToGrid(PlacePoint(placement, p)));
    }
    return path;
}

// The outer ring comes first, then the holes, each with the direction it was given. Callers that
// need the holes subtracted pass the result through EvenOddArea.
Paths ShapeToPaths(const LayoutShape& shape, const Placement& placement) {
    Paths paths;
    paths.push_back(RingToPath(shape.outer, placement));
    for (const LayoutRing& hole : shape.holes) {
        paths.push_back(RingToPath(hole, placement));
    }
    return paths;
}

// Clipper's area is signed: a counter-clockwise ring of 100 and a clockwise hole of 20 inside it
// sum to 80. This holds for Clipper's own results, whose holes run opposite to their outlines.
double PathsArea(const Paths& paths) {
    double area = 0.0;
    for (const Path& p : paths) {
        area += ClipperLib::Area(p);
    }
    return area;
}

// The shape's area as an even-odd fill (a hole counts against its outline whatever its turn).
Paths EvenOddArea(const Paths& rings) {
    Paths out;
    ClipperLib::Clipper c;
    c.AddPaths(rings, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

// Douglas-Peucker on an open run of points: keeps the ends and every point needed to stay
// within tol of the run.
void Simplify(const Path& pts, size_t first, size_t last, double tol, std::vector<char>& keep) {
    // Neighbouring ends have nothing between them to judge, which also ends the recursion.
    if (last <= first + 1) {
        return;
    }
    const double ax = static_cast<double>(pts[first].X);
    const double ay = static_cast<double>(pts[first].Y);
    const double dx = static_cast<double>(pts[last].X) - ax;
    const double dy = static_cast<double>(pts[last].Y) - ay;
    const double len = std::hypot(dx, dy);
    double worst = -1.0;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        const double px = static_cast<double>(pts[i].X) - ax;
        const double py = static_cast<double>(pts[i].Y) - ay;
        // Distance from the line through the two ends; when both ends coincide there is no line,
        // so the distance from that point is used.
        const double d = len > 0.0 ? std::abs(px * dy - py * dx) / len : std::hypot(px, py);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    // Within tol the whole run collapses to its ends. Otherwise the worst point stays and splits
    // the run in two, each half shorter than before.
    if (worst > tol) {
        keep[at] = 1;
        Simplify(pts, first, at, tol, keep);
        Simplify(pts, at, last, tol, keep);
    }
}

// A closed ring simplified to within tol (in grid steps).
Path SimplifyRing(const Path& ring, double tol) {
    // Rings this short have little to gain and keep their exact corners.
    if (ring.size() <= 8) {
        return ring;
    }
    // Split at the point furthest from the first, so that both halves are open runs.
    size_t far = 0;
    double best = -1.0;
    for (size_t i = 1; i < ring.size(); ++i) {
        const double d = std::hypot(static_cast<double>(ring[i].X - ring[0].X),
                                    static_cast<double>(ring[i].Y - ring[0].Y));
        if (d > best) {
            best = d;
            far = i;
        }
    }
    // The first point is repeated at the end so that the second half, from far back to the start,
    // is an open run too.
    Path closed = ring;
    closed.push_back(ring[0]);
    std::vector<char> keep(closed.size(), 0);
    keep[0] = keep[far] = keep[closed.size() - 1] = 1;
    Simplify(closed, 0, far, tol, keep);
    Simplify(closed, far, closed.size() - 1, tol, keep);
    Path out;
    // Stops before the repeated closing point, as a ring does not hold its first point twice.
    for (size_t i = 0; i + 1 < closed.size(); ++i) {
        if (keep[i]) {
            out.push_back(closed[i]);
        }
    }
    // With a large tolerance only two points may survive; such a ring has no area, so the original
    // is returned.
    return out.size() >= 3 ? out : ring;
}

// The values stay grid steps throughout, held in doubles only to reuse ConvexHull. The hull picks
// from the given points without computing new ones, so casting back loses nothing.
Path GridHull(const Path& pts) {
    std::vector<LayoutPoint> mm;
    mm.reserve(pts.size());
    for (const IntPoint& p : pts) {
        mm.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    }
    Path hull;
    for (const LayoutPoint& p : ConvexHull(std::move(mm))) {
        hull.push_back({static_cast<cInt>(p.x), static_cast<cInt>(p.y)});
    }
    return hull;
}

// The holes of a part's outlines turned, each shrunk by by (grid steps) and simplified to within
// tol, counter-clockwise; holes too small to keep anything go.
Paths ShrunkHoles(const LayoutPart& part, const Placement& turn, double by, double tol) {
    Paths out;
    for (const LayoutShape& shape : part.shapes) {
        for (const LayoutRing& ring : shape.holes) {
            if (ring.size() < 3) {
                continue;
            }
            Path hole = RingToPath(ring, turn);
            // Turned counter-clockwise so that the hole is offset as an outline of its own and -by
            // moves its border inwards.
            if (!ClipperLib::Orientation(hole)) {
                ClipperLib::ReversePath(hole);
            }
            Paths shrunk;
            // The miter limit of 2 lets a sharp corner reach at most twice the offset distance
            // before it is squared off.
            ClipperLib::ClipperOffset offset(2.0, tol / 4.0);
            offset.AddPath(hole, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            offset.Execute(shrunk, -by);
            // Shrinking may split a hole at a narrow neck or remove it, so there can be several
            // rings or none.
            for (Path& p : shrunk) {
                p = SimplifyRing(p, tol);
                if (p.size() >= 3 && ClipperLib::Area(p) > kMinNfpHole) {
                    if (!ClipperLib::Orientation(p)) {
                        ClipperLib::ReversePath(p);
                    }
                    out.push_back(std::move(p));
                }
            }
        }
    }
    return out;
}

// One part turned by one allowed angle, as the search uses it.
struct Variant {
    // In degrees, copied unchanged into the final Placement.
    double rotation = 0.0;
    // The outline grown by half the gap and simplified, counter-clockwise, moved so that its
    // bounds start at (0, 0).
    Path poly;
    cInt width = 0;   // along X
    cInt height = 0;  // along Y
    // The grid position of the part frame's origin when the variant's reference point is at
    // (0, 0).
    IntPoint shift;
    // The true outline's bounds from the reference point: the sheet's edges are kept from
    // these (the grown outline is for the parts' gaps).
    cInt outlineMinX = 0;
    cInt outlineMinY = 0;
    cInt outlineMaxX = 0;
    cInt outlineMaxY = 0;
    // The outline's holes shrunk by half the gap and the tolerance, in the frame of poly.
    Paths holes;
};

// Everything Prepare works out about one part, at the same index as the part in parts_. An
// unusable part gets no items and so never enters the search; with copies wanted, it is reported
// in notPlaced instead.
struct PartInfo {
    std::vector<Variant> variants;
    double area = 0.0;  // mm^2
    bool usable = false;
};

// One copy of one part. The search shuffles indices into items_, so an Item itself stays as
// Prepare made it.
struct Item {
    size_t part = 0;
    int copy = 0;
};

// Where one item went. The variant is an id counted over all parts, not the index within its part,
// and pos is where the corner of the grown outline's bounds lands, in grid steps.
struct Placed {
    int item = 0;
    int variant = 0;
    IntPoint pos;
    int sheet = 0;
};

// Places copies one by one in a given sequence and searches for the sequence that packs best. Run
// calls Prepare once, decodes a first sequence, lets the Search threads vary it and converts the
// winner in Finish. After Prepare the parts, variants and items are only read, so the threads
// share them without a lock; best_ and bestOrder_ change under bestMutex_ while threads run.
class Nester {
  public:
    // Both arguments are kept as references and have to outlive the object.
    Nester(const std::vector<LayoutPart>& parts, const NestOptions& options)
        : parts_(parts), options_(options) {}

    LayoutResult Run();

  private:
    // Everything one search thread keeps: its own cache of no-fit polygons.
    struct Worker {
        // The polygons are stored for a fixed copy at (0, 0) and depend only on the pair of
        // variants, so one entry serves every position on every sheet. A cache per thread avoids
        // locking.
        std::map<std::pair<int, int>, Paths> nfp;  // (placed variant, moving variant)
        std::map<std::pair<int, int>, Paths> ifp;  // the same, inside the placed one's holes
    };
    struct Layout {
        // Entry k belongs to order[k] of the sequence that made it; Search relies on this when it
        // reuses the front of a layout.
        std::vector<Placed> placed;  // in sequence order
        std::vector<cInt> sheetLength;
        // Lower is better.
        double score = 0.0;
    };

    void Prepare(LayoutResult& result);
    int VariantId(size_t part, size_t v) const { return variantBase_[part] + static_cast<int>(v); }
    // Takes an id from VariantId, not an index within a part.
    const Variant& VariantOf(int id) const { return *allVariants_[static_cast<size_t>(id)]; }
    const Paths& Nfp(Worker& w, int fixed, int moving);
    // Where the moving variant's reference point keeps it wholly inside one of the fixed
    // variant's holes (empty when no hole holds it).
    const Paths& Ifp(Worker& w, int fixed, int moving);
    // Returns false when the variant has no room on the sheet.
    bool BestPosition(Worker& w, const std::vector<Placed>& onSheet, int variant, cInt curLen,
                      IntPoint& pos) const;
    // Lays out order[from..] behind layout.placed[0..from).
    void Decode(Worker& w, const std::vector<int>& order, size_t from, Layout& layout);
    double Score(const Layout& layout) const;
    void Search(unsigned index, const std::vector<int>& order0);
    LayoutResult Finish(LayoutResult result, const Layout& best) const;

    const std::vector<LayoutPart>& parts_;
    const NestOptions& options_;
    std::vector<PartInfo> info_;
    std::vector<int> variantBase_;
    // Points into the variants of info_, which must not grow or move once Prepare has filled this
    // list.
    std::vector<const Variant*> allVariants_;
    std::vector<Item> items_;
    cInt sheetW_ = 0;
    cInt sheetL_ = 0;
    cInt halfGap_ = 0;
    cInt gap_ = 0;

    // Set before the threads start and only read by them.
    Clock::time_point deadline_;

    // Guards the two members below for as long as the search threads run.
    std::mutex bestMutex_;
    Layout best_;
    std::vector<int> bestOrder_;
};

// Turns each part into its usable variants, then numbers the variants and copies. Parts that
// cannot be placed are added to result.notPlaced with a reason.
void Nester::Prepare(LayoutResult& result) {
    const double gap = std::max(0.0, options_.sheet.gap);
    halfGap_ = static_cast<cInt>(std::llround(gap / 2.0 * kGridPerMm));
    gap_ = static_cast<cInt>(std::llround(gap * kGridPerMm));
    const cInt gapGrid = gap_;
    const cInt sheetLength = static_cast<cInt>(std::llround(options_.sheet.length * kGridPerMm));
    // At least one grid step, since a finer tolerance could not be represented.
    const double tol = std::max(0.001, options_.toleranceMm) * kGridPerMm;
    sheetW_ = static_cast<cInt>(std::llround(options_.sheet.width * kGridPerMm));
    info_.resize(parts_.size());
    cInt longest = 0;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const LayoutPart& part = parts_[i];
        PartInfo& info = info_[i];
        // Nothing was asked for, so the part is skipped and not reported as left out.
        if (part.copies <= 0) {
            continue;
        }
        for (const LayoutShape& shape : part.shapes) {
            if (shape.outer.size() >= 3) {
                // Holes are already subtracted here; this area drives the first sequence and the
                // densities.
                info.area += std::abs(ShapeArea(shape));
            }
        }
        if (info.area < 1e-6) {
            result.notPlaced.push_back(
                {i, part.copies, PickText("轮廓没有面积", "the outline has no area")});
            continue;
        }
        // A part without any allowed turn is placed as drawn.
        std::vector<double> rotations = part.rotations;
        if (rotations.empty()) {
            rotations.push_back(0.0);
        }
        for (double rotation : rotations) {
            Placement turn;
            turn.rotation = rotation;
            // The outer rings' area (non-zero: a ring crossing itself counts by its winding).
            Paths outers;
            for (const LayoutShape& shape : part.shapes) {
                if (shape.outer.size() >= 3) {
                    outers.push_back(RingToPath(shape.outer, turn));
                }
            }
            Paths area;
            ClipperLib::Clipper c;
            c.AddPaths(outers, ClipperLib::ptSubject, true);
            c.Execute(ClipperLib::ctUnion, area, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            Path outline;
            size_t outerCount = 0;
            for (const Path& p : area) {
                // Clockwise rings of the union are gaps enclosed by the outline and do not count
                // as further outlines.
                if (ClipperLib::Orientation(p)) {
                    ++outerCount;
                    outline = p;
                }
            }
            if (outerCount != 1) {
                // Several separate outlines moving as one: their convex hull keeps them whole.
                Path all;
                for (const Path& p : outers) {
                    all.insert(all.end(), p.begin(), p.end());
                }
                outline = GridHull(all);
            }
            if (outline.size() < 3) {
                break;
            }
            Paths grown;
            ClipperLib::ClipperOffset offset(2.0, tol / 4.0);
            offset.AddPath(outline, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            // Each part takes half the gap, so two grown outlines that touch leave the full gap
            // between the real ones. Simplifying can cut in by up to tol, which the added tol
            // makes up for: a gap of 2 mm and a tolerance of 0.1 mm grow it by 1100 steps.
            offset.Execute(grown, static_cast<double>(halfGap_) + tol);
            Path poly;
            double biggest = 0.0;
            // The offset may return several rings; the one with the largest area is the outer
            // border.
            for (const Path& p : grown) {
                const double a = ClipperLib::Area(p);
                if (a > biggest) {
                    biggest = a;
                    poly = p;
                }
            }
            poly = SimplifyRing(poly, tol);
            if (!ClipperLib::Orientation(poly)) {
                ClipperLib::ReversePath(poly);
            }
            Variant v;
            v.rotation = rotation;
            cInt minX = std::numeric_limits<cInt>::max();
            cInt minY = minX;
            cInt maxX = std::numeric_limits<cInt>::min();
            cInt maxY = maxX;
            for (const IntPoint& p : poly) {
                minX = std::min(minX, p.X);
                minY = std::min(minY, p.Y);
                maxX = std::max(maxX, p.X);
                maxY = std::max(maxY, p.Y);
            }
            for (IntPoint& p : poly) {
                p.X -= minX;
                p.Y -= minY;
            }
            v.poly = std::move(poly);
            v.width = maxX - minX;
            v.height = maxY - minY;
            // For a grown outline starting at -1100 the shift is 1100: with the reference point at
            // 0, the part's own origin sits at 1100. Finish adds this back to get the offset.
            v.shift = {-minX, -minY};
            cInt oMinX = std::numeric_limits<cInt>::max();
            cInt oMinY = oMinX;
            cInt oMaxX = std::numeric_limits<cInt>::min();
            cInt oMaxY = oMaxX;
            for (const Path& p : outers) {
                for (const IntPoint& q : p) {
                    oMinX = std::min(oMinX, q.X);
                    oMinY = std::min(oMinY, q.Y);
                    oMaxX = std::max(oMaxX, q.X);
                    oMaxY = std::max(oMaxY, q.Y);
                }
            }
            // An outline from 0 to 100000 whose grown ring starts at -1100 gives 1100 and 101100.
            // These come from the ungrown rings, so the sheet's edge is measured to the real part.
            v.outlineMinX = oMinX - minX;
            v.outlineMinY = oMinY - minY;
            v.outlineMaxX = oMaxX - minX;
            v.outlineMaxY = oMaxY - minY;
            // With several outlines the hull stands in for them, so holes are offered only when
            // there is a single one.
            if (options_.fillHoles && outerCount == 1) {
                // Simplifying may move the hole's border back out by up to tol; the 2 x tol on top
                // of half the gap covers that.
                v.holes = ShrunkHoles(part, turn, static_cast<double>(halfGap_) + 2.0 * tol, tol);
                // Moved by the same amount as poly, so that both share one reference point.
                for (Path& hole : v.holes) {
                    for (IntPoint& p : hole) {
                        p.X -= minX;
                        p.Y -= minY;
                    }
                }
            }
            // The full gap is kept at both edges, and an exact fit counts: 596 mm with a gap of 2
            // mm fits a width of 600 mm. A turn that does not fit is dropped while the part's
            // other turns remain.
            const bool fitsWidth = (oMaxY - oMinY) + 2 * gapGrid <= sheetW_;
            const bool fitsLength =
                options_.sheet.IsStrip() || (oMaxX - oMinX) + 2 * gapGrid <= sheetLength;
            if (fitsWidth && fitsLength) {
                longest = std::max(longest, std::max(v.width, v.height));
                info.variants.push_back(std::move(v));
            }
        }
        if (info.variants.empty()) {
            char text[160];
            std::snprintf(text, sizeof text, "%s (%.1f x %.1f mm)",
                          PickText("比材料大", "larger than the sheet"), options_.sheet.width,
                          options_.sheet.length);
            result.notPlaced.push_back({i, part.copies, text});
            continue;
        }
        info.usable = true;
    }
    // Runs only after every variant list is complete, as the pointers taken here would dangle if a
    // list grew. Parts with 2, 0 and 3 variants get the bases 0, 2 and 2.
    int base = 0;
    for (size_t i = 0; i < parts_.size(); ++i) {
        variantBase_.push_back(base);
        base += static_cast<int>(info_[i].variants.size());
        for (const Variant& v : info_[i].variants) {
            allVariants_.push_back(&v);
        }
        if (info_[i].usable) {
            for (int c = 0; c < parts_[i].copies; ++c) {
                items_.push_back({i, c});
            }
        }
    }
    if (options_.sheet.IsStrip()) {
        // Long enough for every copy one after another.
        sheetL_ = 2 * gap_;
        // Three copies with a longest side of 100000 and a gap of 2000 give 4000 + 3 x 104000 + 1
        // = 316001 steps.
        sheetL_ += static_cast<cInt>(items_.size()) * (longest + 2 * gap_);
        sheetL_ += 1;
    } else {
        sheetL_ = static_cast<cInt>(std::llround(options_.sheet.length * kGridPerMm));
    }
}

// Returns the positions of the moving variant that would collide with the fixed one standing at
// (0, 0), computed on first use. For a fixed square of 10 and a moving one of 4 they run from -4
// to 10 on each axis: at -4 it touches the left side, at 10 the right. The border itself is
// allowed. The reference stays valid while more entries are added, as map entries do not move.
const Paths& Nester::Nfp(Worker& w, int fixed, int moving) {
    auto [it, added] = w.nfp.try_emplace({fixed, moving});
    if (added) {
        const Path& a = VariantOf(fixed).poly;
        const Path& b = VariantOf(moving).poly;
        // MinkowskiDiff(b, a) is a - b: where b's reference point makes b touch or overlap a.
        Paths diff;
        ClipperLib::MinkowskiDiff(b, a, diff);
        // The convolution of the outlines leaves out where one part would lie wholly inside
        // the other: a moved by -b[0] covers b inside a, and -b moved by a[0] covers a inside
        // b.
        Path bInA = a;
        for (IntPoint& p : bInA) {
            p.X -= b[0].X;
            p.Y -= b[0].Y;
        }
        // Negating both coordinates is a half turn, so the ring stays counter-clockwise. In the
        // non-zero union below its winding adds to the others instead of cancelling them.
        Path aInB = b;
        for (IntPoint& p : aInB) {
            p.X = a[0].X - p.X;
            p.Y = a[0].Y - p.Y;
        }
        ClipperLib::Clipper c;
        c.AddPaths(diff, ClipperLib::ptSubject, true);
        c.AddPath(bInA, ClipperLib::ptSubject, true);
        c.AddPath(aInB, ClipperLib::ptSubject, true);
        Paths nfp;
        c.Execute(ClipperLib::ctUnion, nfp, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // The union leaves slivers of holes where the pieces meet edge to edge: no part could
        // go there. Holes under a square millimetre go, which at worst gives up an exact fit.
        for (Path& ring : nfp) {
            // Outer rings stay whatever their size; dropping one would allow an overlap. Holes
            // have a negative area, hence the sign.
            if (ClipperLib::Orientation(ring) || -ClipperLib::Area(ring) >= kMinNfpHole) {
                it->second.push_back(std::move(ring));
            }
        }
    }
    return it->second;
}

// For a square hole of 10 and a moving square of 4 the first test gives 0 to 10, and taking away
// the positions where the outlines meet leaves 0 to 6. A fixed variant without holes stores an
// empty entry, so the answer is cached as well.
const Paths& Nester::Ifp(Worker& w, int fixed, int moving) {
    auto [it, added] = w.ifp.try_emplace({fixed, moving});
    if (added) {
        const Path& b = VariantOf(moving).poly;
        for (const Path& hole : VariantOf(fixed).holes) {
            // b inside the hole: its first point in the hole (the hole moved by -b[0]) and its
            // outline crossing the hole's nowhere (outside the outlines' convolution).
            Path inHole = hole;
            for (IntPoint& p : inHole) {
                p.X -= b[0].X;
                p.Y -= b[0].Y;
            }
            Paths touch;
            ClipperLib::MinkowskiDiff(b, hole, touch);
            ClipperLib::Clipper c;
            c.AddPath(inHole, ClipperLib::ptSubject, true);
            c.AddPaths(touch, ClipperLib::ptClip, true);
            Paths inside;
            c.Execute(ClipperLib::ctDifference, inside, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
            for (Path& ring : inside) {
                it->second.push_back(std::move(ring));
            }
        }
    }
    return it->second;
}

// Builds the region where the variant may stand and picks its best corner. Going over corners is
// enough, since the leftmost point of a polygon is one of them.
bool Nester::BestPosition(Worker& w, const std::vector<Placed>& onSheet, int variant, cInt curLen,
                          IntPoint& pos) const {
    const Variant& v = VariantOf(variant);
    // The inner-fit rectangle: where the reference point keeps the true outline the gap from
    // the sheet's edges (at least a grid step wide, so that a part that fits exactly has it).
    const cInt x0 = gap_ - v.outlineMinX;
    const cInt y0 = gap_ - v.outlineMinY;
    const cInt x1 = std::max(x0 + 1, sheetL_ - gap_ - v.outlineMaxX);
    // An outline from 1100 to 597100 on a width of 600000 with a gap of 2000 gives y0 = 900 and an
    // end of 900 as well. Raising y1 to 901 keeps the rectangle from collapsing, as Clipper drops
    // rings without area.
    const cInt y1 = std::max(y0 + 1, sheetW_ - gap_ - v.outlineMaxY);
    Path ifr{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Paths feasible;
    if (onSheet.empty()) {
        feasible.push_back(ifr);
    } else {
        ClipperLib::Clipper c;
        c.AddPath(ifr, ClipperLib::ptSubject, true);
        Paths moved;
        for (const Placed& p : onSheet) {
            // Nfp writes only to the caller's Worker, so dropping const here leaves the shared
            // state unchanged.
            const Paths& nfp = const_cast<Nester*>(this)->Nfp(w, p.variant, variant);
            for (const Path& ring : nfp) {
                Path r = ring;
                for (IntPoint& q : r) {
                    // The cached ring is for a copy at (0, 0), so it is moved on a copy of it to
                    // where this one stands.
                    q.X += p.pos.X;
                    q.Y += p.pos.Y;
                }
                moved.push_back(std::move(r));
            }
        }
        c.AddPaths(moved, ClipperLib::ptClip, true);
        c.Execute(ClipperLib::ctDifference, feasible, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
        // Inside the holes of the copies placed: clear of every other copy.
        for (size_t i = 0; i < onSheet.size(); ++i) {
            const Paths& ifp = const_cast<Nester*>(this)->Ifp(w, onSheet[i].variant, variant);
            if (ifp.empty()) {
                continue;
            }
            // Copied before moving, as the cached rings serve other positions too.
            Paths inHoles = ifp;
            for (Path& r : inHoles) {
                for (IntPoint& q : r) {
                    q.X += onSheet[i].pos.X;
                    q.Y += onSheet[i].pos.Y;
                }
            }
            ClipperLib::Clipper h;
            h.AddPaths(inHoles, ClipperLib::ptSubject, true);
            for (size_t j = 0; j < onSheet.size(); ++j) {
                // The copy that owns the hole is left out: its no-fit polygon fills its holes and
                // would rule out the very places sought.
                if (j == i) {
                    continue;
                }
                for (Path r : const_cast<Nester*>(this)->Nfp(w, onSheet[j].variant, variant)) {
                    for (IntPoint& q : r) {
                        q.X += onSheet[j].pos.X;
                        q.Y += onSheet[j].pos.Y;
                    }
                    h.AddPath(r, ClipperLib::ptClip, true);
                }
            }
            Paths free;
            h.Execute(ClipperLib::ctDifference, free, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
            // Places inside holes compete with those outside on equal terms.
            feasible.insert(feasible.end(), free.begin(), free.end());
        }
    }
    bool found = false;
    cInt bestLen = 0;
    IntPoint best;
    for (const Path& ring : feasible) {
        for (const IntPoint& q : ring) {
            // The regions inside holes were not cut to the rectangle, so the edges are checked
            // here for every candidate.
            if (q.X < x0 || q.Y < y0 || q.X > x1 || q.Y > y1) {
                continue;
            }
            // Places that do not lengthen the sheet tie: with curLen at 500, ends at 300 and 450
            // both count as 500, and the smaller X, then the smaller Y, decides.
            const cInt len = std::max(curLen, q.X + v.outlineMaxX);
            if (!found || len < bestLen ||
                (len == bestLen && (q.X < best.X || (q.X == best.X && q.Y < best.Y)))) {
                found = true;
                bestLen = len;
                best = q;
            }
        }
    }
    // Written even when nothing was found, so the caller has to look at the result first.
    pos = best;
    return found;
}

// Keeps the first from placements, rebuilds the sheets they stand on and places the rest of the
// sequence one copy at a time. The kept entries must match order[0..from). The outcome depends
// only on the sequence and those entries, so Search can compare sequences by their score.
void Nester::Decode(Worker& w, const std::vector<int>& order, size_t from, Layout& layout) {
    layout.placed.resize(from);
    layout.sheetLength.clear();
    std::vector<std::vector<Placed>> sheets;
    for (const Placed& p : layout.placed) {
        if (static_cast<size_t>(p.sheet) >= sheets.size()) {
            sheets.resize(static_cast<size_t>(p.sheet) + 1);
            layout.sheetLength.resize(sheets.size(), 0);
        }
        sheets[static_cast<size_t>(p.sheet)].push_back(p);
        const size_t s = static_cast<size_t>(p.sheet);
        // A sheet's length is how far its real outlines reach, without the gap.
        layout.sheetLength[s] =
            std::max(layout.sheetLength[s], p.pos.X + VariantOf(p.variant).outlineMaxX);
    }
    for (size_t k = from; k < order.size(); ++k) {
        const int item = order[k];
        const size_t part = items_[static_cast<size_t>(item)].part;
        int variant = VariantId(part, 0);
        Placed placed{item, variant, {}, 0};
        // Where the copy goes on a sheet, in the turn that places it best.
        auto placeOn = [&](size_t s, cInt curLen) {
            bool found = false;
            cInt bestLen = 0;
            cInt bestX = 0;
            cInt bestY = 0;
            for (size_t v = 0; v < info_[part].variants.size(); ++v) {
                const int id = VariantId(part, v);
                IntPoint pos;
                if (!BestPosition(w, sheets[s], id, curLen, pos)) {
                    continue;
                }
                const Variant& var = VariantOf(id);
                const cInt len = std::max(curLen, pos.X + var.outlineMaxX);
                // Turns are compared by the real outline's corner, since the reference point lies
                // at a different distance from it in each variant.
                const cInt x = pos.X + var.outlineMinX;
                const cInt y = pos.Y + var.outlineMinY;
                if (!found || len < bestLen ||
                    (len == bestLen && (x < bestX || (x == bestX && y < bestY)))) {
                    found = true;
                    bestLen = len;
                    bestX = x;
                    bestY = y;
                    variant = id;
                    placed.pos = pos;
                }
            }
            placed.variant = variant;
            return found;
        };
        bool done = false;
        // Takes the first sheet with room, not the best one, so a small copy late in the sequence
        // can still fill a space on an early sheet.
        for (size_t s = 0; s < sheets.size() && !done; ++s) {
            if (placeOn(s, layout.sheetLength[s])) {
                placed.sheet = static_cast<int>(s);
                done = true;
            }
        }
        if (!done) {
            sheets.emplace_back();
            layout.sheetLength.push_back(0);
            placed.sheet = static_cast<int>(sheets.size() - 1);
            // Needs no check: Prepare kept only turns that fit, and on an empty sheet the corners
            // of the rectangle are all open.
            placeOn(sheets.size() - 1, 0);
        }
        const size_t s = static_cast<size_t>(placed.sheet);
        sheets[s].push_back(placed);
        layout.sheetLength[s] =
            std::max(layout.sheetLength[s], placed.pos.X + VariantOf(variant).outlineMaxX);
        layout.placed.push_back(placed);
    }
    layout.score = Score(layout);
}

double Nester::Score(const Layout& layout) const {
    if (layout.sheetLength.empty()) {
        return 0.0;
    }
    // Sheets, then the last one's length; below a grid step, how far right the copies on the
    // last sheet reach on average, so that of two layouts as long the more compact one wins
    // (it leaves more room to shorten later).
    double reach = 0.0;
    size_t count = 0;
    const int last = static_cast<int>(layout.sheetLength.size() - 1);
    for (const Placed& p : layout.placed) {
        if (p.sheet == last) {
            reach += static_cast<double>(p.pos.X + VariantOf(p.variant).outlineMaxX);
            ++count;
        }
    }
    // Each copy reaches no further than the last sheet's length, so the tie stays around half a
    // step at most. With a sheet of 1000000 and an average reach of 200000 it is 0.1.
    const double tie =
        count ? 0.5 * reach / static_cast<double>(count) / static_cast<double>(sheetL_) : 0.0;
    // Each earlier sheet weighs a full sheet length, so saving a sheet outweighs shortening the
    // last one. Three sheets of 1000000 with 400000 used on the last score 2400000 plus the tie.
    return static_cast<double>(layout.sheetLength.size() - 1) * static_cast<double>(sheetL_) +
           static_cast<double>(layout.sheetLength.back()) + tie;
}

// Runs on one thread until the deadline or a cancel: changes the sequence a little, decodes it and
// keeps it if it is no worse. Needs at least two items, which Run makes sure of, as n - 2 below
// would wrap around otherwise.
void Nester::Search(unsigned index, const std::vector<int>& order0) {
    Worker w;
    // Adding the index gives each thread its own stream of random numbers.
    std::mt19937_64 rng(options_.seed * 7919 + index);
    std::vector<int> order = order0;
    const size_t n = order.size();
    Layout cur;
    if (index > 0) {
        // A start of its own: a few random swaps of neighbours in the shared first sequence.
        for (size_t k = 0; k < n / 3; ++k) {
            const size_t i = std::uniform_int_distribution<size_t>(0, n - 2)(rng);
            std::swap(order[i], order[i + 1]);
        }
    }
    Decode(w, order, 0, cur);
    size_t iterations = 0;
    auto pick = [&] { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Checked between rounds only, so a Decode under way is finished first and may run past the
    // deadline.
    while (Clock::now() < deadline_ &&
           !(options_.cancel && options_.cancel->load(std::memory_order_relaxed))) {
        ++iterations;
        std::vector<int> next = order;
        const size_t i = pick();
        size_t j = pick();
        // Of ten draws, 0 to 3 swap neighbours, 4 to 6 swap any two copies and 7 to 9 move one
        // copy.
        const int move = std::uniform_int_distribution<int>(0, 9)(rng);
        if (move < 4) {
            // Swap two copies near each other.
            const size_t span = std::max<size_t>(2, n / 4);
            // With 40 copies the span is 10, so j lies 1 to 11 places after i, but not past the
            // last. From the last place j equals i and the round is skipped below.
            j = std::min(n - 1, i + 1 + std::uniform_int_distribution<size_t>(0, span)(rng));
        }
        // Swapping two copies of one part changes nothing.
        const bool samePart =
            items_[static_cast<size_t>(next[i])].part == items_[static_cast<size_t>(next[j])].part;
        // A move within one part goes on, as it also shifts the copies in between.
        if (i == j || (move < 7 && samePart)) {
            continue;
        }
        if (move < 7) {
            std::swap(next[i], next[j]);
        } else {
            // Move one copy elsewhere in the sequence.
            const int item = next[i];
            next.erase(next.begin() + static_cast<long>(i));
            // After the erase one place fewer is left, so j = n - 1 appends the copy at the end.
            next.insert(next.begin() + static_cast<long>(j), item);
        }
        // Everything before the first changed place is laid out as before: for i = 12 and j = 5
        // the first 5 placements are reused and decoding starts at the sixth.
        const size_t from = std::min(i, j);
        Layout tried;
        tried.placed.assign(cur.placed.begin(), cur.placed.begin() + static_cast<long>(from));
        Decode(w, next, from, tried);
        // An equal score is accepted too, which lets the search drift across layouts of the same
        // quality. best_ changes only on a real gain.
        if (tried.score <= cur.score) {
            cur = std::move(tried);
            order = std::move(next);
            std::lock_guard<std::mutex> lock(bestMutex_);
            if (cur.score < best_.score) {
                best_ = cur;
                bestOrder_ = order;
            }
        }
        if (iterations % 2000 == 0) {
            // Go on from the best layout any thread has found now and then.
            std::lock_guard<std::mutex> lock(bestMutex_);
            // Layout and sequence are taken together, as the reuse of placements needs them to
            // match.
            if (best_.score < cur.score) {
                cur = best_;
                order = bestOrder_;
            }
        }
        // Only the first search thread reports, so the callback gets one call at a time, on that
        // thread rather than the caller's.
        if (index == 0 && options_.progress && iterations % 8 == 0) {
            const double total = std::max(1e-9, options_.seconds);
            const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
            double bestScore = 0.0;
            {
                // Held just for the read, so a slow callback does not hold up the other threads.
                std::lock_guard<std::mutex> lock(bestMutex_);
                bestScore = best_.score;
            }
            // With 4 of 10 seconds left this reports 0.6. The score goes out in millimetres,
            // earlier sheets included.
            options_.progress(std::clamp(1.0 - left / total, 0.0, 1.0), bestScore / kGridPerMm);
        }
    }
}

LayoutResult Nester::Run() {
    LayoutResult result;
    Prepare(result);
    // The result already holds the reasons for the parts left out.
    if (items_.empty()) {
        return result;
    }
    // The first sequence: by falling area.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // Large parts go first, while there is most room, and small ones fill in later. A stable sort
    // keeps copies of equal area in their given order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return info_[items_[static_cast<size_t>(a)].part].area >
               info_[items_[static_cast<size_t>(b)].part].area;
    });
    Worker w0;
    // Decoded before any thread starts, so there is a complete layout even with no time budget or
    // an early cancel.
    Decode(w0, order, 0, best_);
    bestOrder_ = order;
    if (options_.seconds > 0.0 && items_.size() >= 2) {
        deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options_.seconds));
        unsigned threads =
            options_.threads ? options_.threads : std::thread::hardware_concurrency();
        // hardware_concurrency may return 0 when the number of cores is unknown.
        threads = std::max(1u, threads);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([this, t, &order] { Search(t, order); });
        }
        // The threads hold references to order and this object, so all are joined before either is
        // used further.
        for (std::thread& t : pool) {
            t.join();
        }
    }
    // A cancelled search still returns the best layout found so far.
    result.cancelled = options_.cancel && options_.cancel->load();
    return Finish(std::move(result), best_);
}

// Converts the grid layout into placements in millimetres and works out lengths and densities.
LayoutResult Nester::Finish(LayoutResult result, const Layout& best) const {
    result.sheets.resize(best.sheetLength.size());
    std::vector<double> sheetArea(best.sheetLength.size(), 0.0);
    for (const Placed& p : best.placed) {
        const Item& item = items_[static_cast<size_t>(p.item)];
        const Variant& v = VariantOf(p.variant);
        Placement placement;
        placement.part = item.part;
        placement.copy = item.copy;
        placement.rotation = v.rotation;
        // Gives the offset PlacePoint expects after the turn: a position of 900 and a shift of
        // 1100 make 2000 steps, or 2 mm.
        placement.offset = {static_cast<double>(p.pos.X + v.shift.X) / kGridPerMm,
                            static_cast<double>(p.pos.Y + v.shift.Y) / kGridPerMm};
        placement.sheet = static_cast<size_t>(p.sheet);
        result.sheets[placement.sheet].placements.push_back(placement);
        sheetArea[placement.sheet] += info_[item.part].area;
    }
    double area = 0.0;
    double used = 0.0;
    for (size_t s = 0; s < result.sheets.size(); ++s) {
        LayoutSheet& sheet = result.sheets[s];
        sheet.usedLength = static_cast<double>(best.sheetLength[s]) / kGridPerMm;
        const double sheetUsed = options_.sheet.width * sheet.usedLength;
        sheet.density = sheetUsed > 0.0 ? sheetArea[s] / sheetUsed : 0.0;
        area += sheetArea[s];
        // Sheets before the last count with their whole length, the last only as far as it is
        // used.
        used +=
            s + 1 < result.sheets.size() ? options_.sheet.width * options_.sheet.length : sheetUsed;
    }
    if (!result.sheets.empty()) {
        result.usedLength = result.sheets.back().usedLength;
    }
    result.density = used > 0.0 ? area / used : 0.0;
    return result;
}

}  // namespace

// The Nester lives only for this call, so its references to the arguments stay valid.
LayoutResult NestParts(const std::vector<LayoutPart>& parts, const NestOptions& options) {
    Nester nester(parts, options);
    return nester.Run();
}

double ShapeArea(const LayoutShape& shape) {
    // Dividing by a million turns square grid steps into square millimetres.
    return PathsArea(EvenOddArea(ShapeToPaths(shape, Placement{}))) / (kGridPerMm * kGridPerMm);
}

bool RingCrossesItself(const LayoutRing& ring) {
    const Path path = RingToPath(ring, Placement{});
    Paths simple;
    ClipperLib::SimplifyPolygon(path, simple, ClipperLib::pftNonZero);
    // A figure of eight falls apart into two rings, and a ring without area leaves none; both
    // count as crossing.
    if (simple.size() != 1) {
        return true;
    }
    const double before = std::abs(ClipperLib::Area(path));
    const double after = std::abs(ClipperLib::Area(simple[0]));
    // A ring that runs twice round the same ground stays one ring but loses area, since the
    // overlap is then counted once. The small tolerance absorbs rounding.
    return std::abs(before - after) > 1e-6 * std::max(before, 1.0);
}

double SharedArea(const LayoutShape& a, const Placement& pa, const LayoutShape& b,
                  const Placement& pb) {
    Paths out;
    ClipperLib::Clipper c;
    // Each shape is reduced to its filled area first, so what lies in a hole does not count as
    // shared.
    c.AddPaths(EvenOddArea(ShapeToPaths(a, pa)), ClipperLib::ptSubject, true);
    c.AddPaths(EvenOddArea(ShapeToPaths(b, pb)), ClipperLib::ptClip, true);
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return PathsArea(out) / (kGridPerMm * kGridPerMm);
}

double ShapeDistance(const LayoutShape& a, const Placement& pa, const LayoutShape& b,
                     const Placement& pb) {
    if (SharedArea(a, pa, b, pb) > 0.0) {
        return 0.0;
    }
    std::vector<LayoutPoint> ra;
    std::vector<LayoutPoint> rb;
    for (const LayoutPoint& p : a.outer) {
        ra.push_back(PlacePoint(pa, p));
    }
    for (const LayoutPoint& p : b.outer) {
        rb.push_back(PlacePoint(pb, p));
    }
    // Every vertex of one ring against every edge of the other.
    auto pointSegment = [](const LayoutPoint& p, const LayoutPoint& s, const LayoutPoint& e) {
        const double dx = e.x - s.x;
        const double dy = e.y - s.y;
        const double len2 = dx * dx + dy * dy;
        // t is where the point falls along the edge, held to 0 .. 1 so that beyond an end the
        // distance goes to that end. An edge of no length uses its start.
        double t = len2 > 0.0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (s.x + t * dx), p.y - (s.y + t * dy));
    };
    // Stays infinite when either outer ring has no points.
    double best = std::numeric_limits<double>::infinity();
    // The closest pair of two rings that do not cross includes a corner of one of them, but it can
    // be either, so both directions are tried.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<LayoutPoint>& from = pass == 0 ? ra : rb;
        const std::vector<LayoutPoint>& to = pass == 0 ? rb : ra;
        for (const LayoutPoint& p : from) {
            for (size_t i = 0; i < to.size(); ++i) {
                best = std::min(best, pointSegment(p, to[i], to[(i + 1) % to.size()]));
            }
        }
    }
    return best;
}

}  // namespace quorlax
