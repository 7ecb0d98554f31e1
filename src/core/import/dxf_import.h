#pragma once

#include <string>
#include <string_view>

#include "core/import/colour_pens.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

// Reads an ASCII DXF drawing (dxflib) into records: LINE, LWPOLYLINE and POLYLINE (bulges as
// arcs), CIRCLE, ARC, ELLIPSE, SPLINE, INSERT of blocks (scale, rotation, arrays, nesting), TEXT
// and MTEXT with a height (stroke fonts); layers that are off or frozen and paper space are left
// out. The pen of an entity is that of its layer's name when the name is
// a cutting name of pens (a die line on a layer "CUT" goes to the full-cut pen), else its true
// colour's (group 420) through the colour table, else its colour number (BYLAYER and BYBLOCK
// resolved, for the true colour too). Units follow $INSUNITS (millimetres when it is missing or 0).
// The status is ReadOk (the notice counts what was not drawn), ReadBadFormat with the failure
// naming the line, ReadBadSize when the drawing passes a limit of options, or ReadOpenFailed
// when a font file cannot be opened; records are empty unless ReadOk.
ReadOutcome ImportDxf(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records);

}  // namespace quorlax
