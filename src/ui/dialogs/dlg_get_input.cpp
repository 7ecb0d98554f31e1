/*
 * Asks for a single number with one field and an OK button. SetValue fills both the field and
 * value_, while accept changes value_ only after CheckNumberField has passed the text. Value
 * therefore still gives the number last set when the dialog is cancelled.
 */
#include "ui/dialogs/dlg_get_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/field_check.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

CDlgGetInput::CDlgGetInput(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("输入"));
    TagControl(this, kTemplateId, QStringLiteral("dialog"));
    label_ = new QLabel(tr("字符串"));
    TagControl(label_, kIdLabel, QStringLiteral("label"));
    edit_ = new QLineEdit;
    TagControl(edit_, kIdValue, QStringLiteral("edit"));
    edit_->setMinimumWidth(160);
    label_->setBuddy(edit_);
    auto* ok = new QPushButton(tr("确定"));
    TagControl(ok, OkCancelRow::kIdOk, QStringLiteral("button"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDlgGetInput::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(edit_, 1);
    row->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so that it grows with a longer label and cannot be resized
    // by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label_);
    layout->addLayout(row);
    SetValue(0.0);
}

CDlgGetInput::~CDlgGetInput() = default;

void CDlgGetInput::SetLabel(const QString& text) {
    label_->setText(text);
}

void CDlgGetInput::SetValue(double value) {
    value_ = value;
    // 15 digits hide binary rounding: 0.1 + 0.2 appears as 0.3, where 17 digits would show the
    // error.
    edit_->setText(QString::number(value, 'g', 15));
    edit_->selectAll();
}

void CDlgGetInput::accept() {
    double value = 0.0;
    if (!CheckNumberField(edit_, &value)) {
        return;
    }
    value_ = value;
    QDialog::accept();
}

}  // namespace quorlax
