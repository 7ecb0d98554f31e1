#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/model/curve.h"

namespace quorlax {

// The sheet layout's value types, shared by nesting, step-and-repeat and panels.
//
// Coordinates are millimetres, X to the right, Y upwards. A part's outline is in the part's own
// frame: the page's plot units divided by kLayoutUnitsPerMm (the curves it carries stay in plot
// units, in that same frame). On a sheet, X runs along its length (the machine's X, the way a
// strip grows) from 0, and Y across its width from 0 to SheetSpec::width.

inline constexpr double kLayoutUnitsPerMm = 40.0;

struct LayoutPoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

// A closed ring: the last point joins the first and is not repeated.
using LayoutRing = std::vector<LayoutPoint>;

// One outline with the holes inside it. The outer ring runs counter-clockwise, holes clockwise.
struct LayoutShape {
    LayoutRing outer;
    std::vector<LayoutRing> holes;
};

// What a part is made from. A closed outer cut outline with everything inside it; a pen-only
// drawing by the convex hull of its points; the bounds of anything else (open cuts).
enum class PartOutline { CutOutline, PenHull, Bounds };

// One thing to place: an outline (usually one shape; holes travel with it), the page curves it
// carries, and how many copies and which turns are allowed.
struct LayoutPart {
    // The job-list page it comes from (an index the caller gives) and the name to say it by.
    size_t sourcePage = 0;
    std::string name;
    PartOutline outlineKind = PartOutline::CutOutline;
    std::vector<LayoutShape> shapes;
    // Every curve that moves with the part (outline, holes, pen marks, half cuts), in plot units.
    std::vector<CCurve> curves;
    int copies = 1;
    // Allowed turns in degrees, counter-clockwise about the part frame's origin; at least one.
    std::vector<double> rotations{0.0};
};

// The sheet: width across (Y), length along (X), 0 meaning one strip as long as needed, and
// the gap kept between parts and towards the sheet's edges.
struct SheetSpec {
    double width = 0.0;
    double length = 0.0;
    double gap = 2.0;

    bool IsStrip() const { return length <= 0.0; }
};

// Where one copy of one part goes: its point p lands at Rotate(p, rotation) + offset on the
// sheet numbered sheet.
struct Placement {
    size_t part = 0;  // index into the parts handed to the layout
    int copy = 0;     // 0 .. copies - 1
    double rotation = 0.0;
    LayoutPoint offset;
    size_t sheet = 0;
};

// One sheet of the result.
struct LayoutSheet {
    std::vector<Placement> placements;
    // How far along X the placed parts reach (their outlines, without the gap).
    double usedLength = 0.0;
    // Area of the parts' outlines (holes subtracted) over width x usedLength.
    double density = 0.0;
};

// A part (or some of its copies) left out, with the reason said to the operator.
struct UnplacedPart {
    size_t part = 0;
    int copies = 0;  // how many copies were not placed
    std::string reason;
};

struct LayoutResult {
    std::vector<LayoutSheet> sheets;
    // Of the last sheet (the strip's length when the sheet is a strip).
    double usedLength = 0.0;
    // Over all sheets: area of the placed parts over the area of the sheets used (the last
    // sheet counted up to its used length).
    double density = 0.0;
    std::vector<UnplacedPart> notPlaced;
    // The search stopped early because it was cancelled.
    bool cancelled = false;
};

// The point p turned by the placement and moved by its offset.
LayoutPoint PlacePoint(const Placement& placement, const LayoutPoint& p);

// The convex hull of the points, counter-clockwise, without collinear points (fewer than three
// points when they all lie on one line).
LayoutRing ConvexHull(std::vector<LayoutPoint> points);

}  // namespace quorlax
