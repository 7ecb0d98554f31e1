#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/page.h"
#include "core/printcut/shape_engine.h"

namespace quorlax {

// Print and cut: cut lines around shapes printed elsewhere, the weeding frame and lines, and
// bridges that hold through-cut parts in the sheet.

// Contour cut lines at an offset around shapes.
struct ContourOptions {
    double offsetMm = 1.0;
    CornerStyle corners = CornerStyle::Round;
    // ToolHalfCut (kiss cut) or ToolFullCut (through cut).
    int32_t tool = ToolHalfCut;
};
inline constexpr double kMinContourOffsetMm = 0.5;
inline constexpr double kMaxContourOffsetMm = 20.0;

// A rectangle at a margin around shapes, and optionally lines between them, as half cuts.
struct WeedingOptions {
    double marginMm = 3.0;
    bool lines = true;
};
inline constexpr double kMinWeedingMarginMm = 0.5;
inline constexpr double kMaxWeedingMarginMm = 50.0;

// Gaps of gapMm along through-cut curves: perCurve of them on each curve when above 0, else one
// every spacingMm.
struct BridgeOptions {
    double gapMm = 1.0;
    double spacingMm = 50.0;
    int perCurve = 0;
};
inline constexpr double kMinBridgeGapMm = 0.2;
inline constexpr double kMaxBridgeGapMm = 10.0;
inline constexpr double kMinBridgeSpacingMm = 5.0;
inline constexpr double kMaxBridgeSpacingMm = 2000.0;
inline constexpr int kMaxBridgesPerCurve = 100;
// A gap and the clearance on both its sides turn the cut direction by at most this much in all
// (30 degrees), so that no gap sits at a corner.
inline constexpr double kBridgeMaxTurn = 0.52359877559829887;
inline constexpr double kBridgeClearanceMm = 0.5;

// An empty text when the options are in range, else what is wrong, in the operator's language.
std::string CheckContourOptions(const ContourOptions& options);
std::string CheckWeedingOptions(const WeedingOptions& options);
std::string CheckBridgeOptions(const BridgeOptions& options);

// The geometry in millimetres.

// The contour lines around the area the rings enclose (even-odd).
std::vector<RingMm> ContourOutlines(const std::vector<RingMm>& rings, const ContourOptions& options,
                                    const ShapeEngine& engine = DefaultShapeEngine());

struct WeedingPlan {
    RingMm frame;                 // empty when there were no shapes
    std::vector<LineMm> lines;    // the weeding lines' pieces
    std::vector<RingMm> keepOut;  // the shapes' outlines at the margin, which no cut crosses
};
// The frame is the box of the shapes' outlines at the margin. A weeding line runs across the
// frame halfway between the centres of the boxes of two neighbouring shapes (vertically between
// columns, horizontally between rows; holes left out, centres closer than the margin counted as
// one) and is cut away where it enters an outline.
WeedingPlan PlanWeeding(const std::vector<RingMm>& rings, const std::vector<LineMm>& lines,
                        const WeedingOptions& options,
                        const ShapeEngine& engine = DefaultShapeEngine());

// A gap along a path, from start to end in millimetres of its length from its first point. On a
// closed path end may pass the path's length (the gap wraps over the first point).
struct BridgeGap {
    double start = 0.0;
    double end = 0.0;
};
// The gaps for one path (for a closed path the last point joins the first). Gaps that cannot
// keep clear of the corners near where they belong are left out, and so are all of them on a
// path too short to be held by them.
std::vector<BridgeGap> PlanBridges(const LineMm& path, bool closed, const BridgeOptions& options);
// The pieces of the path that the gaps leave, in path order.
std::vector<LineMm> SplitAtGaps(const LineMm& path, bool closed,
                                const std::vector<BridgeGap>& gaps);

// The page commands. Shapes are the selected curves, or every curve when none is selected
// (every closed curve for the contour). Each returns how many curves it added (0: the page is
// unchanged).

// Adds the contour lines with the options' tool; they become the selection.
size_t AddContourCuts(COnePage& page, const ContourOptions& options,
                      const ShapeEngine& engine = DefaultShapeEngine());
// Adds the frame and the lines, as half cuts.
size_t AddWeeding(COnePage& page, const WeedingOptions& options,
                  const ShapeEngine& engine = DefaultShapeEngine());
// Splits the through-cut curves (selected ones, or all when none is selected) at their gaps; the
// pieces keep their curve's place, tool and selection. Returns the number of gaps made.
size_t AddBridges(COnePage& page, const BridgeOptions& options);

// Conversions between a curve and millimetres. A curve is closed when its last point is its first.
bool IsClosedCurve(const CCurve& curve);
LineMm CurveToMm(const CCurve& curve);

}  // namespace quorlax
