#pragma once

#include <QWidget>

class QAction;

namespace quorlax {

class CQuorlaxDoc;

// The graphic view: draws one page of the job list and lets the operator edit it.
class CQuorlaxView : public QWidget {
    Q_OBJECT
  public:
    explicit CQuorlaxView(CQuorlaxDoc& doc, QWidget* parent = nullptr);
    ~CQuorlaxView() override;

    // Shows page index of the job list (a negative or too large index shows page 0), fits it
    // into the view and repaints.
    void ShowPage(int index);
    // Fits the display area into the view.
    void FitToView();
    // Repaints at once.
    void Redraw();
    int CurrentPage() const { return currentPage_; }

    // The view's commands by number (1106..1114, 1119, 1122, 1123); nullptr for any other.
    QAction* CommandAction(int id) const;

  signals:
    // A view command changed the pages of the job list (curves, tools, order, deletions).
    void PageEdited();

  private:
    CQuorlaxDoc& doc_;
    int currentPage_ = 0;
};

}  // namespace quorlax
