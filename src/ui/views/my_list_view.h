#pragma once

#include <QTableView>

#include <functional>
#include <optional>

#include "core/document/quorlax_doc.h"

class QAction;
class QMenu;

namespace quorlax {

class CQuorlaxView;
class JobListModel;

// The job list: one row per page of the document, in working order, rebuilt whenever the
// document changes. Picks the page the graphic view shows and edits the list (delete, clear,
// move to front, copies), refusing what would disturb a running job.
class CMyListView : public QTableView, private JobListListener {
    Q_OBJECT
  public:
    explicit CMyListView(CQuorlaxDoc& doc, QWidget* parent = nullptr);
    ~CMyListView() override;

    // The graphic view that shows the picked page (set by the main window).
    void SetGraphicView(CQuorlaxView* view) { graphicView_ = view; }
    // Rebuilds every row from the document; the selection is not kept.
    void RefreshList();

    // The context menu's commands (1102..1105) by number; nullptr for any other.
    QAction* CommandAction(int id) const;
    QMenu* ContextMenu() const { return contextMenu_; }
    JobListModel* Model() const { return model_; }

    // Asks for a page's copies; nullopt when the operator cancelled. The input dialog by default.
    using CopiesAsker = std::function<std::optional<double>(QWidget* parent, double current)>;
    void SetCopiesAsker(CopiesAsker asker) { askCopies_ = std::move(asker); }

    int SelectedRow() const;
    void SelectRow(int row);

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void JobListChanged(const JobListChange& change) override;
    void WorkedPageChanged() override;
    void OnDelete();
    void OnClear();
    void OnMoveToFront();
    void OnChangeCopies();
    void ShowSelectedPage();
    void ShowPage(int index);
    void RedrawView();

    CQuorlaxDoc& doc_;
    JobListModel* model_;
    CQuorlaxView* graphicView_ = nullptr;
    QMenu* contextMenu_;
    CopiesAsker askCopies_;
};

}  // namespace quorlax
