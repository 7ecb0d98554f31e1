/*
 * Edits the colour table as text: the constructor loads it into the controls, and accept() parses
 * the controls into a fresh table and saves that. The lines are checked first, then the other pen,
 * and the file is written only after both pass. A failure at any step leaves the dialog open with
 * the operator's text in place.
 */
#include "ui/dialogs/dlg_colour_pens.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "core/import/colour_pens.h"
#include "core/platform/message.h"
#include "ui/dialogs/field_check.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/dialogs/tab_order.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

CDlgColourPens::CDlgColourPens(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("SVG颜色与笔号"));
    const ColourPenTable table = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    lines_ = new QPlainTextEdit(QString::fromStdString(ColourPenLines(table)));
    TagControl(lines_, kIdLines, QStringLiteral("edit"));
    lines_->setMinimumSize(260, 160);
    otherPen_ = new QLineEdit(QString::number(table.otherPen));
    TagControl(otherPen_, kIdOtherPen, QStringLiteral("edit"));
    otherPen_->setFixedWidth(90);

    auto* form = new QFormLayout;
    form->addRow(tr("其它颜色的笔号(0~255)"), otherPen_);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("每行一个颜色：RRGGBB=笔号（如 FF0000=4）")));
    layout->addWidget(lines_);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
    SetTabOrder({lines_, otherPen_, buttons.ok, buttons.cancel});
}

void CDlgColourPens::accept() {
    ColourPenTable table;
    // 0 means that the whole text was read; otherwise the result is the line number named in the
    // message, so 3 points at the third line.
    const int bad = ParseColourPenLines(lines_->toPlainText().toStdString(), table);
    if (bad != 0) {
        ShowMessage(
            tr("第 %1 行无法识别，请写成 RRGGBB=笔号（笔号 0~255）。").arg(bad).toStdString(),
            "Quorlax", MsgIcon::Warning, MsgButtons::Ok);
        lines_->setFocus(Qt::OtherFocusReason);
        return;
    }
    qint64 other = 0;
    // The range check comes before the cast to int32_t, so the narrowing loses nothing.
    if (!CheckIntegerField(otherPen_, true, kMinColourPen, kMaxColourPen, &other)) {
        return;
    }
    table.otherPen = static_cast<int32_t>(other);
    if (!SaveColourPens(ColourPenPath(), table)) {
        ShowMessage(tr("无法保存颜色笔号表。").toStdString(), "Quorlax", MsgIcon::Error,
                    MsgButtons::Ok);
        return;
    }
    QDialog::accept();
}

}  // namespace quorlax
