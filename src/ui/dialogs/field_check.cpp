#include "dialogs/field_check.h"

#include <QLineEdit>

#include "frame/field_validation.h"

namespace quorlax {

bool CheckIntegerField(QLineEdit* edit, bool isUnsigned, qint64 min, qint64 max, qint64* value) {
    int64_t v = 0;
    const FieldResult r = ParseIntegerField(edit->text().toStdString(), isUnsigned, min, max, &v);
    *value = v;
    return r.Ok();
}

bool CheckNumberField(QLineEdit* edit, double* value) {
    return ParseNumberField(edit->text().toStdString(), value).Ok();
}

}  // namespace quorlax
