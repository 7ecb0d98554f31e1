#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/layout/layout_sheet_note.h"
#include "core/model/page.h"

namespace quorlax {

// Copies of one page on sheets: the sheet's size, the gap between copies and how many copies.
struct StepRepeatOptions {
    int32_t sheetWidth = 0;   // across X, plot units
    int32_t sheetLength = 0;  // across Y, plot units
    int32_t gap = 80;         // 2 mm
    int32_t copies = 1;
    // Nested: the page's parts and their copies placed by the nesting search, turned as
    // rotations allow, in place of a grid of the page's bounds.
    bool nested = false;
    std::vector<double> rotations{0.0, 180.0};
    // The nesting search's time budget per sheet, in seconds, and its threads (0: every core).
    double seconds = 1.0;
    unsigned threads = 0;
};

inline constexpr int32_t kMaxStepRepeatGap = 4000;  // 100 mm
inline constexpr int32_t kMaxStepRepeatCopies = 9999;

// Empty, or why the options cannot lay out copies (in the display language).
std::string CheckStepRepeatOptions(const StepRepeatOptions& options);

// How many copies of a width x height drawing a sheet takes: columns across X, rows across Y,
// each copy one step of its size plus the gap from the one before.
struct StepGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    int64_t PerSheet() const { return int64_t{columns} * rows; }
};
StepGrid PlanStepRepeat(int32_t width, int32_t height, const StepRepeatOptions& options);

struct StepRepeat {
    // The sheets in order: a full sheet, worked as many times as there are full sheets (its
    // copies), then a sheet of the copies left over, if any. Each copy of the drawing moved to
    // its place from the sheet's corner (0, 0), row by row from the bottom left, the copies'
    // curves one after the other; named as the page with the sheet's number (PieceNumber of
    // PieceCount).
    std::vector<std::unique_ptr<COnePage>> pages;
    StepGrid grid;         // of a grid layout
    int64_t perSheet = 0;  // the copies on the first sheet
    // For each page, its sheet: the width and length, the length used and the density.
    std::vector<SheetNote> notes;
    int32_t sheets = 0;  // the sheets worked, full and partial
    // Empty when laid out; otherwise why not (in the display language), and pages is empty.
    std::string why;
};

// Lays out copies of the page (its bounds computed) on sheets. Nested, the first sheet holds as
// many whole copies of the page (each of its parts once) as the search fits on it, worked as
// many times as it is full; the copies left over are nested again onto the sheets after it.
StepRepeat LayOutCopies(const COnePage& page, const StepRepeatOptions& options);

}  // namespace quorlax
