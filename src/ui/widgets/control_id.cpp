/*
 * Stamps widgets and actions with their number as a dynamic property and an object name, and finds
 * widgets again by the property alone.
 */
#include "ui/widgets/control_id.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

namespace quorlax {

void TagControl(QWidget* control, int id, const QString& kind) {
    control->setProperty(kCommandIdProperty, id);
    control->setObjectName(kind + QString::number(id));
}

QString CommandName(int id) {
    return QStringLiteral("cmd%1").arg(id);
}

void TagCommand(QAction* action, int id) {
    action->setProperty(kCommandIdProperty, id);
    action->setObjectName(CommandName(id));
}

QWidget* FindControl(const QWidget* parent, int id) {
    for (QWidget* w : parent->findChildren<QWidget*>()) {
        const QVariant v = w->property(kCommandIdProperty);
        // An unset property converts to 0, so without isValid a search for 0 would match untagged
        // widgets.
        if (v.isValid() && v.toInt() == id) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace quorlax
