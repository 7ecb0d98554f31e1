// The layout commands on the real window: each replaces the page shown with the pages it makes
// in one undoable step; and pictures of a page split into panels, in Chinese and in English.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/job/node_list.h"
#include "core/layout/layout_sheet_note.h"
#include "ui/app/language.h"
#include "ui/dialogs/dlg_layout.h"
#include "ui/frame/layout_menu.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// What undo must give back: the pages in order with their names, copies and curves.
struct PageSnapshot {
    std::string name;
    int32_t copies;
    std::vector<std::pair<int32_t, std::vector<PlotPoint>>> curves;
    bool operator==(const PageSnapshot&) const = default;
};

std::vector<PageSnapshot> StateOf(const CQuorlaxDoc& doc) {
    std::vector<PageSnapshot> out;
    for (const COnePage* p : doc.pages) {
        PageSnapshot s{JobListNameText(*p), p->Copies, {}};
        for (const auto& c : p->Curves) {
            s.curves.emplace_back(c->ToolType,
                                  std::vector<PlotPoint>(c->Points.begin(), c->Points.end()));
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::unique_ptr<COnePage> NamedPage(const std::string& name) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    return page;
}

// A poster of 1500 by 1000 mm: a frame and a large circle cut, a pen star across it.
std::unique_ptr<COnePage> Poster() {
    auto page = NamedPage("poster.plt");
    CCurve& frame = page->AppendNewCurve();
    frame.ToolType = ToolFullCut;
    for (PlotPoint p : {PlotPoint{0, 0}, {60000, 0}, {60000, 40000}, {0, 40000}, {0, 0}}) {
        frame.AddPoint(p.x, p.y);
    }
    CCurve& circle = page->AppendNewCurve();
    circle.ToolType = ToolFullCut;
    for (int i = 0; i <= 180; ++i) {
        const double a = 2 * std::numbers::pi * (i % 180) / 180;
        circle.AddPoint(static_cast<int32_t>(std::lround(30000 + 17000 * std::cos(a))),
                        static_cast<int32_t>(std::lround(20000 + 17000 * std::sin(a))));
    }
    CCurve& star = page->AppendNewCurve();
    for (int i = 0; i <= 5; ++i) {
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.AddPoint(static_cast<int32_t>(std::lround(30000 + 15000 * std::cos(a))),
                      static_cast<int32_t>(std::lround(20000 + 15000 * std::sin(a))));
    }
    page->ComputeBounds();
    return page;
}

// A label of 50 by 30 mm.
std::unique_ptr<COnePage> Label() {
    auto page = NamedPage("label.plt");
    CCurve& outline = page->AppendNewCurve();
    outline.ToolType = ToolFullCut;
    for (PlotPoint p : {PlotPoint{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}, {0, 0}}) {
        outline.AddPoint(p.x, p.y);
    }
    page->ComputeBounds();
    return page;
}

// A right triangle cut out, legs of 60 mm, with a pen line inside.
std::unique_ptr<COnePage> Triangle() {
    auto page = NamedPage("pennant.plt");
    CCurve& outline = page->AppendNewCurve();
    outline.ToolType = ToolFullCut;
    for (PlotPoint p : {PlotPoint{0, 0}, {2400, 0}, {0, 2400}, {0, 0}}) {
        outline.AddPoint(p.x, p.y);
    }
    CCurve& line = page->AppendNewCurve();
    line.AddPoint(300, 300);
    line.AddPoint(900, 900);
    page->ComputeBounds();
    return page;
}

// How many pixels of the image have the colour.
int CountColour(const QImage& image, QColor colour) {
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            count += QColor(rgb.pixel(x, y)) == colour ? 1 : 0;
        }
    }
    return count;
}

// A pen drawing of more points than one job carries.
std::unique_ptr<COnePage> Dense() {
    auto page = NamedPage("dense.plt");
    for (int c = 0; c < 6; ++c) {
        CCurve& curve = page->AppendNewCurve();
        for (int32_t i = 0; i < 100000; ++i) {
            curve.AddPoint(i % 1000 * 20, c * 1000 + i / 1000 * 10 + i % 2 * 5);
        }
    }
    page->ComputeBounds();
    return page;
}

}  // namespace

class LayoutCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        SetLayoutAsker([this](QWidget*, int, LayoutChoice& choice) {
            asked_ = choice;
            choice = choice_;
            if (during_) {
                during_();
            }
            return answer_;
        });
        answer_ = true;
        during_ = nullptr;
    }
    void cleanup() { SetLayoutAsker(nullptr); }

    void menuHoldsTheThreeCommands() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        QMenu* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("layoutMenu"));
        QVERIFY(menu != nullptr);
        // After the nesting command and its separator.
        QCOMPARE(menu->actions().size(), 5);
        QCOMPARE(menu->actions()[2], frame.CommandAction(kCmdStepRepeat));
        QCOMPARE(menu->actions()[3], frame.CommandAction(kCmdSplitPanels));
        QCOMPARE(menu->actions()[4], frame.CommandAction(kCmdSplitJobs));
    }

    // Each command replaces the page shown, between the pages around it, in one step that undo
    // takes back and redo gives again; a cancelled dialog or a page the command leaves as it is
    // changes nothing.
    void eachCommandIsOneUndoableStep() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        doc.AppendPage(Label());
        doc.AppendPage(Poster());
        doc.AppendPage(Dense());
        choice_.panelWidthMm = 600;
        choice_.panelLengthMm = 500;
        choice_.sheetWidthMm = 300;
        choice_.sheetLengthMm = 200;
        choice_.copies = 10;

        // Split the poster into panels.
        frame.GraphicView()->ShowPage(1);
        answer_ = false;
        frame.RunCommand(kCmdSplitPanels);
        QVERIFY(!doc.History().CanUndo());
        // The dialog proposed the table's size.
        QVERIFY(asked_.panelWidthMm > 1000);
        answer_ = true;
        std::vector<std::vector<PageSnapshot>> states{StateOf(doc)};
        frame.RunCommand(kCmdSplitPanels);
        states.push_back(StateOf(doc));
        QCOMPARE(doc.pages.size(), size_t{2 + 9});  // 3 x 3 panels
        QCOMPARE(JobListNameText(*doc.pages[1]), std::string("poster.plt---第001页 (1/9)"));
        QCOMPARE(JobListNameText(*doc.pages[9]), std::string("poster.plt---第001页 (9/9)"));
        QCOMPARE(doc.pages[10]->Name, std::string("dense.plt"));
        QCOMPARE(frame.GraphicView()->CurrentPage(), 1);

        // Step and repeat the label: 5 by 6 fit, 10 copies on one sheet.
        frame.GraphicView()->ShowPage(0);
        frame.RunCommand(kCmdStepRepeat);
        states.push_back(StateOf(doc));
        QCOMPARE(doc.pages.size(), size_t{11});
        QCOMPARE(doc.pages[0]->Curves.size(), size_t{10});

        // The dense page: too many points for one job.
        frame.GraphicView()->ShowPage(10);
        frame.RunCommand(kCmdSplitJobs);
        states.push_back(StateOf(doc));
        QCOMPARE(doc.pages.size(), size_t{12});
        QCOMPARE(JobListNameText(*doc.pages[11]), std::string("dense.plt---第001页 (2/2)"));
        QVERIFY(messages.texts.empty());

        // A page that already fits one job is left as it is, with the reason.
        frame.GraphicView()->ShowPage(0);
        frame.RunCommand(kCmdSplitJobs);
        QCOMPARE(messages.texts.size(), size_t{1});
        QVERIFY(StateOf(doc) == states.back());

        for (size_t k = states.size() - 1; k > 0; --k) {
            QVERIFY(frame.CommandAction(kCmdUndo)->isEnabled());
            frame.RunCommand(kCmdUndo);
            QVERIFY(StateOf(doc) == states[k - 1]);
        }
        QVERIFY(!frame.CommandAction(kCmdUndo)->isEnabled());
        for (size_t k = 1; k < states.size(); ++k) {
            frame.RunCommand(kCmdRedo);
            QVERIFY(StateOf(doc) == states[k]);
        }
    }

    // A file taken while the dialog is open turns the view to the first page; the command still
    // lays out the page it was chosen for, and leaves the others as they are.
    void thePageChosenIsLaidOutWhateverArrivesMeanwhile() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        CQuorlaxDoc& doc = frame.Doc();
        doc.AppendPage(Label());
        doc.AppendPage(Triangle());
        choice_.sheetWidthMm = 300;
        choice_.sheetLengthMm = 200;
        choice_.copies = 4;
        choice_.nested = false;
        frame.GraphicView()->ShowPage(1);
        during_ = [&] {
            auto arrived = Poster();
            arrived->Name = "arrived.plt";
            doc.AppendPage(std::move(arrived));
            frame.GraphicView()->ShowPage(0);
        };
        frame.RunCommand(kCmdStepRepeat);
        QCOMPARE(doc.pages.size(), size_t{3});
        QCOMPARE(doc.pages[0]->Name, std::string("label.plt"));
        QCOMPARE(doc.pages[0]->Curves.size(), size_t{1});
        QCOMPARE(doc.pages[1]->Curves.size(), size_t{4 * 2});
        QCOMPARE(doc.pages[2]->Name, std::string("arrived.plt"));
        QCOMPARE(frame.GraphicView()->CurrentPage(), 1);

        // The page gone meanwhile: nothing is laid out, not even the page now in its place.
        choice_.panelWidthMm = 600;
        choice_.panelLengthMm = 500;
        during_ = [&] { doc.DeletePage(1); };
        frame.RunCommand(kCmdSplitPanels);
        QCOMPARE(doc.pages.size(), size_t{2});
        QCOMPARE(doc.pages[1]->Name, std::string("arrived.plt"));
    }

    // The dialog shows the choice and hands back what the fields hold after OK; values that
    // cannot work keep it open.
    void dialogTakesItsFields() {
        uitest::CleanState clean;
        LayoutChoice choice;
        choice.panelWidthMm = 800;
        choice.panelLengthMm = 600;
        CDlgLayout panels(kCmdSplitPanels, choice);
        auto spins = panels.findChildren<QDoubleSpinBox*>();
        QCOMPARE(spins.size(), qsizetype{3});
        QCOMPARE(spins[0]->value(), 800.0);
        QCOMPARE(spins[2]->value(), 10.0);
        spins[2]->setValue(20);
        panels.findChild<QCheckBox*>()->setChecked(false);
        panels.accept();
        QCOMPARE(panels.result(), int(QDialog::Accepted));
        QCOMPARE(panels.Choice().overlapMm, 20.0);
        QCOMPARE(panels.Choice().marks, false);

        CDlgLayout copies(kCmdStepRepeat, choice);
        QCOMPARE(copies.findChildren<QDoubleSpinBox*>().size(), qsizetype{3});
        copies.findChild<QSpinBox*>()->setValue(7);
        copies.findChildren<QDoubleSpinBox*>()[0]->setValue(500);
        copies.findChildren<QDoubleSpinBox*>()[1]->setValue(400);
        copies.accept();
        QCOMPARE(copies.result(), int(QDialog::Accepted));
        QCOMPARE(copies.Choice().copies, 7);
        QCOMPARE(copies.Choice().sheetWidthMm, 500.0);
    }

    void splitPosterPictures() {
        for (int language : {0, 1}) {
            uitest::CleanState clean;
            SetDisp().Language = language;
            CQuorlaxTranslator english;
            if (language == 1) {
                QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
            }
            {
                CMainFrame frame(CMainFrame::Options{false});
                frame.resize(1280, 800);
                CQuorlaxDoc& doc = frame.Doc();
                doc.AppendPage(Poster());
                frame.show();
                QVERIFY(QTest::qWaitForWindowExposed(&frame));
                frame.GraphicView()->ShowPage(0);
                choice_.panelWidthMm = 600;
                choice_.panelLengthMm = 500;
                choice_.overlapMm = 10;
                choice_.marks = true;
                frame.RunCommand(kCmdSplitPanels);
                QCOMPARE(doc.pages.size(), size_t{9});
                frame.JobList()->SelectRow(4);
                frame.GraphicView()->ShowPage(4);
                frame.RunCommand(kCmdZoomToPage);
                QTest::qWait(50);
                const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
                QDir().mkpath(dir);
                QVERIFY(frame.grab().save(
                    dir + QStringLiteral("/split_panels_%1.png").arg(language == 1 ? "en" : "zh")));
                QMenu* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("layoutMenu"));
                menu->popup(QPoint(0, 0));
                QTest::qWait(20);
                QVERIFY(menu->grab().save(
                    dir + QStringLiteral("/layout_menu_%1.png").arg(language == 1 ? "en" : "zh")));
                menu->hide();
            }
            QCoreApplication::removeTranslator(&english);
        }
    }

    // Step and repeat nested: the sheets replace the page in one undoable step and the view
    // shows the sheet's outline, the used length and the density over the sheet; pictures in
    // Chinese and in English.
    void nestedCopiesShowTheSheet() {
        for (int language : {0, 1}) {
            uitest::CleanState clean;
            uitest::Messages messages;
            SetDisp().Language = language;
            CQuorlaxTranslator english;
            if (language == 1) {
                QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
            }
            {
                CMainFrame frame(CMainFrame::Options{false});
                frame.resize(1280, 800);
                CQuorlaxDoc& doc = frame.Doc();
                doc.AppendPage(Triangle());
                const std::vector<PageSnapshot> before = StateOf(doc);
                frame.show();
                QVERIFY(QTest::qWaitForWindowExposed(&frame));
                frame.GraphicView()->ShowPage(0);
                const QColor outline(80, 160, 230);
                QCOMPARE(CountColour(frame.GraphicView()->grab().toImage(), outline), 0);
                choice_.sheetWidthMm = 300;
                choice_.sheetLengthMm = 200;
                choice_.gapMm = 2;
                choice_.copies = 40;
                choice_.nested = true;
                frame.RunCommand(kCmdStepRepeat);
                QVERIFY(messages.texts.empty());
                QVERIFY(doc.pages.size() >= 1);
                const std::optional<SheetNote> note = SheetNoteOf(*doc.pages[0]);
                QVERIFY(note.has_value());
                QCOMPARE(note->lengthMm, 300.0);
                QCOMPARE(note->widthMm, 200.0);
                QVERIFY(note->usedLengthMm > 0 && note->usedLengthMm <= 300.0);
                QVERIFY(note->density > 0.4 && note->density <= 1.0);
                frame.RunCommand(kCmdZoomToPage);
                QTest::qWait(50);
                QVERIFY(CountColour(frame.GraphicView()->grab().toImage(), outline) > 100);
                const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
                QDir().mkpath(dir);
                QVERIFY(frame.grab().save(
                    dir +
                    QStringLiteral("/nested_copies_%1.png").arg(language == 1 ? "en" : "zh")));
                frame.RunCommand(kCmdUndo);
                QVERIFY(StateOf(doc) == before);
                QVERIFY(!SheetNoteOf(*doc.pages[0]).has_value());
            }
            QCoreApplication::removeTranslator(&english);
        }
    }

  private:
    LayoutChoice choice_;
    LayoutChoice asked_;
    bool answer_ = true;
    // What happens while the dialog is open.
    std::function<void()> during_;
};

QTEST_MAIN(LayoutCommandsTest)
#include "layout_commands_test.moc"
