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

// Reads the drawing at path into file's records, whatever its format, so that
// file.BuildPages makes its pages: HP-GL through CHpglFile::Read, DXF and SVG through their
// importers under the plot file's byte limit, PostScript and EPS as the PDF Ghostscript makes of
// them (ps_convert.h; an Illustrator file without a PDF inside is refused). Returns the reader's
// statuses (0 read, 1 cannot be opened now, -2 size or limits, -3 a broken drawing) with
// file.failure set. notice, when given, is set to what was left out of a drawing that was read
// (text not converted), else emptied.
int ReadDrawingFile(CHpglFile& file, const std::string& path, std::string* notice = nullptr);

}  // namespace quorlax
