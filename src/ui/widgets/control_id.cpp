/*
 * Stores a number on a widget as a dynamic property and searches descendants for it.
 */
#include "ui/widgets/control_id.h"

#include <QVariant>
#include <QWidget>

namespace quorlax {

void TagControl(QWidget* control, int id, const QString& kind) {
    control->setProperty(kCommandIdProperty, id);
    control->setObjectName(kind + QString::number(id));
}

QWidget* FindControl(const QWidget* parent, int id) {
    for (QWidget* w : parent->findChildren<QWidget*>()) {
        const QVariant v = w->property(kCommandIdProperty);
        // An untagged widget gives an invalid value whose toInt() is 0, so without isValid() it
        // would match id 0.
        if (v.isValid() && v.toInt() == id) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace quorlax
