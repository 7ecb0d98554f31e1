#include "dialogs/dlg_mac_para.h"

namespace quorlax {

CDlgMacPara::CDlgMacPara(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("机器参数"));
}

CDlgMacPara::~CDlgMacPara() = default;

}  // namespace quorlax
