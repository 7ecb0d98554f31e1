/*
 * Builds a dialog's closing buttons and wires them to it; the caller must put the returned layout
 * into the dialog, which then owns the buttons.
 */
#include "ui/dialogs/ok_cancel_row.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/widgets/control_id.h"

namespace quorlax {

OkCancelRow MakeOkCancelRow(QDialog* dialog) {
    OkCancelRow row{new QHBoxLayout,
                    new QPushButton(QCoreApplication::translate("OkCancelRow", "确定")),
                    new QPushButton(QCoreApplication::translate("OkCancelRow", "取消"))};
    TagControl(row.ok, OkCancelRow::kIdOk, QStringLiteral("button"));
    TagControl(row.cancel, OkCancelRow::kIdCancel, QStringLiteral("button"));
    row.ok->setDefault(true);
    // Without this, Enter with the focus on Cancel would press Cancel; now Enter there still
    // reaches OK.
    row.cancel->setAutoDefault(false);
    QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

}  // namespace quorlax
