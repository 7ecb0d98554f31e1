#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/layout/layout_types.h"

namespace quorlax {

// How to nest parts on sheets.
struct NestOptions {
    SheetSpec sheet;
    // The time the improvement search may take after the first layout, in seconds (0: the
    // first layout only).
    double seconds = 10.0;
    // Search threads; 0 takes every core.
    unsigned threads = 0;
    // Outlines are simplified to at most this many millimetres outside the true outline (and
    // never inside it), which keeps the no-fit polygons small for outlines of many points.
    double toleranceMm = 0.05;
    uint64_t seed = 1;
    // Small parts may go into the holes of large ones.
    bool fillHoles = true;
    // Set from another thread to stop the search; the best layout so far is returned.
    const std::atomic<bool>* cancel = nullptr;
    // Called now and then from one search thread with the time's fraction spent (0..1) and the
    // best length so far.
    std::function<void(double fraction, double bestLength)> progress;
};

// Places every copy of every part on as few sheets as the search finds, as short as it finds.
//
// The algorithm: each part's outline, grown by half the gap (and the tolerance) and turned by
// each allowed angle, becomes a polygon; the no-fit polygon of two of them (their Minkowski
// difference, concave parts included) bounds where one may not go relative to the other. A
// sequence of copies is laid out bottom-left: each copy goes, in whichever allowed turn does it
// best, to the vertex of its feasible region (the sheet's inner-fit rectangle less the no-fit
// polygons of the copies already on that sheet) that keeps the used length shortest, then lies
// furthest left, then lowest; a copy that fits on no open sheet opens the next one. The first
// sequence takes the copies by falling area; a local search then swaps and moves copies in the
// sequence, keeping any change that is no worse (shorter, or as long and more compact), on every
// search thread from its own start within the time budget, each thread laying out only the
// sequence's changed tail again and going on now and then from the best layout of all threads.
// With fillHoles, a hole of a placed part is one more region a later (smaller) copy may go to:
// only where the hole, shrunk by the gap, holds the copy's whole outline grown by the gap (its
// inner-fit region less the no-fit polygons of the other copies), and only in a part of a
// single outline (a part of several outlines moves by their hull). Since copies come by falling
// area, the small ones meet the large ones' holes already placed.
//
// A part larger than the sheet in every allowed turn, or without area, is left out and said in
// notPlaced with its reason.
LayoutResult NestParts(const std::vector<LayoutPart>& parts, const NestOptions& options);

// The area two placed shapes share (outer rings less holes), in square millimetres. For checks.
double SharedArea(const LayoutShape& a, const Placement& pa, const LayoutShape& b,
                  const Placement& pb);

// The shortest distance between the outer rings of two placed shapes (0 when they touch or
// overlap), in millimetres. For checks.
double ShapeDistance(const LayoutShape& a, const Placement& pa, const LayoutShape& b,
                     const Placement& pb);

// The area of a shape: its outer ring less its holes, in square millimetres.
double ShapeArea(const LayoutShape& shape);

// Whether a ring crosses or overlaps itself (and so encloses other than a simple polygon does).
bool RingCrossesItself(const LayoutRing& ring);

}  // namespace quorlax
