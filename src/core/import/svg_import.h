#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/import/colour_pens.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

// Reads an SVG drawing (libxml2 for the XML, SVG++ for paths, transforms, units and styles) into
// records: path (every command, arcs included), line, polyline, polygon, rect (rounded corners
// too), circle, ellipse, use, groups and nested svg with their transforms and viewBox; px are 1/96
// inch, and Y is turned to point up from the bottom of the drawing.
// The encoding is told by the first bytes and the XML declaration (UTF-8, UTF-16, and what
// libxml2's converters know); a root svg element in no namespace is read as SVG.
// Elements hidden by display:none or visibility, and those with neither stroke nor fill, are left
// out; text is not converted (notice says how many text elements were met). The pen of an element
// comes from its stroke colour, else its fill colour, through the colour table.
// The status is ReadOk, ReadBadFormat with the failure naming the element and its line, or
// ReadBadSize when the drawing passes a limit of options; records are empty unless ReadOk.
ReadOutcome ImportSvg(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records);

// True when the bytes are an XML document whose first element is an svg element, after a prolog
// of any length.
bool LooksLikeSvg(std::string_view bytes);

// No element of a drawing may have more attributes than this (the DOCTYPE's internal subset
// counts as one element); libxml2's time grows with the square of their number.
inline constexpr size_t kMaxSvgAttributes = 1000;

}  // namespace quorlax
