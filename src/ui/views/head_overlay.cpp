/*
 * Draws the linked machine's head and a job's worked strokes on the graphic view. Both go from
 * page units to pixels through PixelOfPage. The cross-hair is worked out afresh at each paint,
 * while the strokes stay in the buffer and drawn_ remembers up to which length they are there. So
 * a buffer drawn anew needs DrawAllWorked, a redrawn strip DrawDrawn, and DrawNewlyWorked adds
 * what came since.
 */
#include "ui/views/head_overlay.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/view/view_geometry.h"
#include "ui/views/view_renderer.h"

namespace quorlax {

namespace {

ScreenPoint PixelOfPage(const ViewState& view, PagePoint p) {
    // Far beyond any page, but still exact in the mapping's arithmetic.
    static constexpr double kFar = 1e15;
    // clamp lets a NaN through and rounding one has no defined result, so it becomes 0.
    auto plot = [](double v) {
        return std::isnan(v) ? int64_t{0} : std::llround(std::clamp(v, -kFar, kFar));
    };
    return MapToPixel(view, plot(p.x), plot(p.y));
}

}  // namespace

bool CHeadOverlay::MarkerPixel(const ViewState& view, int& x, int& y) const {
    if (!enabled_ || !linkUp_) {
        return false;
    }
    // A job's mapping goes before the idle one even when it is not valid: then no cross-hair is
    // drawn.
    const HeadMapping& mapping = track_ ? track_->Mapping() : idle_;
    if (!mapping.Valid()) {
        return false;
    }
    const int32_t tool = track_ ? track_->CurrentTool() : ToolPen;
    const ScreenPoint s = PixelOfPage(view, mapping.ToPage(headX_, headY_, tool));
    x = s.x;
    y = s.y;
    return true;
}

QRect CHeadOverlay::MarkerRect(const ViewState& view) const {
    int x = 0;
    int y = 0;
    if (!MarkerPixel(view, x, y) || std::abs(x) > kPixelLimit / 2 ||
        std::abs(y) > kPixelLimit / 2) {
        return {};
    }
    // The odd side of 15 pixels makes the head's pixel the exact centre, which PaintMarker takes
    // back from the rectangle: x = 100 gives 93 to 107.
    return QRect(x - kArm, y - kArm, 2 * kArm + 1, 2 * kArm + 1);
}

void CHeadOverlay::PaintMarker(QPainter& painter, const ViewState& view) const {
    const QRect r = MarkerRect(view);
    if (r.isEmpty()) {
        return;
    }
    const QPoint c = r.center();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgb(kMarkerPixel), 1));
    painter.drawLine(c.x() - kArm, c.y(), c.x() + kArm, c.y());
    painter.drawLine(c.x(), c.y() - kArm, c.x(), c.y() + kArm);
}

QRect CHeadOverlay::DrawWorked(QImage& buffer, const ViewState& view, const QRect& clip,
                               double from, double to) const {
    const QRect area = clip & buffer.rect();
    if (!track_ || area.isEmpty() || buffer.format() != QImage::Format_RGB32) {
        return {};
    }
    Canvas cv = CanvasOf(buffer, area);
    // The bounds start inside out, so the first stroke sets them, and left stays above right when
    // there is none.
    int left = kPixelLimit;
    int top = kPixelLimit;
    int right = -kPixelLimit;
    int bottom = -kPixelLimit;
    track_->ForEachStroke(from, to, [&](PagePoint a, PagePoint b) {
        const ScreenPoint sa = PixelOfPage(view, a);
        const ScreenPoint sb = PixelOfPage(view, b);
        DrawLine(cv, sa, sb, kWorkedPixel);
        left = std::min({left, sa.x, sb.x});
        top = std::min({top, sa.y, sb.y});
        right = std::max({right, sa.x, sb.x});
        bottom = std::max({bottom, sa.y, sb.y});
    });
    if (left > right) {
        return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom)) & area;
}

void CHeadOverlay::DrawAllWorked(QImage& buffer, const ViewState& view) {
    // Set first, since DrawDrawn goes up to drawn_.
    drawn_ = track_ ? track_->WorkedLength() : 0.0;
    DrawDrawn(buffer, view, buffer.rect());
}

void CHeadOverlay::DrawDrawn(QImage& buffer, const ViewState& view, const QRect& clip) const {
    if (drawn_ > 0) {
        DrawWorked(buffer, view, clip, 0, drawn_);
    }
}

QRect CHeadOverlay::DrawNewlyWorked(QImage& buffer, const ViewState& view) {
    if (!track_ || track_->WorkedLength() <= drawn_) {
        return {};
    }
    // This drawing's end is the next one's start: with 80 drawn and 120 worked, it covers 80 to
    // 120 and the next call begins at 120.
    const double from = drawn_;
    drawn_ = track_->WorkedLength();
    return DrawWorked(buffer, view, buffer.rect(), from, drawn_);
}

}  // namespace quorlax
