#include "dialogs/dlg_set_dir.h"

namespace quorlax {

CDlgSetDir::CDlgSetDir(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("软件设置"));
}

CDlgSetDir::~CDlgSetDir() = default;

}  // namespace quorlax
