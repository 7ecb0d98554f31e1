#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace quorlax {

// The "确定" / "取消" row at the foot of a settings dialog, aligned right. OK (control 1) is the
// default button and runs the dialog's accept(); Cancel (control 2) runs reject().
struct OkCancelRow {
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    QHBoxLayout* layout;
    QPushButton* ok;
    QPushButton* cancel;
};

OkCancelRow MakeOkCancelRow(QDialog* dialog);

}  // namespace quorlax
