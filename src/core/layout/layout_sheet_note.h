#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/model/page.h"

namespace quorlax {

// What a layout says of one sheet it made: the sheet's size in millimetres along the plot's X
// (length; 0 for a strip as long as needed) and Y (width), how far along X its parts reach and
// how much of width x used length they cover. Shown over the page in the view; never stored
// with the page or the job list.
struct SheetNote {
    double lengthMm = 0.0;  // along X
    double widthMm = 0.0;   // across Y
    double usedLengthMm = 0.0;
    double density = 0.0;
};

// A table of the notes of the sheets the layouts made in this session, keyed by the page's
// identity. A note holds only while the page keeps the curves and bounds it had when noted: a
// page edited since, or another page at the same address, has none. Called from the window's
// thread only.
void NoteSheet(const COnePage& page, const SheetNote& note);
std::optional<SheetNote> SheetNoteOf(const COnePage& page);
// Drops every note (tests).
void ForgetSheetNotes();

}  // namespace quorlax
