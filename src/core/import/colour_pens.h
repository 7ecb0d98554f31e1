#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plotfile/plot_options.h"

namespace quorlax {

// The table that gives an SVG element its pen number by its colour (stroke, else fill). It is
// kept in a file of its own in the application directory; without that file the table follows
// the knives' pens it is handed (FCPenNumber, HCPenNumber): red the full-cut pen, blue the
// half-cut pen, black and every other colour the lowest pen number that is neither.
//
// The same file holds the names of spot colours and layers that mark cut lines in a PDF or a DXF
// (section "CutNames", lines Name=pen, written by hand; saving the colour table keeps them).
// Without that section the names follow the knives' pens: "CutContour", "Thru-cut", "Cut" and
// "Thru" the full-cut pen, "KissCut", "Crease", "Perf", "Kiss", "Half" and "Score" the half-cut
// pen.
struct ColourPenTable {
    struct Entry {
        uint32_t rgb = 0;  // 0xRRGGBB
        int32_t pen = 1;
    };
    struct CutName {
        std::string name;
        int32_t pen = 1;
    };
    std::vector<Entry> entries;
    int32_t otherPen = 1;
    std::vector<CutName> cutNames;

    // The pen of the first entry with exactly this colour, else otherPen.
    int32_t PenFor(uint32_t rgb) const;
    // The pen of the first cut name that name starts with, both taken without regard to case,
    // spaces, hyphens and underscores ("CutContour 2", "THRU_CUT", "Perforation"); no value when
    // name starts with none.
    std::optional<int32_t> PenForCutName(std::string_view name) const;
};

inline constexpr const char* kColourPenFileName = "colour_pens.ini";
inline constexpr int32_t kMinColourPen = 0;
inline constexpr int32_t kMaxColourPen = 255;

// The default table for these knives' pens.
ColourPenTable DefaultColourPens(const ToolPens& pens);
// AppDir + kColourPenFileName.
std::string ColourPenPath();
// The table in the file at path, or the default table for pens when there is none (the pen of
// other colours, when the file names none, is the default table's too). Entries that cannot be
// read (a colour not of six hexadecimal digits, a pen outside 0..255) are left out.
ColourPenTable LoadColourPens(const std::string& path, const ToolPens& pens);
// Writes the table (section "ColourPens": RRGGBB=pen lines and Other=pen), and the cut names the
// file at path holds as they were. False on failure.
bool SaveColourPens(const std::string& path, const ColourPenTable& table);

// The entries as the settings dialog edits them, one "RRGGBB=pen" line each, and back: returns 0
// with table.entries replaced, or the number (from 1) of the first line that cannot be read, with
// table unchanged. Empty lines are passed over.
std::string ColourPenLines(const ColourPenTable& table);
int ParseColourPenLines(const std::string& text, ColourPenTable& table);

// "RRGGBB" for 0xRRGGBB, and back (also with a leading '#'); nullopt for anything else.
std::string ColourText(uint32_t rgb);
std::optional<uint32_t> ParseColourText(const std::string& text);

}  // namespace quorlax
