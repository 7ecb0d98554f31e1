#include "dialogs/my_dlg_bar.h"

namespace quorlax {

CMyDlgBar::CMyDlgBar(CJobRunner& runner, QWidget* parent) : QWidget(parent), runner_(runner) {
    setObjectName(QStringLiteral("controlPanel"));
    setMinimumSize(220, 1);
}

CMyDlgBar::~CMyDlgBar() = default;

}  // namespace quorlax
