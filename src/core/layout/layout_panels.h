#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

class CSettings;

// What one job may cover on the table, in plot units.
struct TableArea {
    int32_t x = 0;
    int32_t y = 0;
    bool Known() const { return x > 0 && y > 0; }
};

// Room left at each far edge of the table for the knife's overcut at cut ends.
inline constexpr int32_t kTableEdgeRoom = 80;  // 2 mm

// The table a page may cover without being refused as out of size: the machine's lengths
// (MachineLenX; MachineLenY less the Y margin YStartPlotPos that the start adds) through the
// calibration (XOutputPer1m, PLTSCALE), less kTableEdgeRoom. Unknown (0) when the settings give
// no room at all.
TableArea UsableTable(const CSettings& settings);

// The panels of a page: their size (at most the table's), the overlap between neighbours and the
// alignment marks.
struct PanelOptions {
    int32_t width = 0;      // plot units
    int32_t height = 0;     // plot units
    int32_t overlap = 400;  // 10 mm
    bool marks = true;      // small pen crosses in the overlaps
};

inline constexpr int32_t kMinPanelOverlap = 0;
inline constexpr int32_t kMaxPanelOverlap = 4000;  // 100 mm
// A panel must be longer than its overlap by at least this much, so that panels make headway.
inline constexpr int32_t kMinPanelAdvance = 400;  // 10 mm
// The half-length of an alignment mark's arm.
inline constexpr int32_t kPanelMarkArm = 120;  // 3 mm
// More panels than this is not a drawing for this table.
inline constexpr int kMaxPanels = 400;

// Empty, or why the options cannot split a page (in the display language).
std::string CheckPanelOptions(const PanelOptions& options);

// How a page's bounds are covered: columns across X, rows across Y, each panel width x height
// (at most the options' size), neighbours overlapping by the options' overlap.
struct PanelGrid {
    int columns = 0;
    int rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t overlap = 0;
    int32_t originX = 0;  // the page's MinX, MinY: where panel (0, 0) starts
    int32_t originY = 0;
    int Count() const { return columns * rows; }
    // Where panel index (row by row from the bottom left) starts on the page.
    PlotPoint PanelOrigin(int index) const;
};
// The grid for bounds minX..maxX by minY..maxY; columns 0 when the options cannot split them.
PanelGrid PlanPanels(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY,
                     const PanelOptions& options);

// The pieces of a polyline that lie in the rectangle x0..x1 by y0..y1 (edges included), in the
// curve's order and direction; a point where a segment crosses an edge is rounded to the
// nearest plot unit. A closed curve (first point equal to the last) cut by the edges is joined
// where it closed. Pieces of a single point are dropped.
std::vector<PointList> ClipToRectangle(const PointList& points, int32_t x0, int32_t y0, int32_t x1,
                                       int32_t y1);

// A page cut into panels.
struct PanelSplit {
    // One page per panel, row by row from the bottom left, each moved so that its panel starts
    // at (0, 0); named as the page, with the panel's number (PieceNumber of PieceCount).
    std::vector<std::unique_ptr<COnePage>> pages;
    PanelGrid grid;
    // Where each page's (0, 0) lies on the page that was split.
    std::vector<PlotPoint> origins;
    // How many alignment marks end each panel's curves.
    std::vector<size_t> marks;
    // Empty when split; otherwise why not (in the display language), and pages is empty.
    std::string why;
};

// Splits the page (its bounds computed) into panels: every curve is clipped at each panel's
// edges and keeps its tool; a panel that gets nothing of the drawing is left out. Each panel keeps
// the page's copies. A page that already fits one panel is not split (why says so).
PanelSplit SplitIntoPanels(const COnePage& page, const PanelOptions& options);

}  // namespace quorlax
