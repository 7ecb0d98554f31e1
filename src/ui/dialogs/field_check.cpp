/*
 * Connects the parsers of the core to the edit fields of the dialogs. Each check parses the
 * field's text; a failure goes through Refuse(), whose constant false becomes the check's own
 * result, so an accept() can simply return and keep its dialog open.
 */
#include "ui/dialogs/field_check.h"

#include <QCoreApplication>
#include <QLineEdit>

#include "core/frame/field_validation.h"
#include "core/platform/message.h"

namespace quorlax {
namespace {

QString MessageFor(const FieldResult& r) {
    switch (r.error) {
        case FieldError::NotInteger:
            return QCoreApplication::translate("FieldCheck", "请输入一个整数。");
        case FieldError::NotUnsigned:
            return QCoreApplication::translate("FieldCheck", "请输入一个正整数。");
        case FieldError::NotNumber:
            return QCoreApplication::translate("FieldCheck", "请输入一个数字。");
        case FieldError::OutOfRange:
            return QCoreApplication::translate("FieldCheck", "请输入一个 %1 至 %2 之间的整数。")
                .arg(QString::number(r.min), QString::number(r.max));
        case FieldError::None:
            break;
    }
    // Reached for FieldError::None, which the checks below do not pass on, since they call
    // Refuse() only when Ok() is false.
    return {};
}

// Tells the operator, then hands the field back with its text selected for retyping.
bool Refuse(QLineEdit* edit, const FieldResult& r) {
    ShowMessage(MessageFor(r).toStdString(), "Quorlax", MsgIcon::Warning, MsgButtons::Ok);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

}  // namespace

bool CheckIntegerField(QLineEdit* edit, bool isUnsigned, qint64 min, qint64 max, qint64* value) {
    // The parser writes an int64_t, which on some platforms is a different type from qint64, so
    // the caller's pointer cannot be handed over directly.
    int64_t v = 0;
    const FieldResult r = ParseIntegerField(edit->text().toStdString(), isUnsigned, min, max, &v);
    if (!r.Ok()) {
        return Refuse(edit, r);
    }
    *value = v;
    return true;
}

bool CheckNumberField(QLineEdit* edit, double* value) {
    double v = 0.0;
    const FieldResult r = ParseNumberField(edit->text().toStdString(), &v);
    if (!r.Ok()) {
        return Refuse(edit, r);
    }
    *value = v;
    return true;
}

}  // namespace quorlax
