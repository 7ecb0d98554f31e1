#pragma once

#include <QtGlobal>

class QLineEdit;

namespace quorlax {

// The dialogs' side of field validation: on failure shows the standard message (in the language
// of the interface), puts the focus on the field and returns false. *value is set only on
// success.
bool CheckIntegerField(QLineEdit* edit, bool isUnsigned, qint64 min, qint64 max, qint64* value);
bool CheckNumberField(QLineEdit* edit, double* value);

}  // namespace quorlax
