#pragma once

#include <QWidget>
#include <initializer_list>

namespace quorlax {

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

}  // namespace quorlax
