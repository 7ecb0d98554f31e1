// The cut order planner in the window: the command plans the page shown in one undoable step
// and tells the estimate before and after, the arrival option plans an added file, and pictures
// of a sign set before and after planning, in Chinese and in English.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/link_state.h"
#include "core/link/status_thread.h"
#include "core/plan/cut_plan.h"
#include "sim_machine.h"
#include "ui/app/language.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/main_frame.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

using PageShape = std::vector<std::pair<int32_t, PointList>>;

PageShape Shape(const COnePage& page) {
    PageShape shape;
    for (const auto& c : page.Curves) {
        shape.emplace_back(c->ToolType, c->Points);
    }
    return shape;
}

void AddRect(COnePage& page, int32_t x, int32_t y, int32_t w, int32_t h) {
    CCurve& c = page.AppendNewCurve();
    c.ToolType = ToolFullCut;
    for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}) {
        c.AddPoint(px, py);
    }
}

// A sign set of block letters converted to paths, as a design program lists them: letters from
// right to left and every letter's outline before its counters.
std::unique_ptr<COnePage> SignSet() {
    auto page = std::make_unique<COnePage>();
    page->Name = "sign.plt";
    page->PageNumber = 1;
    const int counters[] = {1, 2, 0, 1, 2, 1, 0, 1};
    for (int k = 7; k >= 0; --k) {
        const int32_t x = 400 + k * 2200;
        AddRect(*page, x, 400, 1800, 3000);
        for (int c = 0; c < counters[k]; ++c) {
            AddRect(*page, x + 500, 900 + c * 1200, 800, 800);
        }
    }
    page->ComputeBounds();
    page->ComputeToolExtents();
    return page;
}

}  // namespace

class PlanCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void commandSitsInTheEditMenuAndOnTheToolbar() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        QAction* plan = frame.CommandAction(kCmdPlanCutOrder);
        QVERIFY(plan != nullptr);
        QCOMPARE(plan->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QMenu* edit = frame.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
        QVERIFY(edit->actions().contains(plan));
        QVERIFY(edit->actions().contains(frame.CommandAction(kCmdPlanOnArrival)));
        QVERIFY(frame.findChild<QToolBar*>(QStringLiteral("toolbar128"))->actions().contains(plan));
    }

    // One step that undo takes back and redo gives again; the holes come first and the status
    // bar shows the estimate before and after. Planned again, nothing changes and no step is
    // added.
    void commandPlansTheShownPageInOneUndoableStep() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        doc.AppendPage(SignSet());
        frame.GraphicView()->ShowPage(0);
        const PageShape before = Shape(*doc.pages[0]);
        QVERIFY(CountHolesAfterPart(*doc.pages[0]) > 0);
        QVERIFY(!doc.History().CanUndo());

        frame.RunCommand(kCmdPlanCutOrder);
        const PageShape planned = Shape(*doc.pages[0]);
        QVERIFY(planned != before);
        QCOMPARE(CountHolesAfterPart(*doc.pages[0]), size_t{0});
        const QString shown = frame.statusBar()->currentMessage();
        QVERIFY2(
            shown.startsWith(QStringLiteral("规划后 ")) && shown.contains(QStringLiteral(" → ")),
            qPrintable(shown));

        frame.RunCommand(kCmdUndo);
        QVERIFY(Shape(*doc.pages[0]) == before);
        frame.RunCommand(kCmdRedo);
        QVERIFY(Shape(*doc.pages[0]) == planned);

        frame.RunCommand(kCmdPlanCutOrder);
        QVERIFY(Shape(*doc.pages[0]) == planned);
        frame.RunCommand(kCmdUndo);
        QVERIFY(Shape(*doc.pages[0]) == before);
    }

    // The estimate of a page not planned says what planning would save; once planned it does not.
    void theEstimateSaysWhatPlanningWouldSave() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        auto page = std::make_unique<COnePage>();
        page->Name = "stickers.plt";
        page->PageNumber = 1;
        // Squares in rows and columns, listed zigzagging from one side of the table to the other.
        for (int k = 0; k < 64; ++k) {
            const int cell = (k * 37) % 64;
            AddRect(*page, (cell % 8) * 2000, (cell / 8) * 2000, 400, 400);
        }
        page->ComputeBounds();
        page->ComputeToolExtents();
        doc.AppendPage(std::move(page));
        frame.GraphicView()->ShowPage(0);
        QLabel* estimate = frame.Feedback()->EstimateLabel();
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return estimate->text().contains(QStringLiteral("（规划可省 ")); }, 3000),
            qPrintable(estimate->text()));
        frame.RunCommand(kCmdPlanCutOrder);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return estimate->text().startsWith(QStringLiteral("预计时间 ")) &&
                                !estimate->text().contains(QStringLiteral("规划可省"));
                     },
                     3000),
                 qPrintable(estimate->text()));
    }

    // The option is kept in plan.ini, and with it on a file added to the list comes in planned.
    void arrivalOptionPlansAnAddedFile() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        QAction* arrival = frame.CommandAction(kCmdPlanOnArrival);
        QVERIFY(arrival->isCheckable());
        QVERIFY(!arrival->isChecked());
        const QString file = QString::fromStdString(Settings().AppDir) + QStringLiteral("nest.plt");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "IN;SP4;PU0,0;PD4000,0,4000,4000,0,4000,0,0;"
            "PU1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;");
        out.close();
        CQuorlaxDoc& doc = frame.Doc();
        QCOMPARE(doc.AddPlotFile(file.toStdString(), AfterRead::Keep), 0);
        QCOMPARE(CountHolesAfterPart(*doc.pages.back()), size_t{1});

        arrival->trigger();
        QVERIFY(LoadPlanChoices(Settings().AppDir).planOnArrival);
        QCOMPARE(doc.AddPlotFile(file.toStdString(), AfterRead::Keep), 0);
        QCOMPARE(CountHolesAfterPart(*doc.pages.back()), size_t{0});
        QCOMPARE(doc.pages.back()->Curves[0]->Points[0], (PlotPoint{1000, 1000}));
        arrival->trigger();
        QVERIFY(!LoadPlanChoices(Settings().AppDir).planOnArrival);
    }

    // A start of a page that would cut holes after their letters says how many; a planned page
    // starts without a word.
    void aStartNamesTheHolesCutAfterTheirPart() {
        for (bool planned : {false, true}) {
            uitest::SimMachine sim(2000);
            uitest::CleanState clean;
            uitest::Messages messages;
            Settings().ConnectViaNet = 1;
            CMainFrame frame(CMainFrame::Options{false});
            frame.show();
            frame.Doc().AppendPage(SignSet());
            frame.GraphicView()->ShowPage(0);
            const size_t late = CountHolesAfterPart(*frame.Doc().pages[0]);
            QVERIFY(late > 0);
            if (planned) {
                frame.RunCommand(kCmdPlanCutOrder);
            }
            frame.statusBar()->clearMessage();
            StartStatusThread(StatusTiming{1, 2, 1, 2});
            QTRY_VERIFY_WITH_TIMEOUT(LinkUp == 1 && MachineState == kStateReady, 10000);
            frame.RunCommand(kCmdStartWork);
            QTRY_VERIFY_WITH_TIMEOUT(frame.Runner().JobThreadExists(), 10000);
            const QString shown = frame.statusBar()->currentMessage();
            if (planned) {
                QVERIFY2(!shown.contains(QStringLiteral("孔")), qPrintable(shown));
            } else {
                QVERIFY2(
                    shown.contains(QString::number(late)) && shown.contains(QStringLiteral("孔")),
                    qPrintable(shown));
            }
            frame.CloseWithoutAsking();
            frame.Shutdown();
        }
    }

    void signSetPictures() {
        for (int language : {0, 1}) {
            uitest::CleanState clean;
            SetDisp().Language = language;
            Settings().DisplaySequence = 1;
            CQuorlaxTranslator english;
            if (language == 1) {
                QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
            }
            {
                CMainFrame frame(CMainFrame::Options{false});
                frame.resize(1280, 800);
                frame.Doc().AppendPage(SignSet());
                frame.show();
                QVERIFY(QTest::qWaitForWindowExposed(&frame));
                frame.GraphicView()->ShowPage(0);
                frame.RunCommand(kCmdZoomToPage);
                const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
                QDir().mkpath(dir);
                const QString lang = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
                QTest::qWait(50);
                QVERIFY(
                    frame.grab().save(dir + QStringLiteral("/plan_sign_before_%1.png").arg(lang)));
                frame.RunCommand(kCmdPlanCutOrder);
                frame.GraphicView()->Redraw();
                QTest::qWait(50);
                QVERIFY(
                    frame.grab().save(dir + QStringLiteral("/plan_sign_after_%1.png").arg(lang)));
            }
            QCoreApplication::removeTranslator(&english);
        }
    }
};

QTEST_MAIN(PlanCommandTest)
#include "plan_command_test.moc"
