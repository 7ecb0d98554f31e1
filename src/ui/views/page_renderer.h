#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include "core/app/settings.h"
#include "core/model/page.h"
#include "ui/views/page_raster.h"

namespace quorlax {

// The digits of one font as pixel masks, so that numbers are drawn straight into the buffer
// (a page can carry a cutting-order number on every one of its curves).
class DigitGlyphs {
  public:
    void Build(const QFont& font);
    // Top-left corner of the text at (x, y).
    void Draw(Canvas& canvas, int x, int y, const char* text, uint32_t colour) const;
    int Height() const { return height_; }
    int Width(const char* text) const;

  private:
    struct Glyph {
        int advance = 0;
        std::vector<std::pair<int16_t, int16_t>> pixels;
        int16_t right = 0;  // one past the rightmost pixel
    };
    Glyph digits_[10];
    int height_ = 0;
    // Extent of the pixels around the text's cell: they may reach left of and above it.
    int left_ = 0;
    int top_ = 0;
    int bottom_ = 0;
};

// Bounds of one curve in plot units, measured from its points: the curves' own bounds are
// left stale by some page operations, and a curve skipped by stale bounds would vanish.
struct CurveBox {
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = -1;
    int32_t maxY = -1;
};
std::vector<CurveBox> MeasureCurves(const COnePage& page);

// A canvas on a 32-bit image, clipped to clip (which must lie inside it).
Canvas CanvasOf(QImage& image, const QRect& clip);

// What the drawing reads besides the page.
struct DrawOptions {
    bool displaySequence = true;
    bool displayStartAndDir = true;
};

// The drawing routine of the graphic view, into a 32-bit image.
class PageRenderer {
  public:
    PageRenderer();
    void SetFonts(const QFont& labelFont, const QFont& orderFont);

    // Draws everything that falls into clip; page may be null (empty job list). Large clips
    // are drawn on two threads. With boxes (MeasureCurves of the page as it
    // stands), curves wholly outside the clip are skipped without mapping their points.
    void Render(QImage& image, const QRect& clip, const CSetDisp& disp, const COnePage* page,
                const DrawOptions& options, const std::vector<CurveBox>* boxes = nullptr);

  private:
    // Background, and with a page the frame, grid and labels.
    void DrawBase(Canvas& cv, const CSetDisp& disp, const COnePage* page) const;
    // Curves first..last-1, the first cut curve among them numbered number.
    void DrawCurves(Canvas& cv, const CSetDisp& disp, const COnePage& page,
                    const DrawOptions& options, const std::vector<CurveBox>* boxes, size_t first,
                    size_t last, int number) const;
    void DrawGrid(Canvas& cv, const CSetDisp& disp) const;
    // points is a buffer reused from curve to curve.
    void DrawCurve(Canvas& cv, const CSetDisp& disp, const CCurve& curve,
                   const DrawOptions& options, std::vector<ScreenPoint>& points) const;

    DigitGlyphs labelGlyphs_;
    DigitGlyphs orderGlyphs_;
    // The second thread's drawing, kept from frame to frame.
    QImage layer_;
};

// Stored colour 0x00BBGGRR as a 32-bit pixel 0xFFRRGGBB.
inline uint32_t PixelOf(uint32_t stored) {
    return 0xFF000000u | ((stored & 0xFFu) << 16) | (stored & 0xFF00u) | ((stored >> 16) & 0xFFu);
}

}  // namespace quorlax
