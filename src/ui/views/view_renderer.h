#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <vector>

#include "core/app/settings.h"
#include "core/model/page.h"
#include "core/render/page_raster.h"
#include "core/render/page_renderer.h"

namespace quorlax {

// The digit masks of a font, taken from the font's own drawing without antialiasing.
class DigitGlyphs : public DigitMasks {
  public:
    void Build(const QFont& font);
};

// A canvas on a 32-bit image, clipped to clip (which must lie inside it).
Canvas CanvasOf(QImage& image, const QRect& clip);

// The graphic view's drawing with its fonts, into 32-bit images.
class CViewRenderer {
  public:
    CViewRenderer();
    // The digits of the fonts, at ratio buffer pixels per view pixel (the device pixel ratio the
    // buffer is drawn at), so that they keep their size on the screen.
    void SetFonts(const QFont& labelFont, const QFont& orderFont, double ratio = 1.0);

    // Draws everything that falls into clip; page may be null (empty job list). Large clips
    // are drawn on two threads. With boxes (MeasureCurves of the page as it stands), curves
    // wholly outside the clip are skipped without mapping their points.
    void Render(QImage& image, const QRect& clip, const CSetDisp& disp, const ViewState& view,
                const COnePage* page, const DrawOptions& options,
                const std::vector<CurveBox>* boxes = nullptr);

  private:
    CPageRenderer renderer_;
};

}  // namespace quorlax
