// The print-and-cut commands on the real window: each one undoable step, and a picture of a
// sticker sheet with its contour lines and weeding frame.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "ui/dialogs/dlg_print_cut.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/print_cut_menu.h"
#include "ui/platform/qt_platform.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

using PageShape = std::vector<std::pair<int32_t, PointList>>;

PageShape Shape(const CQuorlaxDoc& doc) {
    PageShape shape;
    for (const auto& c : doc.pages[0]->Curves) {
        shape.emplace_back(c->ToolType, c->Points);
    }
    return shape;
}

// A sheet of stickers drawn with the pen: circles, a ring (a shape with a hole) and a square.
void AddStickerSheet(CQuorlaxDoc& doc) {
    auto page = std::make_unique<COnePage>();
    page->Name = "stickers.plt";
    page->PageNumber = 1;
    auto circle = [&](double cx, double cy, double r) {
        CCurve& c = page->AppendNewCurve();
        for (int i = 0; i <= 72; ++i) {
            const double a = 2 * std::numbers::pi * (i % 72) / 72;
            c.AddPoint(static_cast<int32_t>(std::lround((cx + r * std::cos(a)) * 40)),
                       static_cast<int32_t>(std::lround((cy + r * std::sin(a)) * 40)));
        }
    };
    circle(30, 30, 15);
    circle(70, 30, 15);
    circle(110, 30, 15);
    circle(30, 75, 15);
    circle(30, 75, 8);  // the ring's hole
    CCurve& square = page->AppendNewCurve();
    for (auto [x, y] : {std::pair{55, 60}, {125, 60}, {125, 90}, {55, 90}, {55, 60}}) {
        square.AddPoint(x * 40, y * 40);
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

}  // namespace

class PrintCutTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        SetPrintCutAsker([this](QWidget*, int, PrintCutChoice& choice) {
            choice = choice_;
            if (during_) {
                during_();
            }
            return answer_;
        });
        during_ = nullptr;
    }
    void cleanup() { SetPrintCutAsker(nullptr); }

    void menuHoldsTheCommands() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        QMenu* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("printCutMenu"));
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 6);
        QCOMPARE(menu->actions()[0], frame.CommandAction(kCmdContourCut));
        QCOMPARE(menu->actions()[1], frame.CommandAction(kCmdWeeding));
        QCOMPARE(menu->actions()[2], frame.CommandAction(kCmdBridges));
        QVERIFY(menu->actions()[3]->isSeparator());
        QCOMPARE(menu->actions()[4], frame.CommandAction(kCmdAlignToMarks));
        QCOMPARE(menu->actions()[5], frame.CommandAction(kCmdClearAlignment));
    }

    // Contour, weeding and bridges each add to the page in one step that undo takes back and
    // redo gives again; a cancelled dialog changes nothing.
    void eachCommandIsOneUndoableStep() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddStickerSheet(doc);
        frame.GraphicView()->ShowPage(0);
        choice_.contour = {2, CornerStyle::Round, ToolFullCut};
        choice_.weeding = {3, true};
        choice_.bridges = {1, 30, 0};

        answer_ = false;
        frame.RunCommand(kCmdContourCut);
        QVERIFY(!doc.History().CanUndo());
        answer_ = true;

        std::vector<PageShape> states{Shape(doc)};
        for (int id : {kCmdContourCut, kCmdBridges, kCmdWeeding}) {
            frame.RunCommand(id);
            states.push_back(Shape(doc));
            QVERIFY2(states.back() != states[states.size() - 2], qPrintable(QString::number(id)));
        }
        // Contours: three circles, the ring's outline and hole, the square: 6 full cuts; the
        // bridges split them; the frame and lines are half cuts.
        const PageShape& contoured = states[1];
        QCOMPARE(contoured.size(), size_t{12});
        for (size_t i = 6; i < 12; ++i) {
            QCOMPARE(contoured[i].first, ToolFullCut);
        }
        QVERIFY(states[2].size() > contoured.size());
        QCOMPARE(states[3].back().first, ToolHalfCut);
        for (size_t k = states.size() - 1; k > 0; --k) {
            QVERIFY(frame.CommandAction(kCmdUndo)->isEnabled());
            frame.RunCommand(kCmdUndo);
            QVERIFY(Shape(doc) == states[k - 1]);
        }
        for (size_t k = 1; k < states.size(); ++k) {
            frame.RunCommand(kCmdRedo);
            QVERIFY(Shape(doc) == states[k]);
        }
    }

    // A file taken while the dialog is open turns the view to the first page; the cuts still go
    // to the page they were chosen for, and to no other page when it left the list meanwhile.
    void theCutsGoToThePageChosen() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        AddStickerSheet(doc);
        AddStickerSheet(doc);
        const size_t curves = doc.pages[0]->Curves.size();
        choice_.contour = {2, CornerStyle::Round, ToolFullCut};
        frame.GraphicView()->ShowPage(1);
        during_ = [&] {
            AddStickerSheet(doc);
            frame.GraphicView()->ShowPage(0);
        };
        frame.RunCommand(kCmdContourCut);
        QCOMPARE(doc.pages[0]->Curves.size(), curves);
        QVERIFY(doc.pages[1]->Curves.size() > curves);
        QCOMPARE(doc.pages[2]->Curves.size(), curves);

        const size_t contoured = doc.pages[1]->Curves.size();
        frame.GraphicView()->ShowPage(0);
        during_ = [&] { doc.DeletePage(0); };
        frame.RunCommand(kCmdContourCut);
        QCOMPARE(doc.pages.size(), size_t{2});
        QCOMPARE(doc.pages[0]->Curves.size(), contoured);
        QCOMPARE(doc.pages[1]->Curves.size(), curves);
    }

    // The dialog shows the choice and hands back what the fields hold after OK.
    void dialogTakesItsFields() {
        PrintCutChoice choice;
        choice.contour = {3, CornerStyle::Mitre, ToolFullCut};
        CDlgPrintCut contour(kCmdContourCut, choice);
        auto spins = contour.findChildren<QDoubleSpinBox*>();
        QCOMPARE(spins.size(), qsizetype{1});
        QCOMPARE(spins[0]->value(), 3.0);
        QCOMPARE(spins[0]->minimum(), kMinContourOffsetMm);
        QCOMPARE(spins[0]->maximum(), kMaxContourOffsetMm);
        spins[0]->setValue(7.5);
        auto combos = contour.findChildren<QComboBox*>();
        QCOMPARE(combos.size(), qsizetype{2});
        QCOMPARE(combos[0]->currentIndex(), 1);
        QCOMPARE(combos[1]->currentIndex(), 1);
        combos[0]->setCurrentIndex(0);
        combos[1]->setCurrentIndex(0);
        contour.accept();
        QCOMPARE(contour.result(), int(QDialog::Accepted));
        QCOMPARE(contour.Choice().contour.offsetMm, 7.5);
        QCOMPARE(contour.Choice().contour.corners, CornerStyle::Round);
        QCOMPARE(contour.Choice().contour.tool, ToolHalfCut);

        CDlgPrintCut bridges(kCmdBridges, choice);
        bridges.findChild<QSpinBox*>()->setValue(3);
        bridges.accept();
        QCOMPARE(bridges.Choice().bridges.perCurve, 3);
        QCOMPARE(bridges.Choice().bridges.gapMm, choice.bridges.gapMm);
    }

    // Each dialog is as wide as its title and the frame's buttons beside it need.
    void eachDialogFitsItsTitle() {
        for (int id : {kCmdContourCut, kCmdWeeding, kCmdBridges}) {
            CDlgPrintCut dialog(id, PrintCutChoice{});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY2(dialog.width() >= TitleBarWidth(dialog),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(dialog.windowTitle())
                                    .arg(dialog.width())
                                    .arg(TitleBarWidth(dialog))));
        }
    }

    void stickerSheetPicture() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(1280, 800);
        CQuorlaxDoc& doc = frame.Doc();
        AddStickerSheet(doc);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.GraphicView()->ShowPage(0);
        choice_.contour = {2, CornerStyle::Round, ToolHalfCut};
        choice_.weeding = {4, true};
        frame.RunCommand(kCmdContourCut);
        frame.RunCommand(kCmdWeeding);
        // The new contour lines are the selection: unmarked, the cuts show in their own colours.
        for (const auto& c : doc.pages[0]->Curves) {
            c->Selected = 0;
        }
        frame.RunCommand(kCmdZoomToPage);
        QTest::qWait(50);
        const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
        QDir().mkpath(dir);
        QVERIFY(frame.grab().save(dir + QStringLiteral("/print_cut_sheet.png")));
    }

  private:
    PrintCutChoice choice_;
    // What happens while the dialog is open.
    std::function<void()> during_;
    bool answer_ = true;
};

QTEST_MAIN(PrintCutTest)
#include "print_cut_test.moc"
