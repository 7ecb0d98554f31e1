#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/app/settings.h"
#include "core/model/page.h"
#include "core/render/page_raster.h"
#include "core/render/paint_worker.h"

namespace quorlax {

// The digits of one font as pixel masks, so that numbers are drawn straight into the buffer
// (a page can carry a cutting-order number on every one of its curves).
class DigitMasks {
  public:
    struct Glyph {
        int advance = 0;
        // Set pixels relative to the top-left corner of the digit's cell.
        std::vector<std::pair<int16_t, int16_t>> pixels;
    };
    // The ten digits '0'..'9' of a font whose cells are height pixels high.
    void SetDigits(int height, std::array<Glyph, 10> digits);
    // Top-left corner of the text at (x, y).
    void Draw(Canvas& canvas, int x, int y, const char* text, uint32_t colour) const;
    int Height() const { return height_; }
    int Width(const char* text) const;

  private:
    struct Mask {
        Glyph glyph;
        int16_t right = 0;  // one past the rightmost pixel
    };
    Mask digits_[10];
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

// What the drawing reads besides the page.
struct DrawOptions {
    bool displaySequence = true;
    bool displayStartAndDir = true;
    // Buffer pixels per view pixel (the screen's device pixel ratio). The marks around the
    // drawing (the frame's distance, the grid labels' places, selection squares, start arrows)
    // grow with it so that they keep their size on the screen; lines stay one pixel thin.
    double pixelRatio = 1.0;
};

// A distance of the drawing's marks in buffer pixels for a ratio (see DrawOptions).
int MarkPixels(int pixels, double ratio);

// A 32-bit pixel buffer of width x height pixels, stride pixels from row to row.
struct PixelImage {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int64_t stride = 0;
};

// [left, right) x [top, bottom) in pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The drawing routine of the graphic view, into a 32-bit pixel buffer. Large drawings are split
// over the calling thread and a worker kept for the renderer's life.
class CPageRenderer {
  public:
    // The label digits (grid) and the order digits (cutting-order numbers).
    void SetGlyphs(const DigitMasks& labelGlyphs, const DigitMasks& orderGlyphs);

    // Draws everything that falls into clip (cut to the image); page may be null (empty job
    // list). With boxes (MeasureCurves of the page as it stands), curves wholly outside the
    // clip are skipped without mapping their points.
    void Render(const PixelImage& image, PixelRect clip, const CSetDisp& disp,
                const ViewState& view, const COnePage* page, const DrawOptions& options,
                const std::vector<CurveBox>* boxes = nullptr);

  private:
    // Background, and with a page the frame, grid and labels.
    void DrawBase(Canvas& cv, const CSetDisp& disp, const ViewState& view, const COnePage* page,
                  double ratio) const;
    // Curves first..last-1, the first cut curve among them numbered number.
    void DrawCurves(Canvas& cv, const CSetDisp& disp, const ViewState& view, const COnePage& page,
                    const DrawOptions& options, const std::vector<CurveBox>* boxes, size_t first,
                    size_t last, int number) const;
    void DrawGrid(Canvas& cv, const CSetDisp& disp, const ViewState& view, double ratio) const;
    // points is a buffer reused from curve to curve.
    void DrawCurve(Canvas& cv, const CSetDisp& disp, const ViewState& view, const CCurve& curve,
                   const DrawOptions& options, std::vector<ScreenPoint>& points) const;
    // Draws the curves' second half on the worker onto a transparent layer while this thread
    // draws the first half, then lays the layer over: the pixels of one pass in list order.
    void DrawCurvesInTwo(Canvas& cv, const PixelImage& image, const CSetDisp& disp,
                         const ViewState& view, const COnePage& page, const DrawOptions& options,
                         const std::vector<CurveBox>* boxes);

    DigitMasks labelGlyphs_;
    DigitMasks orderGlyphs_;
    // The worker's drawing, kept from frame to frame (stride layerWidth_).
    std::unique_ptr<uint32_t[]> layer_;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
    CPaintWorker worker_;
};

// Stored colour 0x00BBGGRR as a 32-bit pixel 0xFFRRGGBB.
inline uint32_t PixelOf(uint32_t stored) {
    return 0xFF000000u | ((stored & 0xFFu) << 16) | (stored & 0xFF00u) | ((stored >> 16) & 0xFFu);
}

}  // namespace quorlax
