// The nest command on the real window: the pages become sheets in one undoable step, the
// progress bar's button stops the search, and a picture of a nested sheet.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/link_state.h"
#include "core/link/status_thread.h"
#include "sim_machine.h"
#include "ui/app/language.h"
#include "ui/dialogs/dlg_nest.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/nest_menu.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

using ListShape = std::vector<std::vector<std::pair<int32_t, PointList>>>;

ListShape Shape(const CQuorlaxDoc& doc) {
    ListShape shape;
    for (const COnePage* page : doc.pages) {
        shape.emplace_back();
        for (const auto& c : page->Curves) {
            shape.back().emplace_back(c->ToolType, c->Points);
        }
    }
    return shape;
}

// A page of one full-cut outline (an L of size mm with arms a third as wide) and a pen mark
// inside it, with copies.
void AddLPage(CQuorlaxDoc& doc, const std::string& name, int size, int copies) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    const int u = 40 * size;
    const int a = u / 3;
    CCurve& outline = page->AppendNewCurve();
    outline.ToolType = ToolFullCut;
    for (auto [x, y] : {std::pair{0, 0}, {u, 0}, {u, a}, {a, a}, {a, u}, {0, u}, {0, 0}}) {
        outline.AddPoint(x, y);
    }
    CCurve& mark = page->AppendNewCurve();
    mark.AddPoint(a / 4, a / 4);
    mark.AddPoint(a / 2, a / 2);
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

size_t CurveCount(const CQuorlaxDoc& doc) {
    size_t n = 0;
    for (const COnePage* page : doc.pages) {
        n += page->GetCount();
    }
    return n;
}

}  // namespace

class NestTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        SetNestAsker([this](QWidget*, NestChoice& choice) {
            choice = choice_;
            return answer_;
        });
        choice_ = NestChoice{};
        choice_.machineSheet = false;
        choice_.widthMm = 300;
        choice_.lengthMm = 0;
        choice_.gapMm = 2;
        choice_.turns = 1;
        choice_.seconds = 0.3;
        answer_ = true;
    }
    void cleanup() { SetNestAsker(nullptr); }

    void menuHoldsTheCommand() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        // Nesting heads the layout menu, a separator before the commands on one page.
        QMenu* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("layoutMenu"));
        QVERIFY(menu != nullptr);
        QVERIFY(menu->actions().size() >= 2);
        QCOMPARE(menu->actions()[0], frame.CommandAction(kCmdNest));
        QVERIFY(menu->actions()[1]->isSeparator());
    }

    // Every copy of every page goes onto the sheets, which replace the pages in one step that
    // undo takes back and redo gives again; a cancelled dialog changes nothing.
    void nestIsOneUndoableStep() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddLPage(doc, "a.plt", 90, 3);
        AddLPage(doc, "b.plt", 60, 2);
        const ListShape before = Shape(doc);

        answer_ = false;
        frame.RunCommand(kCmdNest);
        QVERIFY(!doc.History().CanUndo());
        QVERIFY(Shape(doc) == before);
        answer_ = true;

        frame.RunCommand(kCmdNest);
        QCOMPARE(doc.pages.size(), size_t{1});  // one strip
        QCOMPARE(CurveCount(doc), size_t{2 * (3 + 2)});
        QCOMPARE(doc.pages[0]->Copies, 1);
        QVERIFY(doc.pages[0]->MaxY <= 300 * 40);
        QCOMPARE(frame.GraphicView()->CurrentPage(), 0);
        const ListShape nested = Shape(doc);
        frame.RunCommand(kCmdUndo);
        QVERIFY(Shape(doc) == before);
        frame.RunCommand(kCmdRedo);
        QVERIFY(Shape(doc) == nested);
    }

    // The progress bar's button stops a long search; the best layout so far is taken, and a page
    // added meanwhile stays.
    void progressCanStopTheSearch() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddLPage(doc, "a.plt", 50, 6);
        choice_.seconds = 600;
        bool sawProgress = false;
        QTimer::singleShot(300, &frame, [&] {
            auto* progress = frame.findChild<QProgressDialog*>(QStringLiteral("nestProgress"));
            sawProgress = progress != nullptr && progress->isVisible();
            // A file read meanwhile: its page is no part of this layout and stays.
            AddLPage(doc, "late.plt", 30, 1);
            if (progress != nullptr) {
                progress->cancel();
            }
        });
        QElapsedTimer timer;
        timer.start();
        frame.RunCommand(kCmdNest);
        QVERIFY(sawProgress);
        QVERIFY(timer.elapsed() < 60000);
        QCOMPARE(doc.pages.size(), size_t{2});
        QCOMPARE(doc.pages[0]->Name, std::string("late.plt"));
        QCOMPARE(doc.pages[1]->GetCount(), size_t{12});
        QCOMPARE(frame.GraphicView()->CurrentPage(), 1);
    }

    // No job starts during the search (the automatic start waits): a page it took would be cut
    // and nested too. The start comes after, on a sheet, and every copy is in the list once.
    void noJobStartsDuringTheSearch() {
        uitest::SimMachine sim;
        uitest::CleanState clean;
        uitest::MessageLog messages;
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        Settings().AutoStartWork = 0;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddLPage(doc, "a.plt", 50, 2);
        AddLPage(doc, "b.plt", 40, 1);
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        QVERIFY(QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000));
        choice_.seconds = 1.5;
        bool startedDuring = false;
        QTimer::singleShot(100, &frame, [] { Settings().AutoStartWork = 1; });
        QTimer::singleShot(1000, &frame, [&] { startedDuring = frame.Runner().JobThreadExists(); });
        frame.RunCommand(kCmdNest);
        QVERIFY(!startedDuring);
        QTRY_VERIFY_WITH_TIMEOUT(frame.Runner().JobThreadExists(), 10000);
        QVERIFY(doc.WorkedIndex() >= 0);
        QCOMPARE(doc.pages.size(), size_t{1});
        QCOMPARE(CurveCount(doc), size_t{2 * 3});
        Settings().AutoStartWork = 0;
        frame.Shutdown();
    }

    void dialogTakesItsFields() {
        NestChoice choice;
        choice.machineSheet = false;
        choice.widthMm = 500;
        CDlgNest dialog(choice);
        dialog.accept();
        QCOMPARE(dialog.Choice().widthMm, 500.0);
        QCOMPARE(dialog.Choice().machineSheet, false);
        QCOMPARE(NestTurns(1).size(), size_t{4});
        QCOMPARE(NestTurns(2).size(), size_t{24});
    }

    // Pictures of a nested sheet in both languages, with the notice of its density, and the
    // dialog.
    void nestedSheetPictures() {
        for (int language : {0, 1}) {
            uitest::CleanState clean;
            SetDisp().Language = language;
            CQuorlaxTranslator english;
            if (language == 1) {
                QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
            }
            const QString name = language == 1 ? QStringLiteral("_en") : QStringLiteral("_zh");
            const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
            QDir().mkpath(dir);
            {
                CDlgNest dialog(NestChoice{});
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                QVERIFY(dialog.grab().save(dir + QStringLiteral("/nest_dialog") + name +
                                           QStringLiteral(".png")));
            }
            CMainFrame frame(CMainFrame::Options{false});
            frame.resize(1280, 800);
            CQuorlaxDoc& doc = frame.Doc();
            AddLPage(doc, "a.plt", 120, 4);
            AddLPage(doc, "b.plt", 70, 6);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            choice_.widthMm = 600;
            choice_.seconds = 1;
            frame.RunCommand(kCmdNest);
            frame.RunCommand(kCmdZoomToPage);
            QTest::qWait(50);
            QVERIFY(frame.grab().save(dir + QStringLiteral("/nested_sheet") + name +
                                      QStringLiteral(".png")));
        }
        SetDisp().Language = 0;
    }

  private:
    NestChoice choice_;
    bool answer_ = true;
};

QTEST_MAIN(NestTest)
#include "nest_test.moc"
