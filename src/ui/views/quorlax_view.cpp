#include "views/quorlax_view.h"

#include "document/quorlax_doc.h"

namespace quorlax {

CQuorlaxView::CQuorlaxView(CQuorlaxDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("graphicView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

CQuorlaxView::~CQuorlaxView() = default;

void CQuorlaxView::ShowPage(int index) {
    const int count = static_cast<int>(doc_.pages.size());
    currentPage_ = (index < 0 || index >= count) ? 0 : index;
    FitToView();
    Redraw();
}

void CQuorlaxView::FitToView() {}

void CQuorlaxView::Redraw() {
    update();
}

QAction* CQuorlaxView::CommandAction(int id) const {
    (void)id;
    return nullptr;
}

}  // namespace quorlax
