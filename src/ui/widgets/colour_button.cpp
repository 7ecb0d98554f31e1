/*
 * Shows a colour as a swatch on a push button and converts between QColor and the stored number,
 * which has red in its low byte. A click runs ChooseColour, which passes the choice through
 * SetColour, so the operator's changes and the program's are repainted and signalled the same way.
 */
#include "ui/widgets/colour_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quorlax {

CColourButton::CColourButton(QWidget* parent) : QPushButton(parent) {
    setMinimumSize(48, 22);
    connect(this, &QPushButton::clicked, this, &CColourButton::ChooseColour);
}

// For example 0x00FF8000 gives red 0, green 128 and blue 255.
QColor CColourButton::ToQColor(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

uint32_t CColourButton::FromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<uint32_t>(rgb.red()) | (static_cast<uint32_t>(rgb.green()) << 8) |
           (static_cast<uint32_t>(rgb.blue()) << 16);
}

void CColourButton::SetColour(uint32_t bgr) {
    // The top byte carries nothing; dropping it keeps stored values comparable.
    bgr &= 0x00FFFFFF;
    // An unchanged colour sends no signal, so a slot that sets the same value again does not loop.
    if (bgr == colour_) {
        return;
    }
    colour_ = bgr;
    update();
    emit ColourChanged(colour_);
}

void CColourButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // The swatch fills the button inside its bevel, with a thin dark edge so white shows too.
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    painter.fillRect(swatch, ToQColor(colour_));
    painter.setPen(isEnabled() ? QColor(64, 64, 64) : QColor(160, 160, 160));
    // A one-pixel pen draws the right and bottom lines just outside the rectangle, hence the
    // shrink by one.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CColourButton::ChooseColour() {
    const QColor chosen = QColorDialog::getColor(ToQColor(colour_), this);
    // Cancelling the dialog returns an invalid colour, which leaves the held one as it is.
    if (chosen.isValid()) {
        SetColour(FromQColor(chosen));
    }
}

}  // namespace quorlax
