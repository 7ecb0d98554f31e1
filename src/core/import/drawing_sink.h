#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/model/affine.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

// Where an importer puts its drawing: the same records the HP-GL reader makes (pen selections,
// then a move and a draw per polyline, in plot units), so that the pages are built from them as
// from a plot file. Checks the reader's record limits and the range of coordinates as it goes.
class DrawingSink {
  public:
    // Fills records (emptied first) within the limits of options, labels in its fonts.
    DrawingSink(HpglRecordList& records, const PlotReadOptions& options);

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

    // Why the last call returned false; when a font file could not be opened (FontFailed), the
    // reason that names it.
    const std::string& Failure() const { return failure_; }
    bool FontFailed() const { return fontFailed_; }
    const std::string& FontFailure() const { return fontFailure_; }

  private:
    bool CheckRoom(size_t records, size_t values);

    HpglRecordList& records_;
    const PlotReadOptions& options_;
    int32_t pen_ = -1;
    LabelRenderer labels_;
    bool fontsLoaded_ = false;
    bool fontFailed_ = false;
    std::string fontFailure_;
    std::string failure_;
};

// Coordinates further out than this (plot units, about 25 km) are refused: they are no drawing
// for a cutter and would overflow the page arithmetic.
inline constexpr double kMaxImportCoordinate = 1.0e9;

}  // namespace quorlax
