#pragma once

#include <string>
#include <string_view>

#include "core/plotfile/hpgl_file.h"

namespace quorlax {

enum class DrawingFormat { Hpgl, Dxf, BinaryDxf, Svg, Pdf, PostScript };

// The format of a drawing by its content, never by its name: DXF by its opening section marker
// (group 0 SECTION, after any comments), SVG as an XML document whose first element is svg;
// everything else is read as HP-GL, as it always was.
// A PDF (an Illustrator file carrying one too) is told first, by its header %PDF-, then
// PostScript and EPS by theirs (%!PS, or the EPS binary header C5 D0 D3 C6).
DrawingFormat DetectDrawingFormat(std::string_view bytes);

// A drawing file read: how the read went, and the drawing's records, which are empty unless it
// went well.
struct DrawingFileRead {
    ReadOutcome outcome;
    DrawingRecords drawing;
};

// Reads the drawing at path into records, whatever its format, so that BuildPagesFromRecords
// makes its pages: HP-GL through CHpglFile, DXF and SVG through their importers under the plot
// file's byte limit, PostScript and EPS as the PDF Ghostscript makes of them (ps_convert.h; an
// Illustrator file without a PDF inside is refused). The file is opened and settled once; its
// bytes, or the open file for HP-GL, go to the format's reader. The outcome's status is the
// reader's (0 read, 1 cannot be opened now, -2 size or limits, -3 a broken drawing) with its
// failure; after a read, its notice is what was left out of the drawing (text not converted).
DrawingFileRead ReadDrawingFile(const std::string& path, const PlotReadOptions& options);

}  // namespace quorlax
