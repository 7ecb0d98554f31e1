/*
 * Draws a label as a link and handles the click itself; the "#" in the markup is never followed,
 * target_ is.
 */
#include "ui/widgets/hyperlink.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace quorlax {

CHyperLink::CHyperLink(const QString& text, const QUrl& target, QWidget* parent)
    : QLabel(parent), target_(target) {
    setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
}

void CHyperLink::SetTarget(const QUrl& target) {
    target_ = target;
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label drops the click. Activated is sent even when the target is
    // invalid and nothing is opened.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Activated(target_);
        if (target_.isValid()) {
            QDesktopServices::openUrl(target_);
        }
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace quorlax
