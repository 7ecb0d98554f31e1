/*
 * Bridges Qt's fonts and images to the core renderer, which works on plain pixel memory. Each
 * digit is drawn once into a scratch image and kept as a list of lit pixel offsets; SetFonts hands
 * two such sets to renderer_, and the constructor calls it so that digits exist before the first
 * Render. Render then passes on the image's own memory, with the clip cut to the image.
 */
#include "ui/views/view_renderer.h"

#include <QPainter>
#include <array>
#include <cmath>

namespace quorlax {

void DigitGlyphs::Build(const QFont& font) {
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(f);
    const int height = metrics.height();
    // Room on every side for ink that reaches outside the digit's advance or line height; without
    // it such pixels would be cut off.
    const int pad = metrics.maxWidth() + 4;
    std::array<Glyph, 10> digits;
    for (int d = 0; d < 10; ++d) {
        const QChar ch(static_cast<char16_t>(u'0' + d));
        Glyph& g = digits[d];
        g.advance = metrics.horizontalAdvance(ch);
        QImage img(g.advance + 2 * pad, height + 2 * pad, QImage::Format_RGB32);
        img.fill(0xFF000000u);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter p(&img);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QPoint(pad, pad + metrics.ascent()), QString(ch));
        }
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if ((row[x] & 0x00FFFFFFu) != 0) {
                    // Offsets count from the digit's pen position and the top of its line, so ink
                    // left of or above that is negative: with pad 14, column 12 is stored as -2.
                    g.pixels.emplace_back(static_cast<int16_t>(x - pad),
                                          static_cast<int16_t>(y - pad));
                }
            }
        }
    }
    SetDigits(height, std::move(digits));
}

Canvas CanvasOf(QImage& image, const QRect& clip) {
    // bits() of a shared image would detach; the renderer's images are private.
    Canvas cv;
    cv.bits = reinterpret_cast<uint32_t*>(image.bits());
    // Counted in pixels, not bytes: a line of 400 bytes gives a stride of 100.
    cv.stride = image.bytesPerLine() / 4;
    cv.clipLeft = clip.left();
    cv.clipTop = clip.top();
    // QRect's right and bottom are the last pixels inside, the canvas ends one past them: left 10
    // and width 5 give right 14, clipRight 15.
    cv.clipRight = clip.right() + 1;
    cv.clipBottom = clip.bottom() + 1;
    return cv;
}

CViewRenderer::CViewRenderer() {
    SetFonts(QFont(), QFont(QStringLiteral("Arial"), 16));
}

namespace {

QFont Scaled(QFont font, double ratio) {
    // Written negated so that a NaN ratio also leaves the font as it is.
    if (!(ratio > 1.0)) {
        return font;
    }
    // A QFont carries its size in points or in pixels and returns -1 for the other, so the one
    // that is set gets scaled.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * ratio);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * ratio)));
    }
    return font;
}

}  // namespace

void CViewRenderer::SetFonts(const QFont& labelFont, const QFont& orderFont, double ratio) {
    DigitGlyphs label;
    DigitGlyphs order;
    label.Build(Scaled(labelFont, ratio));
    order.Build(Scaled(orderFont, ratio));
    renderer_.SetGlyphs(label, order);
}

void CViewRenderer::Render(QImage& image, const QRect& clip, const CSetDisp& disp,
                           const ViewState& view, const COnePage* page, const DrawOptions& options,
                           const std::vector<CurveBox>* boxes) {
    const QRect area = clip.intersected(image.rect());
    if (area.isEmpty()) {
        return;
    }
    const PixelImage pixels{reinterpret_cast<uint32_t*>(image.bits()), image.width(),
                            image.height(), image.bytesPerLine() / 4};
    renderer_.Render(pixels,
                     PixelRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, disp,
                     view, page, options, boxes);
}

}  // namespace quorlax
