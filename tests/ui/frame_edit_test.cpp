// Undo and redo in the main window, and the keys of its common commands.
#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

using PageShape = std::vector<std::pair<int32_t, PointList>>;

std::vector<std::pair<int32_t, PageShape>> ListShape(const CQuorlaxDoc& doc) {
    std::vector<std::pair<int32_t, PageShape>> out;
    for (const COnePage* page : doc.pages) {
        PageShape shape;
        for (const auto& c : page->Curves) {
            shape.emplace_back(c->ToolType, c->Points);
        }
        out.emplace_back(page->Copies, std::move(shape));
    }
    return out;
}

void AddEditablePage(CQuorlaxDoc& doc, int32_t y) {
    auto page = std::make_unique<COnePage>();
    page->Name = "edit.plt";
    page->PageNumber = 1;
    const std::pair<int32_t, std::vector<PlotPoint>> curves[] = {
        {ToolFullCut, {{1000, y + 1000}, {5000, y + 1000}, {5000, y + 4000}}},
        {ToolPen, {{1000, y + 3000}, {1003, y + 3001}, {5000, y + 3000}}},
        {ToolHalfCut, {{5000, y + 5000}, {5002, y + 5002}, {1000, y + 5000}}}};
    int selected = 1;
    for (const auto& [tool, points] : curves) {
        CCurve& c = page->AppendNewCurve();
        c.ToolType = tool;
        c.Points.assign(points.begin(), points.end());
        for (int32_t k = 1; k < 16; ++k) {
            c.AddPoint(c.Points.back().x + 3, c.Points.back().y + k % 2 * 2);  // to smooth
        }
        c.Selected = selected;
        selected = 1 - selected;
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

void Key(CMainFrame& frame, QKeyCombination keys) {
    QTest::keyClick(frame.GraphicView(), keys.key(), keys.keyboardModifiers());
}

}  // namespace

class FrameEditTest : public QObject {
    Q_OBJECT
  private slots:
    void editMenuHoldsUndoAndRedoWithTheirKeys() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        QMenu* edit = frame.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->title(), QStringLiteral("编辑(&E)"));
        // Undo and redo, then the cut order planner's two commands.
        QCOMPARE(edit->actions().size(), 5);
        QCOMPARE(edit->actions()[0], frame.CommandAction(kCmdUndo));
        QCOMPARE(edit->actions()[1], frame.CommandAction(kCmdRedo));
        QVERIFY(edit->actions()[2]->isSeparator());
        QCOMPARE(edit->actions()[3], frame.CommandAction(kCmdPlanCutOrder));
        QCOMPARE(edit->actions()[4], frame.CommandAction(kCmdPlanOnArrival));
        QCOMPARE(frame.CommandAction(kCmdUndo)->text(), QStringLiteral("撤销"));
        QCOMPARE(frame.CommandAction(kCmdRedo)->text(), QStringLiteral("重做"));
        QCOMPARE(frame.CommandAction(kCmdUndo)->shortcuts(),
                 QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
        QCOMPARE(frame.CommandAction(kCmdRedo)->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        // Nothing to take back yet.
        QVERIFY(!frame.CommandAction(kCmdUndo)->isEnabled());
        QVERIFY(!frame.CommandAction(kCmdRedo)->isEnabled());
    }

    // Every command of the view's menu and 1119, taken back with Ctrl+Z and given again with
    // Ctrl+Shift+Z and Ctrl+Y, leaves the page exactly as it was.
    void everyViewEditUndoesAndRedoesByKey() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        CQuorlaxDoc& doc = frame.Doc();
        for (int id : {1123, 1110, 1106, 1107, 1108, 1109, 1111, 1112, 1114, 1122, 1119}) {
            doc.DeleteAllPages();
            AddEditablePage(doc, 0);
            frame.GraphicView()->ShowPage(0);
            const auto before = ListShape(doc);
            frame.GraphicView()->CommandAction(id)->trigger();
            const auto after = ListShape(doc);
            QVERIFY2(after != before, qPrintable(QString::number(id)));
            for (QKeyCombination redo : {QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                         QKeyCombination(Qt::CTRL | Qt::Key_Y)}) {
                QVERIFY(frame.CommandAction(kCmdUndo)->isEnabled());
                Key(frame, Qt::CTRL | Qt::Key_Z);
                QVERIFY2(ListShape(doc) == before, qPrintable(QString::number(id)));
                QVERIFY(frame.CommandAction(kCmdRedo)->isEnabled());
                Key(frame, redo);
                QVERIFY2(ListShape(doc) == after, qPrintable(QString::number(id)));
            }
        }
    }

    // The job list's delete, move and copies come back, and the list's rows follow.
    void listChangesUndoThroughTheMenuAndTheListFollows() {
        uitest::CleanState clean;
        uitest::Messages messages(MsgResult::Ok);
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        for (int i = 0; i < 3; ++i) {
            AddEditablePage(doc, i * 10000);
        }
        CMyListView* list = frame.JobList();
        list->SetCopiesAsker([](QWidget*, double) { return std::optional<double>(4); });
        const auto start = ListShape(doc);

        list->SelectRow(2);
        frame.RunCommand(kCmdListCopies);
        list->SelectRow(2);
        frame.RunCommand(kCmdListMoveToFront);
        list->SelectRow(1);
        frame.RunCommand(kCmdListDelete);
        QCOMPARE(list->model()->rowCount(), 2);
        frame.RunCommand(kCmdListClear);
        QCOMPARE(list->model()->rowCount(), 0);

        for (int undo = 0; undo < 4; ++undo) {
            frame.RunCommand(kCmdUndo);
        }
        QVERIFY(ListShape(doc) == start);
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(!frame.CommandAction(kCmdUndo)->isEnabled());
        for (int redo = 0; redo < 4; ++redo) {
            frame.RunCommand(kCmdRedo);
        }
        QCOMPARE(list->model()->rowCount(), 0);
        frame.RunCommand(kCmdUndo);
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(doc.pages[0]->Copies, 4);
    }

    // Each key runs its command, whatever pane has the focus, and is shown in the command's
    // menu or tooltip.
    void eachShortcutTriggersItsCommand() {
        uitest::CleanState clean;
        uitest::Messages messages(MsgResult::Cancel);
        CMainFrame frame(CMainFrame::Options{false});
        frame.SetFileChooser([](int) { return QString(); });
        for (int i = 0; i < 3; ++i) {
            AddEditablePage(frame.Doc(), i * 10000);
        }
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        frame.GraphicView()->setFocus();

        const std::pair<int, QKeyCombination> keys[] = {
            {kCmdAddPlotFile, Qt::CTRL | Qt::Key_I},
            {kCmdStartWork, QKeyCombination(Qt::Key_F5)},
            {kCmdPauseWork, QKeyCombination(Qt::Key_F6)},
            {kCmdCancelWork, QKeyCombination(Qt::Key_F7)},
            {kCmdFitToView, Qt::CTRL | Qt::Key_0},
            {kCmdZoomToPage, Qt::CTRL | Qt::Key_9},
            {kCmdNextPage, QKeyCombination(Qt::Key_PageDown)},
            {kCmdPreviousPage, QKeyCombination(Qt::Key_PageUp)},
            {kCmdUndo, Qt::CTRL | Qt::Key_Z},
            {kCmdRedo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
            {kCmdRedo, Qt::CTRL | Qt::Key_Y}};
        // Something to undo, so that undo and redo are enabled in turn.
        frame.GraphicView()->CommandAction(kCmdReverse)->trigger();
        auto* panel = qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget());
        for (const auto& [id, combination] : keys) {
            QAction* action = frame.CommandAction(id);
            QVERIFY(action != nullptr);
            if (id == kCmdRedo && !action->isEnabled()) {
                frame.RunCommand(kCmdUndo);
            }
            // Start, pause and cancel are enabled with the panel's buttons: a machine ready for
            // the start, working a job for the other two.
            if (id == kCmdStartWork || id == kCmdPauseWork || id == kCmdCancelWork) {
                MachineState = id == kCmdStartWork ? kStateReady : kStateWorking;
                SetJobThreadExists(id != kCmdStartWork);
                panel->RefreshCommands();
            }
            QSignalSpy triggered(action, &QAction::triggered);
            Key(frame, combination);
            QVERIFY2(triggered.count() == 1,
                     qPrintable(QKeySequence(combination).toString() + QStringLiteral(" -> ") +
                                QString::number(id)));
        }
        ResetLinkState();

        // Where the keys are shown.
        QVERIFY(frame.CommandAction(kCmdAddPlotFile)->toolTip().contains(QStringLiteral("Ctrl+I")));
        QVERIFY(frame.CommandAction(kCmdFitToView)->toolTip().contains(QStringLiteral("Ctrl+0")));
        QVERIFY(panel->Control(kCmdStartWork)->toolTip().contains(QStringLiteral("F5")));
        QVERIFY(panel->Control(kCmdPauseWork)->toolTip().contains(QStringLiteral("F6")));
        QVERIFY(panel->Control(kCmdCancelWork)->toolTip().contains(QStringLiteral("F7")));
        QVERIFY(frame.JobList()
                    ->CommandAction(kCmdListDelete)
                    ->text()
                    .endsWith(QStringLiteral("\tDel")));
        QMenu* view = frame.menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
        QVERIFY(view != nullptr);
        QVERIFY(view->actions().contains(frame.CommandAction(kCmdNextPage)));
        QVERIFY(view->actions().contains(frame.CommandAction(kCmdPreviousPage)));
        QVERIFY(view->actions().contains(frame.CommandAction(kCmdFitToView)));
        QVERIFY(view->actions().contains(frame.CommandAction(kCmdZoomToPage)));

        // The keys the window had before keep their commands.
        const std::pair<int, QKeySequence> kept[] = {
            {kCmdOpenArchive, QKeySequence(Qt::CTRL | Qt::Key_O)},
            {kCmdReverse, QKeySequence(Qt::Key_F)},
            {kCmdOptimiseDirection, QKeySequence(Qt::Key_O)},
            {kCmdToFullCut, QKeySequence(Qt::CTRL | Qt::Key_F)},
            {kCmdToHalfCut, QKeySequence(Qt::CTRL | Qt::Key_H)}};
        QSet<QString> seen;
        for (QAction* a : frame.findChildren<QAction*>()) {
            for (const QKeySequence& k : a->shortcuts()) {
                QVERIFY2(!seen.contains(k.toString()), qPrintable(k.toString()));
                seen.insert(k.toString());
                for (const auto& [id, old] : kept) {
                    QVERIFY(k != old || a->property("commandId").toInt() == id);
                }
            }
        }
        QVERIFY(!seen.contains(QKeySequence(Qt::Key_Delete).toString()));
    }

    void pageKeysWalkTheListAndStopAtItsEnds() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        for (int i = 0; i < 3; ++i) {
            AddEditablePage(frame.Doc(), i * 10000);
        }
        const std::pair<int, int> steps[] = {{kCmdNextPage, 1},     {kCmdNextPage, 2},
                                             {kCmdNextPage, 2},     {kCmdPreviousPage, 1},
                                             {kCmdPreviousPage, 0}, {kCmdPreviousPage, 0}};
        for (const auto& [id, shown] : steps) {
            frame.RunCommand(id);
            QCOMPARE(frame.GraphicView()->CurrentPage(), shown);
            QCOMPARE(frame.JobList()->SelectedRow(), shown);
        }
    }

    // A page the job takes off the list leaves no step behind that could bring it back.
    void aPageTakenByTheJobLeavesTheHistory() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddEditablePage(doc, 0);
        frame.GraphicView()->ShowPage(0);
        frame.GraphicView()->CommandAction(kCmdReverse)->trigger();
        QVERIFY(frame.CommandAction(kCmdUndo)->isEnabled());
        doc.DeletePage(0);  // as the job runner does when the page is done
        QVERIFY(!frame.CommandAction(kCmdUndo)->isEnabled());
        frame.RunCommand(kCmdUndo);
        QVERIFY(doc.pages.empty());
    }
};

QTEST_MAIN(FrameEditTest)
#include "frame_edit_test.moc"
