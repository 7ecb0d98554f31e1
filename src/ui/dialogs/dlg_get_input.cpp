#include "dialogs/dlg_get_input.h"

namespace quorlax {

CDlgGetInput::CDlgGetInput(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("输入"));
}

CDlgGetInput::~CDlgGetInput() = default;

void CDlgGetInput::SetLabel(const QString& text) {
    label_ = text;
}

void CDlgGetInput::SetValue(double value) {
    value_ = value;
}

}  // namespace quorlax
