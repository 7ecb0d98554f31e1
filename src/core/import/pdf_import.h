#pragma once

#include <string>
#include <string_view>

#include "core/import/colour_pens.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

// Reads a PDF (an Illustrator file that carries one too) into records, one job-list page per PDF
// page in order; its paths in points of 1/72 inch (times the page's UserUnit), the page turned by
// its /Rotate and placed by its crop box, Y up, and cut to the page's clipping paths and at the
// crop box's edges.
//
// Which paths are kept: a path stroked (else filled) in a Separation or DeviceN colour whose
// name is a cutting name (the table's cutNames), or drawn in a layer of such a name, goes to
// that name's pen; a page that holds any such path keeps nothing else (the notice counts what
// was left out). A page without one keeps every path, its pen from the stroke colour, else the fill
// colour, through the colour table, as for SVG. Layers off in the default view, annotations,
// images, shadings and pattern fills are not drawn; text is not converted (notice counts it).
// The status is ReadOk, ReadBadFormat with the failure giving the reason ("page 3: ..."), or
// ReadBadSize when the drawing passes a limit of options; records are empty unless ReadOk.
ReadOutcome ImportPdf(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records);

// True when the bytes open with a PDF header ("%PDF-").
bool LooksLikePdf(std::string_view bytes);

// The most pages one PDF may give.
inline constexpr int kMaxPdfPages = 1000;

}  // namespace quorlax
