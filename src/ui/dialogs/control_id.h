#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>
#include <initializer_list>

namespace quorlax {

// Every control of a dialog carries its resource number in this property, so that code and
// tests find it by number.
inline constexpr char kControlIdProperty[] = "controlId";

inline void SetControlId(QWidget* control, int id) {
    control->setProperty(kControlIdProperty, id);
}

// Tab moves through the controls in the order given (the order they are read on screen).
inline void SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

// The child of dialog numbered id, or nullptr.
template <typename T = QWidget>
T* FindControl(const QWidget* dialog, int id) {
    const QList<T*> children = dialog->findChildren<T*>();
    for (T* child : children) {
        const QVariant v = child->property(kControlIdProperty);
        if (v.isValid() && v.toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace quorlax
