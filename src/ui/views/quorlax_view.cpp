/*
 * Draws the current page into an off-screen image in device pixels and copies that image to the
 * widget, with the selection band, sheet note, legend, landing preview and head marker painted
 * over it. view_ maps plot units to widget pixels, BufferView() scales it for the image, and
 * state_ records the mapping the image was drawn with. RenderAll draws the image anew, while
 * RenderPanned shifts it and fills the gaps. bufferCurrent_ tells the next paint that copying is
 * enough; without it paintEvent renders everything again.
 */
#include "ui/views/quorlax_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/view_commands.h"
#include "core/layout/layout_sheet_note.h"
#include "core/view/page_zoom.h"
#include "core/view/view_geometry.h"
#include "core/view/view_selection.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

namespace {

// The translation context of the view's texts, spelt out so that lupdate finds it.
constexpr const char* kTrContext = "quorlax::CQuorlaxView";
// The two factors are reciprocal, 1.25 * 0.8 = 1, so one step in and one step out give the old
// scale back.
constexpr double kZoomIn = 1.25;
constexpr double kZoomOut = 0.8;
// The legend's distance from the view's top-right corner and its inner margin, in pixels.
constexpr int kLegendInset = 8;
constexpr int kLegendPad = 6;
constexpr int kLegendSample = 22;

// The legend's rows: pen, half cut and full cut.
constexpr const char* kLegendTexts[] = {QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "绘图"),
                                        QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "半刀"),
                                        QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "全刀")};

}  // namespace

CQuorlaxView::CQuorlaxView(CQuorlaxDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("graphicView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The paint covers its whole area from the buffer, so Qt need not erase the background first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Move events then arrive only while a button is held, which is when a band or a pan can be
    // under way.
    setMouseTracking(false);
    CreateActions();
}

CQuorlaxView::~CQuorlaxView() = default;

void CQuorlaxView::CreateActions() {
    struct Item {
        int id;
        const char* text;
    };
    // Menu 152 in its order; the texts after the tab name the keys of the main window.
    const Item items[] = {
        {kCmdOptimiseDirection, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "优化方向\t(&O)")},
        {kCmdReverse, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "反向\t(&F)")},
        {kCmdToPen, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "转换成绘图")},
        {kCmdToFullCut, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "转换成全刀\t(Ctrl+F)")},
        {kCmdToHalfCut, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "转换成半刀\t(Ctrl+H)")},
        {kCmdDeleteSelected, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "删除\t(DEL)")},
        {kCmdDeletePenCurves, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "删除所有喷墨数据")},
        {kCmdDeleteCutCurves, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "删除所有切割数据")},
        {kCmdAllToPen, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "所有数据转换成绘图")},
        {kCmdSmoothCurves, QT_TRANSLATE_NOOP("quorlax::CQuorlaxView", "使用平滑算法平滑曲线")},
    };
    menu_ = new QMenu(QCoreApplication::translate("quorlax::CQuorlaxView", "视图右键菜单"), this);
    menu_->setObjectName(QStringLiteral("menu%1").arg(kMenuView));
    auto makeAction = [this](int id, const QString& text) {
        auto* action = new QAction(text, this);
        TagCommand(action, id);
        // id is captured by value because the connection outlives this function.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        actions_[id] = action;
        return action;
    };
    for (const Item& item : items) {
        menu_->addAction(makeAction(item.id, QCoreApplication::translate(kTrContext, item.text)));
    }
    // Reached only through the main window; it has no menu item.
    makeAction(kCmdSplitAtCorners, QString());
}

QAction* CQuorlaxView::CommandAction(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Corrects currentPage_ as it goes, so call it before relying on that index. If 5 pages shrink to
// 2, index 4 becomes 0, the first page and not the last; an empty list gives null.
const COnePage* CQuorlaxView::ResolvePage() {
    const int count = static_cast<int>(doc_.pages.size());
    if (currentPage_ >= count || currentPage_ < 0) {
        currentPage_ = 0;
    }
    return count == 0 ? nullptr : doc_.pages[static_cast<size_t>(currentPage_)];
}

void CQuorlaxView::ShowPage(int index) {
    currentPage_ = index < 0 ? 0 : index;
    if (doc_.pages.empty()) {
        // Nothing to show: the background only, so that no page removed from the list stays
        // on screen.
        currentPage_ = 0;
        Redraw();
        return;
    }
    if (currentPage_ >= static_cast<int>(doc_.pages.size())) {
        currentPage_ = 0;
    }
    // A small page is zoomed to its own box, any other is shown within the whole area. The
    // dereference relies on the check for an empty list above.
    pageZoom_ = IsSmallPage(SetDisp(), MeasurePage(*ResolvePage()));
    ApplyZoom();
    Redraw();
}

void CQuorlaxView::FitToView() {
    pageZoom_ = false;
    ApplyZoom();
}

void CQuorlaxView::ZoomToPage() {
    pageZoom_ = true;
    ApplyZoom();
}

// Recomputes view_ from the widget's present size and marks the buffer out of date. Nothing is
// drawn here: the caller redraws, or the next paint finds state_ invalid and renders.
void CQuorlaxView::ApplyZoom() {
    const COnePage* page = pageZoom_ ? ResolvePage() : nullptr;
    if (page != nullptr) {
        ZoomToBox(SetDisp(), view_, MeasurePage(*page), width(), height());
    } else {
        // The qualifier is needed, as the plain name would find the member function, which takes
        // no arguments.
        quorlax::FitToView(SetDisp(), view_, width(), height());
    }
    state_.valid = false;
}

double CQuorlaxView::BufferRatio() const {
    const double ratio = devicePixelRatioF();
    // Falling back to 1.0 keeps the divisions in ViewRectOf away from zero.
    return ratio > 0.0 ? ratio : 1.0;
}

QSize CQuorlaxView::BufferSize() const {
    // Rounded to whole pixels: a widget of 101 x 51 at ratio 1.5 gives 151.5 x 76.5 and so a
    // buffer of 152 x 77.
    return (QSizeF(size()) * BufferRatio()).toSize();
}

ViewState CQuorlaxView::BufferView() const {
    return ScaleForPixelRatio(view_, BufferRatio());
}

QRect CQuorlaxView::ViewRectOf(const QRect& r) const {
    // An empty rectangle is returned as it is, since rounding outwards could give it an area.
    if (r.isEmpty()) {
        return r;
    }
    const double ratio = BufferRatio();
    // Rounds outwards so that no touched pixel is missed. At ratio 1.5 the buffer columns 10 to 19
    // span 6.67 to 13.33 in the widget and become 8 columns starting at 6.
    return QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio)
        .toAlignedRect();
}

DrawOptions CQuorlaxView::Options() const {
    DrawOptions options;
    options.displaySequence = Settings().DisplaySequence.load() != 0;
    options.displayStartAndDir = Settings().DisplayStartAndDir.load() != 0;
    options.pixelRatio = BufferRatio();
    return options;
}

void CQuorlaxView::RenderAll() {
    if (buffer_.size() != BufferSize()) {
        buffer_ = QImage(BufferSize(), QImage::Format_RGB32);
    }
    // A widget without area, or a failed allocation, leaves a null image; state_ stays invalid so
    // that a later paint tries again.
    if (buffer_.isNull()) {
        state_.valid = false;
        return;
    }
    buffer_.setDevicePixelRatio(BufferRatio());
    // The glyphs are built for one pixel ratio, so a move to a screen with another ratio rebuilds
    // them before anything is drawn.
    if (glyphRatio_ != BufferRatio()) {
        glyphRatio_ = BufferRatio();
        renderer_.SetFonts(font(), QFont(QStringLiteral("Arial"), 16), glyphRatio_);
    }
    // Must precede the test of currentPage_ below, because it may correct that index.
    const COnePage* page = ResolvePage();
    const ViewState view = BufferView();
    // The curve boxes only pay off for the pan strips; they are measured at the first one.
    boxes_.clear();
    boxesCurrent_ = false;
    renderer_.Render(buffer_, buffer_.rect(), SetDisp(), view, page, Options());
    if (page != nullptr && currentPage_ == 0) {
        overlay_.DrawAllWorked(buffer_, view);
    }
    // Recorded in buffer pixels, the same units in which CanShift and RenderPanned compare it with
    // BufferView().
    state_ = BufferState{true, view.ViewScale, view.ViewOffsetX, view.ViewOffsetY, view.ViewHeight};
}

// Tells whether moving the old pixels gives the same picture as a new drawing. Only the offsets
// may differ from the last rendering; another scale, view height or buffer size calls for a full
// one.
bool CQuorlaxView::CanShift(const COnePage* page) const {
    const ViewState view = BufferView();
    if (!state_.valid || buffer_.size() != BufferSize() || state_.scale != view.ViewScale ||
        state_.viewHeight != view.ViewHeight) {
        return false;
    }
    // Near the clamped range a pixel no longer moves with the offsets; draw all anew there.
    constexpr int kSafe = kPixelLimit / 2;
    auto far = [](ScreenPoint p) { return std::abs(p.x) > kSafe || std::abs(p.y) > kSafe; };
    if (far(MapToPixel(view, 0, 0)) ||
        far(MapToPixel(view, DisplayUnitsX(SetDisp()), DisplayUnitsY(SetDisp())))) {
        return false;
    }
    if (page != nullptr && (far(MapToPixel(view, page->MinX, page->MinY)) ||
                            far(MapToPixel(view, page->MaxX, page->MaxY)))) {
        return false;
    }
    return true;
}

// Moves the pixels that stay visible and renders just the strips uncovered at the edges. It is
// meant for offset changes alone: after a change to the page itself the moved pixels would still
// show the old state, so that needs RenderAll.
void CQuorlaxView::RenderPanned() {
    const COnePage* page = ResolvePage();
    if (!CanShift(page)) {
        RenderAll();
        return;
    }
    const ViewState view = BufferView();
    if (!boxesCurrent_) {
        boxes_ = page != nullptr ? MeasureCurves(*page) : std::vector<CurveBox>();
        boxesCurrent_ = true;
    }
    const int w = buffer_.width();
    const int h = buffer_.height();
    // Lower offsets move the drawing right and down.
    const int64_t mx = static_cast<int64_t>(state_.offsetX) - view.ViewOffsetX;
    // Both differences are widened to 64 bits first, so that offsets far apart cannot overflow an
    // int.
    const int64_t my = static_cast<int64_t>(state_.offsetY) - view.ViewOffsetY;
    // A shift by the full width or height leaves no pixel to keep. Past this check the casts to
    // int fit and keptWidth is at least 1.
    if (std::llabs(mx) >= w || std::llabs(my) >= h) {
        RenderAll();
        return;
    }
    const int dx = static_cast<int>(mx);
    const int dy = static_cast<int>(my);
    const int keptWidth = w - std::abs(dx);
    // Copies the kept part of row y to row y + dy, at 4 bytes a pixel. In a buffer 800 wide, dx =
    // 30 moves 770 pixels from column 0 to column 30, and dx = -30 moves them from column 30 to
    // column 0. memmove is needed because with dy = 0 source and target overlap.
    auto moveRow = [&](int y) {
        const uchar* src = buffer_.constBits() + static_cast<qsizetype>(y) * buffer_.bytesPerLine();
        uchar* dst = buffer_.bits() + static_cast<qsizetype>(y + dy) * buffer_.bytesPerLine();
        std::memmove(dst + 4 * std::max(dx, 0), src + 4 * std::max(-dx, 0),
                     4 * static_cast<size_t>(keptWidth));
    };
    // Moving down, the rows go from the bottom up, so that each is read before it is overwritten.
    // With h = 600 and dy = 10 the first move is row 589 to row 599.
    if (dy > 0) {
        for (int y = h - 1 - dy; y >= 0; --y) {
            moveRow(y);
        }
    } else {
        // Moving up, or only sideways, the rows go from the top down: with dy = -10 row 10 goes to
        // row 0 first.
        for (int y = -dy; y < h; ++y) {
            moveRow(y);
        }
    }
    const DrawOptions options = Options();
    const bool worked = page != nullptr && currentPage_ == 0;
    auto strip = [&](const QRect& r) {
        renderer_.Render(buffer_, r, SetDisp(), view, page, options, &boxes_);
        // The renderer draws the page alone, so the marks of what has been worked are added again
        // inside the strip.
        if (worked) {
            overlay_.DrawDrawn(buffer_, view, r);
        }
    };
    // Moving right uncovers the left edge, moving left the right one: with w = 800 and dx = -30
    // the strip starts at column 770 and is 30 wide.
    if (dx > 0) {
        strip(QRect(0, 0, dx, h));
    } else if (dx < 0) {
        strip(QRect(w + dx, 0, -dx, h));
    }
    // The horizontal strip spans the full width, so after a diagonal pan the corner it shares with
    // the vertical one is drawn twice.
    if (dy > 0) {
        strip(QRect(0, 0, w, dy));
    } else if (dy < 0) {
        strip(QRect(0, h + dy, w, -dy));
    }
    // Scale and view height were found equal in CanShift, so only the offsets need to follow.
    state_.offsetX = view.ViewOffsetX;
    state_.offsetY = view.ViewOffsetY;
}

void CQuorlaxView::PaintNow() {
    // The flag has to be set before repaint(), which runs paintEvent at once. Callers must have
    // brought the buffer up to date.
    bufferCurrent_ = true;
    repaint();
}

void CQuorlaxView::Redraw() {
    RenderAll();
    PaintNow();
}

QRect CQuorlaxView::BandRect(int x, int y) const {
    // The press point may be any corner: a press at (50, 40) and the mouse at (20, 60) give a band
    // from (20, 40) to (50, 60).
    return QRect(QPoint(std::min(PressX, x), std::min(PressY, y)),
                 QPoint(std::max(PressX, x), std::max(PressY, y)));
}

void CQuorlaxView::paintEvent(QPaintEvent* event) {
    // A paint that was not announced through the flag, such as one Qt sends by itself, renders
    // anew and so also picks up changes to the document.
    if (!bufferCurrent_ || buffer_.size() != BufferSize() || !state_.valid) {
        RenderAll();
    }
    // The flag counts for one paint only; whoever wants another plain copy must set it again.
    bufferCurrent_ = false;
    QPainter painter(this);
    const QRect area = event->rect();
    const double ratio = buffer_.devicePixelRatio();
    // The target is in widget pixels and the source in buffer pixels: at ratio 1.5 an area
    // starting at x = 10 is read from x = 15.
    painter.drawImage(
        QRectF(area), buffer_,
        QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    if (Selecting && (LastX != PressX || LastY != PressY)) {
        // Inverting the pixels shows the band on any background and curve colour.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawLine(PressX, PressY, PressX, LastY);
        painter.drawLine(PressX, LastY, LastX, LastY);
        painter.drawLine(LastX, LastY, LastX, PressY);
        painter.drawLine(LastX, PressY, PressX, PressY);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    PaintSheetNote(painter);
    if (area.intersects(LegendRect())) {
        PaintLegend(painter);
    }
    PaintLanding(painter);
    // Last, over everything else.
    const QRect marker = MarkerRect();
    if (event->rect().intersects(marker)) {
        overlay_.PaintMarker(painter, view_);
        markerPainted_ = marker;
    } else if (event->rect().contains(markerPainted_)) {
        // This paint covered the old cross-hair entirely, so none of it remains. After a partial
        // paint its place stays noted, for ShowHead to clear.
        markerPainted_ = QRect();
    }
}

void CQuorlaxView::SetLanding(const COnePage* page, const Affine2& map) {
    // Kept as a plain pointer without ownership; null ends the preview.
    landingPage_ = page;
    landing_ = map;
    update();
}

void CQuorlaxView::PaintLanding(QPainter& painter) {
    // The pointer is compared with the page on show before it is followed, so a page that has left
    // the list is not read.
    if (landingPage_ == nullptr || ResolvePage() != landingPage_) {
        return;
    }
    painter.setPen(QPen(QColor::fromRgba(kLandingPixel), 1, Qt::DashLine));
    QPolygon line;
    for (const auto& curve : landingPage_->Curves) {
        line.clear();
        for (const PlotPoint& p : curve->Points) {
            double x = 0.0;
            double y = 0.0;
            landing_.Apply(p.x, p.y, x, y);
            // Within the 32-bit plot range, as every drawn point is.
            constexpr double kFar = 2147483647.0;
            // Clamping comes before llround, whose result is unspecified for values beyond its
            // integer range.
            const ScreenPoint s = MapToScreen(view_, std::llround(std::clamp(x, -kFar, kFar)),
                                              std::llround(std::clamp(y, -kFar, kFar)));
            line << QPoint(s.x, s.y);
        }
        painter.drawPolyline(line);
    }
}

QRect CQuorlaxView::MarkerRect() const {
    // With no page shown the head has nothing to be placed on; during a job it is placed on
    // the page being worked (the first) only, never over another page the operator looks at.
    if (doc_.pages.empty() || (overlay_.Track() != nullptr && currentPage_ != 0)) {
        return QRect();
    }
    return overlay_.MarkerRect(view_);
}

void CQuorlaxView::ShowHead(bool linkUp, int32_t x, int32_t y) {
    // Taken before SetHead moves the marker, and joined with the place last painted, which may
    // differ if the view was zoomed or panned since.
    const QRect before = MarkerRect().united(markerPainted_);
    overlay_.SetHead(linkUp, x, y);
    const QRect after = MarkerRect();
    const bool bufferUsable = state_.valid && buffer_.size() == BufferSize();
    QRect worked;
    if (bufferUsable && currentPage_ == 0 && ResolvePage() != nullptr) {
        // Adds just the newly worked parts straight to the buffer, and the area comes back in
        // buffer pixels, hence the conversion. With an unusable buffer this is skipped, as the
        // next RenderAll draws all worked parts.
        worked = ViewRectOf(overlay_.DrawNewlyWorked(buffer_, BufferView()));
    }
    if (before == after && worked.isEmpty()) {
        return;
    }
    // The buffer holds everything but the cross-hair: the paint only copies it.
    bufferCurrent_ = bufferUsable;
    // update() only schedules, and Qt normally joins the areas into one paint, so setting the flag
    // once is enough.
    for (const QRect& r : {before, after, worked}) {
        if (!r.isEmpty()) {
            update(r);
        }
    }
}

void CQuorlaxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // pageZoom_ is kept, so the page or the whole area, whichever was fitted before, is fitted to
    // the new size. state_ is now invalid, and the paint following the resize renders.
    ApplyZoom();
}

QRect CQuorlaxView::LegendRect() const {
    if (doc_.pages.empty()) {
        return {};
    }
    const QFontMetrics metrics(font());
    int textWidth = 0;
    for (const char* text : kLegendTexts) {
        textWidth = std::max(
            textWidth, metrics.horizontalAdvance(QCoreApplication::translate(kTrContext, text)));
    }
    // The fixed parts come to 40 pixels. With a widest text of 50 and a line height of 16 the box
    // is 90 x 60, its left edge at width() - 98.
    const int w = 2 * kLegendPad + kLegendSample + kLegendPad + textWidth;
    const int h = 2 * kLegendPad + 3 * metrics.height();
    return QRect(width() - kLegendInset - w, kLegendInset, w, h);
}

void CQuorlaxView::PaintSheetNote(QPainter& painter) const {
    if (currentPage_ < 0 || static_cast<size_t>(currentPage_) >= doc_.pages.size()) {
        return;
    }
    const std::optional<SheetNote> note =
        SheetNoteOf(*doc_.pages[static_cast<size_t>(currentPage_)]);
    if (!note) {
        return;
    }
    // Millimetres to plot units at 40 to the millimetre: 210 mm becomes 8400.
    const auto units = [](double mm) { return static_cast<int64_t>(std::llround(mm * 40.0)); };
    // A strip ends where its parts do.
    const int64_t length = units(note->lengthMm > 0.0 ? note->lengthMm : note->usedLengthMm);
    const int64_t width = units(note->widthMm);
    const int64_t used = units(note->usedLengthMm);
    // Mapped with view_ and not BufferView(), because the painter works in widget pixels. Plot y
    // grows upwards, so high.y is the top edge on screen.
    const ScreenPoint low = MapToPixel(view_, 0, 0);
    const ScreenPoint high = MapToPixel(view_, length, width);
    const ScreenPoint end = MapToPixel(view_, used, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(80, 160, 230), 1, Qt::DashLine));
    painter.drawRect(QRect(QPoint(low.x, high.y), QPoint(high.x, low.y)));
    painter.setPen(QPen(QColor(240, 150, 40), 1, Qt::DashDotLine));
    painter.drawLine(end.x, low.y, end.x, high.y);
    // A length of zero or less marks a strip, for which only the width is given. The density is a
    // fraction: 0.785 reads as 78.5 percent.
    const QString text =
        (note->lengthMm > 0.0
             ? tr("材料 %1 × %2 毫米").arg(note->lengthMm, 0, 'f', 1).arg(note->widthMm, 0, 'f', 1)
             : tr("长条, 宽 %1 毫米").arg(note->widthMm, 0, 'f', 1)) +
        QStringLiteral("   ") +
        tr("用长 %1 毫米   利用率 %2%")
            .arg(note->usedLengthMm, 0, 'f', 1)
            .arg(note->density * 100.0, 0, 'f', 1);
    const QFontMetrics metrics(font());
    // The box stands above the sheet's top edge: it starts 12 pixels plus the text height over it
    // and is 6 pixels taller than the text, which leaves a gap of 6.
    const QRect box(
        QPoint(low.x, high.y - metrics.height() - 2 * kLegendPad),
        QSize(metrics.horizontalAdvance(text) + 2 * kLegendPad, metrics.height() + kLegendPad));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 24, 210));
    painter.drawRect(box);
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void CQuorlaxView::PaintLegend(QPainter& painter) const {
    const QRect r = LegendRect();
    if (r.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(font());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(24, 24, 24, 210));
    // A 1-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to stay within the area that paintEvent tests.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // The order must match kLegendTexts, since one index picks both the colour and the text.
    const int32_t tools[] = {ToolPen, ToolHalfCut, ToolFullCut};
    int y = r.top() + kLegendPad;
    for (size_t i = 0; i < std::size(tools); ++i) {
        const int middle = y + metrics.height() / 2;
        // The curves' own colour, as the drawing takes it.
        painter.setPen(QPen(QColor::fromRgb(PixelOf(CurveColor(SetDisp(), tools[i]))), 2));
        const int left = r.left() + kLegendPad;
        painter.drawLine(left, middle, left + kLegendSample, middle);
        painter.setPen(QColor(230, 230, 230));
        // Text drawn at a point sits on its baseline, hence the ascent added to the row's top.
        painter.drawText(QPoint(left + kLegendSample + kLegendPad, y + metrics.ascent()),
                         QCoreApplication::translate(kTrContext, kLegendTexts[i]));
        y += metrics.height();
    }
    painter.restore();
}

void CQuorlaxView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The press point stays as the band's anchor while the last point follows the mouse. Both
        // start equal, so no band is painted until the mouse moves.
        PressX = LastX = p.x();
        PressY = LastY = p.y();
        Selecting = 1;
    } else if (event->button() == Qt::RightButton) {
        Panning = 1;
        LastX = RightPressX = p.x();
        LastY = RightPressY = p.y();
    }
}

void CQuorlaxView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (Selecting) {
        // Repaint the old and the new band from the buffer.
        const QRect dirty =
            BandRect(LastX, LastY).united(BandRect(p.x(), p.y())).adjusted(-1, -1, 2, 2);
        LastX = p.x();
        LastY = p.y();
        // Only the band has moved, so the buffer is still right and the paint may copy it.
        bufferCurrent_ = true;
        update(dirty);
    }
    if (Panning) {
        // Pans by the step since the last event, not since the press, so LastX and LastY must
        // still hold the previous position here.
        PanBy(view_, static_cast<int64_t>(p.x()) - LastX, static_cast<int64_t>(p.y()) - LastY);
        RenderPanned();
        PaintNow();
    }
    LastX = p.x();
    LastY = p.y();
}

void CQuorlaxView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int x = p.x();
    const int y = p.y();
    if (event->button() == Qt::LeftButton) {
        const int left = std::min(PressX, x);
        const int right = std::max(PressX, x);
        const int top = std::min(PressY, y);
        const int bottom = std::max(PressY, y);
        if (const COnePage* page = ResolvePage()) {
            // A plain click or drag starts a new selection; with Ctrl or Shift held the present
            // one is left for the new hits to act on.
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                ClearSelection(*page);
            }
            // Movement beyond the tolerance in either direction makes it a rectangle, anything
            // less a click at the release point. The last argument of RectSelect is true for a
            // drag from left to right.
            if (right - left > kClickTolerance || bottom - top > kClickTolerance) {
                RectSelect(view_, *page, left, top, right, bottom, PressX < x);
            } else {
                ClickSelect(view_, *page, x, y);
            }
        }
        // Cleared before the redraw, or its paint would draw the band once more.
        Selecting = 0;
        Redraw();
    } else if (event->button() == Qt::RightButton) {
        Panning = 0;
        // The right button both pans and opens the menu, so the menu appears only when the release
        // is close to the press. That point has its own fields because LastX and LastY move along
        // with the pan.
        if (std::abs(x - RightPressX) < kMenuTolerance &&
            std::abs(y - RightPressY) < kMenuTolerance) {
            menu_->popup(event->globalPosition().toPoint());
        }
    }
}

void CQuorlaxView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Horizontal wheels and the empty begin/end events of touchpads are no wheel step.
    if (delta.y() == 0) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Each event is one step whatever its size: deltas of 120 and 240 both scale by 1.25, about
    // the point under the mouse.
    ZoomAt(p.x(), p.y(), delta.y() > 0 ? kZoomIn : kZoomOut);
}

void CQuorlaxView::ZoomAt(int x, int y, double factor) {
    quorlax::ZoomAt(view_, x, y, factor);
    // A new scale makes the old pixels useless for shifting, so the page is drawn in full.
    Redraw();
}

void CQuorlaxView::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases marked as auto-repeat; skipping those makes one long
    // press delete once.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        RunCommand(kCmdDeleteSelected);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CQuorlaxView::RunCommand(int id) {
    // ResolvePage() comes first because it brings currentPage_ into range before it is used as the
    // index. A command that reports false leaves the picture as it is.
    if (ResolvePage() != nullptr && RunViewCommand(doc_, id, static_cast<size_t>(currentPage_))) {
        Redraw();
    }
}

}  // namespace quorlax
