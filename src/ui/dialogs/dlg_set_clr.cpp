#include "dialogs/dlg_set_clr.h"

namespace quorlax {

CDlgSetClr::CDlgSetClr(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("显示设置"));
}

CDlgSetClr::~CDlgSetClr() = default;

}  // namespace quorlax
