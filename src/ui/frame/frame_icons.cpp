/*
 * Turns SVG resources into icons by drawing the image anew at each size asked for, instead of
 * scaling one pixmap. A resource that is absent or broken gives an empty icon, not an error.
 */
#include "ui/frame/frame_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quorlax {
namespace {

QPixmap Render(QSvgRenderer& renderer, QSize size) {
    QPixmap pixmap(size);
    // A new pixmap has undefined content; without the fill it would show around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon RenderIcon(const QString& path, const QList<QSize>& sizes) {
    QSvgRenderer renderer(path);
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const QSize& size : sizes) {
        icon.addPixmap(Render(renderer, size));
    }
    return icon;
}

}  // namespace

QIcon FrameIcon(const QString& name) {
    const QSize base(kToolbarIconWidth, kToolbarIconHeight);
    return RenderIcon(QStringLiteral(":/icons/%1.svg").arg(name), {base, base * 2, QSize(19, 21)});
}

QIcon ApplicationIcon() {
    return RenderIcon(
        QStringLiteral(":/icons/quorlax.svg"),
        {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)});
}

}  // namespace quorlax
