/*
 * Shows the job list as a table and turns clicks, keys and its context menu into page changes in
 * the graphic view and edits of the document. The edits pass through the list rules together with
 * whether a job thread exists, and those rules may refuse. The document calls back when its list
 * changes; the model is then reset, which drops the selection, so handlers read the selected row
 * first and select again afterwards. Without a graphic view the calls to it do nothing.
 */
#include "ui/views/my_list_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/job_list_rules.h"
#include "core/link/link_state.h"
#include "core/platform/message.h"
#include "ui/dialogs/dlg_get_input.h"
#include "ui/platform/qt_platform.h"
#include "ui/views/job_list_model.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {
namespace {

std::optional<double> AskCopiesWithDialog(QWidget* parent, double current) {
    CDlgGetInput dialog(parent);
    dialog.SetLabel(QString::fromUtf8(PickText("输入份数", "Input Copies")));
    dialog.SetValue(current);
    // Wide enough for its title beside the program's name in the title bar.
    dialog.setMinimumWidth(TitleBarWidth(dialog));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Value();
}

}  // namespace

CMyListView::CMyListView(CQuorlaxDoc& doc, QWidget* parent)
    : QTableView(parent),
      doc_(doc),
      model_(new JobListModel(doc, this)),
      contextMenu_(new QMenu(this)),
      askCopies_(AskCopiesWithDialog) {
    setObjectName(QStringLiteral("jobList"));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The names take what the other columns leave of a wide list.
    horizontalHeader()->setStretchLastSection(true);
    // Widths come after setModel(), since the header has no sections to size before it has a
    // model.
    for (int c = 0; c < kJobListColumns; ++c) {
        setColumnWidth(c, kJobListColumnWidths[c]);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(pal);

    contextMenu_->setObjectName(QStringLiteral("menu151"));
    const std::pair<int, QString> items[] = {{kCmdListCopies, tr("修改份数")},
                                             {kCmdListDelete, tr("删除")},
                                             {kCmdListClear, tr("清空")},
                                             {kCmdListMoveToFront, tr("移至最前")}};
    for (const auto& [id, text] : items) {
        QAction* action = contextMenu_->addAction(text);
        TagCommand(action, id);
    }
    // The lookup goes by the id each action was tagged with, so these connections must follow the
    // loop above.
    connect(CommandAction(kCmdListCopies), &QAction::triggered, this, &CMyListView::OnChangeCopies);
    connect(CommandAction(kCmdListDelete), &QAction::triggered, this, &CMyListView::OnDelete);
    connect(CommandAction(kCmdListClear), &QAction::triggered, this, &CMyListView::OnClear);
    connect(CommandAction(kCmdListMoveToFront), &QAction::triggered, this,
            &CMyListView::OnMoveToFront);
    // clicked also fires on the row already selected, so a click there brings its page back into
    // view.
    connect(this, &QTableView::clicked, this, [this] { ShowSelectedPage(); });
    doc_.AddListener(this);
}

CMyListView::~CMyListView() {
    // The document is used here for the last time and so must outlive this view; left registered,
    // it would call a destroyed listener.
    doc_.RemoveListener(this);
}

void CMyListView::JobListChanged(const JobListChange&) {
    RefreshList();
}

// No reset here, so the selection survives when only the worked page or its copy changes.
void CMyListView::WorkedPageChanged() {
    model_->MarksChanged();
}

QAction* CMyListView::CommandAction(int id) const {
    for (QAction* action : contextMenu_->actions()) {
        if (action->property("commandId").toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

void CMyListView::RefreshList() {
    model_->Rebuild();
}

int CMyListView::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // -1 stands for no selection; callers either check it or pass it on.
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A row outside the list clears the selection instead of leaving the old one standing.
void CMyListView::SelectRow(int row) {
    if (row >= 0 && row < model_->rowCount()) {
        selectRow(row);
    } else {
        clearSelection();
    }
}

void CMyListView::ShowPage(int index) {
    if (graphicView_ != nullptr) {
        graphicView_->ShowPage(index);
    }
}

void CMyListView::RedrawView() {
    if (graphicView_ != nullptr) {
        graphicView_->Redraw();
    }
}

void CMyListView::ShowSelectedPage() {
    // With nothing selected this passes -1, which the graphic view turns into page 0.
    ShowPage(SelectedRow());
}

void CMyListView::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The table moves its selection on the key press, so by the release SelectedRow() is
            // already the new row.
            ShowSelectedPage();
            setFocus();
            break;
        case Qt::Key_Delete:
            OnDelete();
            break;
        default:
            QTableView::keyReleaseEvent(event);
    }
}

void CMyListView::contextMenuEvent(QContextMenuEvent* event) {
    contextMenu_->exec(event->globalPos());
}

void CMyListView::OnDelete() {
    const ListDeleteResult r = DeleteListRow(doc_, SelectedRow(), JobThreadExists());
    if (!r.deleted) {
        return;
    }
    // The rebuild has dropped the selection, so the row named by the rules is selected and shown.
    // A negative value names none, and only the redraw below remains.
    if (r.select >= 0) {
        SelectRow(r.select);
        ShowPage(r.select);
        setFocus();
    }
    RedrawView();
}

void CMyListView::OnClear() {
    if (!ClearJobList(doc_, JobThreadExists())) {
        return;
    }
    // If no page is left, this call resets the view to page 0 and paints the bare background.
    ShowPage(0);
    RedrawView();
}

void CMyListView::OnMoveToFront() {
    MoveRowToFront(doc_, SelectedRow(), JobThreadExists());
}

void CMyListView::OnChangeCopies() {
    const int row = SelectedRow();
    // The row is used as an index into pages below, so both no selection and a row past the end
    // must stop here.
    if (row < 0 || static_cast<size_t>(row) >= doc_.pages.size()) {
        return;
    }
    // The dialog is modal, but the job-done handler may take pages off meanwhile: the copies go
    // to the page chosen, wherever it is then, and to none once it has left the list.
    const ListPageWatch chosen(doc_, row);
    const std::optional<double> entered = askCopies_(this, doc_.pages[row]->Copies);
    // After the dialog row may be out of date, so the position is asked of chosen and only now.
    if (!entered || !SetRowCopies(doc_, chosen.Row(), *entered)) {
        return;
    }
    setFocus();
    RedrawView();
}

}  // namespace quorlax
