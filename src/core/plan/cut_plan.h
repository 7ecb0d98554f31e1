#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// Planning the order in which the machine works a page's curves, with their entry points and
// directions, for short pen-up travel.
//
// The machine works all pen curves first, then the half cuts, then the full cuts (the point
// stream's three passes). Planning keeps that: each tool group is ordered on its own, in the
// list positions its curves already hold, starting where the head is (the job's origin for the
// first group, the end of the group before for the others). Curves of other tool codes, and
// curves without points, stay where they are.
//
// Closure rule: a curve of at least 4 points whose first and last points differ by at most 12
// plot units in X and in Y (the outline rule of the page operations) counts as closed. A curve
// ending exactly where it starts may be entered at any of its corners (its points are rotated,
// the seam moves, nothing else changes); a nearly closed one (ends up to 12 apart) is always
// entered at its first point, so that its gap stays where it is. Closed curves are never
// reversed (the knife's side stays); an open curve may be reversed unless directions are kept.
//
// Inside first: in the two cut groups, a cut curve lying inside a closed cut curve of the same
// group is always worked before it (holes before their part, parts before the frame around them,
// nested to any depth). Inside means: up to 9 of its points, spread over the curve, are tested
// against the closed curve's polygon (closed by its own first point) by winding number; points
// on the polygon's edges count neither way, and the curve is inside when more of them lie
// inside than outside, and the closed curve encloses more area. So a hole touching its part's
// outline at a corner is still its hole, and two equal curves are not inside each other.
//
// Knife entry: for a closed cut curve, a corner (a turn of at least 45 degrees) is preferred as
// the entry when it costs at most 2 mm and at most 5 % more travel than the best point, so the
// knife's start and end overcut meet at a corner. The conditioning of the stream then works on
// the planned page as on any other.
//
// The same curves come out: points are only rotated (closed curves) or reversed (open curves),
// never added, moved or removed; no curve is split or joined; bounds and extents stay valid.

// Within this many plot units in X and in Y, a curve's ends meet.
inline constexpr int32_t kClosureTolerance = 12;

struct PlanOptions {
    // Open curves keep the direction they have (after the operator aligned them).
    bool keepDirections = false;
    // Where the head stands before the page's first curve.
    PlotPoint start{0, 0};
    // The time the improvement may take for the whole page, in seconds.
    double budgetSeconds = 0.25;
};

struct PlanResult {
    // Pen-up travel in plot units, from start, in the stream's order.
    double travelBefore = 0;
    double travelAfter = 0;
    // Cut curves the stream would have cut after a closed curve around them.
    size_t holesAfterPartBefore = 0;
    // Whether the page's order, entries or directions changed.
    bool changed = false;
};

// Plans the page in place. The page's order is kept when planning would not shorten the travel
// and the order already cuts every hole before its part.
PlanResult PlanCutOrder(COnePage& page, const PlanOptions& options = {});

// Whether the curve counts as closed by the closure rule.
bool IsClosedForPlanning(const CCurve& curve);

// The pen-up travel of the page as the stream works it, in plot units.
double PenUpTravel(const COnePage& page, PlotPoint start = {0, 0});

// For each curve, the list index of the closed cut curve of the same tool that most closely
// contains it, or -1.
std::vector<int32_t> NestingParents(const COnePage& page);

// How many cut curves the stream would cut after a closed curve around them.
size_t CountHolesAfterPart(const COnePage& page);

// For comparison: the travel of a plain greedy order (always the nearest curve next, by either
// end of an open curve and any corner of a closed one, no nesting rule, no improvement), as
// planned from options.start. The page is not changed.
double GreedyNearestTravel(const COnePage& page, const PlanOptions& options = {});

}  // namespace quorlax
