#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/import/affine.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

// Where an importer puts its drawing: the same records the HP-GL reader makes (pen selections,
// then a move and a draw per polyline, in plot units), so that the pages are built from them as
// from a plot file. Checks the reader's record limits and the range of coordinates as it goes.
class DrawingSink {
  public:
    explicit DrawingSink(CHpglFile& file);

    // The pen for what follows; a record only when it changes.
    void SelectPen(int32_t pen);
    // Ends the page: what follows goes to the next one, its pen selected anew.
    bool NewPage();
    // One polyline in plot units. False, with failure set, when it would pass a limit.
    bool AddPolyline(std::span<const Vec2> points);
    // Draws one line of text with the stroke fonts: bytes in the fonts' encoding (ASCII and
    // GB2312), reference point and height in plot units, direction in degrees, label origin as
    // HP-GL's LO, widthRatio the nominal character width over its height (for alignment).
    bool AddText(const std::string& bytes, Vec2 at, double height, double degrees, int origin,
                 double widthRatio);

    // Why the last call returned false; an empty text when a font file could not be opened
    // (the reader's own failure then says so).
    const std::string& Failure() const { return failure_; }
    bool FontFailed() const { return fontFailed_; }

  private:
    bool CheckRoom(size_t records, size_t values);

    CHpglFile& file_;
    int32_t pen_ = -1;
    LabelRenderer labels_;
    bool fontsLoaded_ = false;
    bool fontFailed_ = false;
    std::string failure_;
};

// Coordinates further out than this (plot units, about 25 km) are refused: they are no drawing
// for a cutter and would overflow the page arithmetic.
inline constexpr double kMaxImportCoordinate = 1.0e9;

}  // namespace quorlax
