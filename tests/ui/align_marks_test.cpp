// The alignment to printed marks on the real window against the simulated machine: the dialog
// driven by keys (arrow keys jog the head, Enter confirms each mark and accepts the fit), the
// sheet kept for the page and shown, and the job sent landing on the print. Pictures of the
// dialog with its residuals in both languages go to the build's test artefacts.
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/control_panel.h"
#include "core/job/job_settings.h"
#include "core/job/point_stream.h"
#include "core/job/sheet_placement.h"
#include "core/link/machine_commands.h"
#include "core/link/status_thread.h"
#include "print_landing.h"
#include "sim_machine.h"
#include "ui/app/language.h"
#include "ui/dialogs/dlg_align_marks.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

constexpr double kMarkXs[] = {40, 1040, 40};
constexpr double kMarkYs[] = {20, 20, 620};

// A sheet a metre wide: three registration circles (selected, as the operator picks them) and
// labels drawn with the pen and cut around with the knife.
void AddSheet(CQuorlaxDoc& doc) {
    auto page = std::make_unique<COnePage>();
    page->Name = "labels.plt";
    page->PageNumber = 1;
    page->Copies = 1;
    for (int m = 0; m < 3; ++m) {
        CCurve& c = page->AppendNewCurve();
        c.ToolType = ToolPen;
        for (int i = 0; i <= 36; ++i) {
            const double a = 2 * std::numbers::pi * (i % 36) / 36;
            c.AddPoint(static_cast<int32_t>(std::lround((kMarkXs[m] + 4 * std::cos(a)) * 40)),
                       static_cast<int32_t>(std::lround((kMarkYs[m] + 4 * std::sin(a)) * 40)));
        }
        c.Selected = 1;
    }
    for (int i = 0; i < 5; ++i) {
        for (int32_t tool : {ToolPen, ToolFullCut}) {
            CCurve& c = page->AppendNewCurve();
            c.ToolType = tool;
            const int32_t x0 = (120 + i * 180) * 40;
            const int32_t y0 = (150 + (i % 2) * 250) * 40;
            for (auto [x, y] : {std::pair{0, 0}, {4000, 0}, {4000, 2400}, {0, 2400}, {0, 0}}) {
                c.AddPoint(x0 + x, y0 + y);
            }
        }
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

// Shows the sheet in the window, the link up and the machine ready.
bool ShowSheetLinked(CMainFrame& frame) {
    frame.show();
    AddSheet(frame.Doc());
    frame.JobList()->RefreshList();
    frame.GraphicView()->ShowPage(0);
    StartStatusThread(StatusTiming{1, 2, 1, 2});
    return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
}

}  // namespace

class AlignMarksTest : public QObject {
    Q_OBJECT
  private:
    // Aligns the sheet with the keys, the sheet lying off by (12.5, -7) mm, turned 1.5 degrees
    // and 0.3 % larger, every mark picked within 0.2 mm; then works the page and measures where
    // each point of it landed on the print. shot: the picture's name, empty for none.
    void AlignAndCut(int language, const QString& shot) {
        uitest::SimMachine sim;
        uitest::CleanState clean;
        uitest::MessageLog messages;
        SetDisp().Language = language;
        CQuorlaxTranslator english;
        if (language == 1) {
            QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
        }
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        // The knife corners' overcut runs past the print by design; the landing is measured on
        // the drawing's own points.
        Settings().SharpAngleCompensite = 0;
        {
            CMainFrame frame(CMainFrame::Options{false});
            frame.resize(1280, 800);
            frame.show();
            AddSheet(frame.Doc());
            frame.JobList()->RefreshList();
            frame.GraphicView()->ShowPage(0);
            StartStatusThread(StatusTiming{1, 2, 1, 2});
            QVERIFY(
                QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000));
            Settings().SharpAngleCompensite = 0;
            auto* panel = frame.findChild<CMyDlgBar*>();
            QVERIFY(panel != nullptr);

            // A start point away from the machine's zero point.
            const JobSettings s = JobSettings::FromSettings();
            QVERIFY(sim.Model().PlaceHeadForTest(static_cast<int32_t>(30 * s.xPulsePerMm),
                                                 static_cast<int32_t>(25 * s.yPulsePerMm)));
            QTRY_VERIFY(panel->Control(kIdSetStartPoint)->isEnabled());
            QTest::mouseClick(panel->Control(kIdSetStartPoint), Qt::LeftButton);
            QTRY_COMPARE(sim.Model().JobOrigin().first, static_cast<int32_t>(30 * s.xPulsePerMm));
            const auto [ox, oy] = sim.Model().JobOrigin();

            frame.RunCommand(kCmdAlignToMarks);
            auto* dialog = frame.findChild<CDlgAlignMarks*>();
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->isModal());
            auto* markText = dialog->findChild<QLabel*>(QStringLiteral("markText"));
            QVERIFY(markText->text().contains(QStringLiteral("40.0, 20.0")));

            // The arrow keys jog the head while held, and it stops when they are let go.
            const int32_t before = sim.Model().HeadPosition().first;
            QTest::keyPress(dialog, Qt::Key_Right);
            QTest::qWait(300);
            QTest::keyRelease(dialog, Qt::Key_Right);
            QTRY_VERIFY(sim.Model().HeadPosition().first > before);
            QTest::qWait(100);
            const int32_t stopped = sim.Model().HeadPosition().first;
            QTest::qWait(200);
            QCOMPARE(sim.Model().HeadPosition().first, stopped);

            // Where the sheet has each drawing point: the unaligned placement, then the sheet's.
            const COnePage& page = *frame.Doc().pages[0];
            const double r = 1.5 * std::numbers::pi / 180;
            const double k = 1.003;
            const Affine2 misplaced{
                k * std::cos(r), k * std::sin(r), -k * std::sin(r), k * std::cos(r), 12.5, -7.0};
            const Affine2 printed =
                misplaced.After(Affine2::Shift(ox / s.xPulsePerMm, oy / s.yPulsePerMm))
                    .After(PlotToJobMm(s).After(PreparationMap(page, s.page)))
                    .After(Affine2::Scale(40, 40));
            std::mt19937 rng(7);
            std::uniform_real_distribution<double> pick(-0.2, 0.2);
            for (int m = 0; m < 3; ++m) {
                double x = 0, y = 0;
                printed.Apply(kMarkXs[m], kMarkYs[m], x, y);
                QVERIFY(sim.Model().PlaceHeadForTest(
                    static_cast<int32_t>(std::lround((x + pick(rng)) * s.xPulsePerMm)),
                    static_cast<int32_t>(std::lround((y + pick(rng)) * s.yPulsePerMm))));
                QTest::keyClick(dialog, Qt::Key_Return);
            }
            auto* result = dialog->findChild<QLabel*>(QStringLiteral("resultText"));
            QCOMPARE(result->text().count(QStringLiteral(" mm")), 4);
            auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("acceptAlignment"));
            QVERIFY(accept->isEnabled());
            if (!shot.isEmpty()) {
                QTest::qWait(50);
                const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
                QDir().mkpath(dir);
                QVERIFY(
                    dialog->grab().save(dir + QLatin1Char('/') + shot + QStringLiteral(".png")));
            }
            QTest::keyClick(dialog, Qt::Key_Return);
            QTRY_VERIFY(frame.findChild<CDlgAlignMarks*>() == nullptr);
            QCOMPARE(frame.Runner().SheetPage(), &page);
            auto* status = frame.statusBar()->findChild<QLabel*>(QStringLiteral("alignmentStatus"));
            QVERIFY(status->isVisible());
            QVERIFY(status->text().contains(QStringLiteral("mm")));
            if (!shot.isEmpty()) {
                frame.RunCommand(kCmdZoomToPage);
                QTest::qWait(50);
                QVERIFY(frame.grab().save(QStringLiteral(QUORLAX_ARTEFACTS_DIR "/") + shot +
                                          QStringLiteral("_view.png")));
            }

            // The job lands on the print.
            QTRY_VERIFY(panel->Control(kIdStartWork)->isEnabled());
            QTest::mouseClick(panel->Control(kIdStartWork), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(sim.Model().JobsFinished() == 1, 20000);
            std::vector<test::SentPoint> sent;
            for (const sim::SimPoint& p : sim.Model().JobPoints()) {
                sent.push_back({p.x, p.y, p.type});
            }
            const test::Landing l = test::LandOnPrint(sent, page, printed, s, ox, oy);
            qInfo("landing on the print: %zu points, worst %.3f mm, mean %.3f mm", l.points,
                  l.worst, l.mean);
            QVERIFY(l.points > 100);
            QVERIFY(l.worst < 0.5);
            frame.Shutdown();
        }
        QCoreApplication::removeTranslator(&english);
    }

  private slots:
    void alignedByKeysTheCutLandsOnThePrint() { AlignAndCut(0, QStringLiteral("align_marks_zh")); }
    void inEnglish() { AlignAndCut(1, QStringLiteral("align_marks_en")); }

    // A mark picked 3 mm off is refused with the reason and cannot be accepted; picked again it
    // is. The sheet then goes with the clear command and with its page leaving the list.
    void aBadPickIsRefusedAndTheSheetIsKeptUntilChanged() {
        uitest::SimMachine sim;
        uitest::CleanState clean;
        uitest::MessageLog messages;
        Settings().ConnectViaNet = 1;
        CMainFrame frame(CMainFrame::Options{false});
        QVERIFY(ShowSheetLinked(frame));
        const COnePage* page = frame.Doc().pages[0];
        const JobSettings s = JobSettings::FromSettings();

        // One mark selected is not enough: the operator is told, no dialog opens.
        for (const auto& c : page->Curves) {
            c->Selected = 0;
        }
        page->Curves[0]->Selected = 1;
        frame.RunCommand(kCmdAlignToMarks);
        QVERIFY(frame.findChild<CDlgAlignMarks*>() == nullptr);
        QCOMPARE(messages.Texts().size(), qsizetype{1});
        for (size_t i = 0; i < 3; ++i) {
            page->Curves[i]->Selected = 1;
        }

        auto align = [&](double offMm) {
            frame.RunCommand(kCmdAlignToMarks);
            auto* dialog = frame.findChild<CDlgAlignMarks*>();
            for (int m = 0; m < 3; ++m) {
                const double x = kMarkXs[m] + (m == 2 ? offMm : 0.0);
                const double y = kMarkYs[m] + 40;  // the bottom margin
                QVERIFY(sim.Model().PlaceHeadForTest(static_cast<int32_t>(x * s.xPulsePerMm),
                                                     static_cast<int32_t>(y * s.yPulsePerMm)));
                QTest::keyClick(dialog, Qt::Key_Return);
            }
        };
        align(3.0);
        auto* dialog = frame.findChild<CDlgAlignMarks*>();
        QVERIFY(dialog != nullptr);
        auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("acceptAlignment"));
        auto* result = dialog->findChild<QLabel*>(QStringLiteral("resultText"));
        QVERIFY(!accept->isEnabled());
        QVERIFY2(result->text().contains(QStringLiteral("拒绝")), qPrintable(result->text()));
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(frame.Runner().SheetPage(), nullptr);
        // Back, and the last mark picked again where it is.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("backMark")),
                          Qt::LeftButton);
        QVERIFY(sim.Model().PlaceHeadForTest(static_cast<int32_t>(kMarkXs[2] * s.xPulsePerMm),
                                             static_cast<int32_t>(660 * s.yPulsePerMm)));
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(accept->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(frame.findChild<CDlgAlignMarks*>() == nullptr);
        QCOMPARE(frame.Runner().SheetPage(), page);
        auto* status = frame.statusBar()->findChild<QLabel*>(QStringLiteral("alignmentStatus"));
        QVERIFY(status->isVisible());

        frame.RunCommand(kCmdClearAlignment);
        QCOMPARE(frame.Runner().SheetPage(), nullptr);
        QVERIFY(!status->isVisible());

        align(0.0);
        QTest::keyClick(frame.findChild<CDlgAlignMarks*>(), Qt::Key_Return);
        QTRY_COMPARE(frame.Runner().SheetPage(), page);
        frame.Doc().DeletePage(0);
        QCOMPARE(frame.Runner().SheetPage(), nullptr);
        QVERIFY(!status->isVisible());
        frame.Shutdown();
    }

    // A job moves the head: while it runs the command waits, and a dialog opened before it takes
    // no mark (Enter, the confirm button) and jogs nothing, saying why, until the job has ended.
    void noMarkIsTakenWhileAJobMovesTheHead() {
        uitest::SimMachine sim(150000);
        uitest::CleanState clean;
        uitest::MessageLog messages;
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        CMainFrame frame(CMainFrame::Options{false});
        QVERIFY(ShowSheetLinked(frame));
        QAction* align = frame.CommandAction(kCmdAlignToMarks);
        QVERIFY(align->isEnabled());
        frame.RunCommand(kCmdAlignToMarks);
        auto* dialog = frame.findChild<CDlgAlignMarks*>();
        QVERIFY(dialog != nullptr);
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmMark"));
        auto* markText = dialog->findChild<QLabel*>(QStringLiteral("markText"));
        auto* result = dialog->findChild<QLabel*>(QStringLiteral("resultText"));
        QVERIFY(confirm->isEnabled());

        frame.RunCommand(kCmdStartWork);
        QVERIFY(frame.Runner().JobThreadExists());
        QVERIFY(!align->isEnabled());
        auto jogs = [&sim] {
            const std::vector<uint8_t> codes = sim.Model().Codes();
            return std::count_if(codes.begin(), codes.end(),
                                 [](uint8_t c) { return c == CMD_JOG_RIGHT || c == CMD_JOG_STOP; });
        };
        const auto jogsBefore = jogs();
        QTest::keyPress(dialog, Qt::Key_Right);
        QTest::qWait(100);
        QTest::keyRelease(dialog, Qt::Key_Right);
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!confirm->isEnabled());
        QVERIFY(markText->text().contains(QStringLiteral("40.0, 20.0")));
        QVERIFY(!result->text().isEmpty());
        QTest::qWait(300);
        QCOMPARE(jogs(), jogsBefore);
        QVERIFY(frame.Runner().JobThreadExists());
        dialog->close();
        QTRY_VERIFY(frame.findChild<CDlgAlignMarks*>() == nullptr);
        frame.RunCommand(kCmdAlignToMarks);
        QVERIFY(frame.findChild<CDlgAlignMarks*>() == nullptr);

        QTRY_VERIFY_WITH_TIMEOUT(!frame.Runner().JobThreadExists(), 30000);
        QVERIFY(align->isEnabled());
        frame.Shutdown();
    }
};

QTEST_MAIN(AlignMarksTest)
#include "align_marks_test.moc"
