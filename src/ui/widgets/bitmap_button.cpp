/*
 * Paints an icon button from its hover and down state and pairs each reported press with one
 * release. The flag held_ carries the pairing: a left press sets it and sends 1, and ReportRelease
 * clears it and sends 0. Mouse release, disabling and hiding all go through ReportRelease, so
 * whichever comes first ends the press and the others send nothing.
 */
#include "ui/widgets/bitmap_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/control_id.h"

namespace quorlax {
namespace {

constexpr int kPadding = 4;

}  // namespace

CBitmapButton::CBitmapButton(int id, const QIcon& icon, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), id_(id), caption_(caption) {
    setIcon(icon);
    setIconSize(QSize(kIconSize, kIconSize));
    setText(caption);
    TagControl(this, id, QStringLiteral("button"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

// Without a caption the size is 48 + 2 * 4 = 56 each way; a caption adds one text line and may
// widen the button.
QSize CBitmapButton::sizeHint() const {
    int w = kIconSize + 2 * kPadding;
    int h = kIconSize + 2 * kPadding;
    if (!caption_.isEmpty()) {
        const QFontMetrics fm(font());
        w = std::max(w, fm.horizontalAdvance(caption_) + 2 * kPadding);
        h += fm.height();
    }
    return {w, h};
}

void CBitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels, so antialiasing does not
    // blur its straight edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool sunk = isDown();
    if (isEnabled() && (sunk || hovered_)) {
        const QColor fill =
            sunk ? palette().color(QPalette::Mid) : palette().color(QPalette::Light);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(fill);
        p.drawRoundedRect(frame, 4, 4);
    }
    const QIcon::Mode mode =
        !isEnabled() ? QIcon::Disabled : (hovered_ ? QIcon::Active : QIcon::Normal);
    const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    const int shift = sunk ? 1 : 0;
    const int x = (width() - kIconSize) / 2 + shift;
    const int y = kPadding + shift;
    p.drawPixmap(QRect(x, y, kIconSize, kIconSize), pixmap);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
        // The caption starts right under the icon and moves with it by the same shift when the
        // button is down.
        const QRect textRect(shift, y + kIconSize, width(), height() - y - kIconSize);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, caption_);
    }
}

void CBitmapButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !held_) {
        // Set before the signal, so that a slot that disables or hides the button still gets the
        // release reported.
        held_ = true;
        emit PressReport(id_, 1);
    }
    QAbstractButton::mousePressEvent(event);
}

void CBitmapButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        ReportRelease();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CBitmapButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        ReportRelease();
        // Otherwise the button could be drawn lit when it is enabled again, with the mouse long
        // gone.
        hovered_ = false;
    }
    QAbstractButton::changeEvent(event);
}

void CBitmapButton::hideEvent(QHideEvent* event) {
    ReportRelease();
    QAbstractButton::hideEvent(event);
}

void CBitmapButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CBitmapButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CBitmapButton::ReportRelease() {
    if (held_) {
        // Cleared before the signal: a slot that hides or disables the button comes back here and
        // must not send a second 0.
        held_ = false;
        emit PressReport(id_, 0);
    }
}

}  // namespace quorlax
