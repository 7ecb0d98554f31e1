// The job list's rows and the window's status texts and file dialogs: the row being worked and
// its copy, status texts replaced when what they say has ended, long texts whole in tooltips,
// the file dialogs' filters, several files added at once and the File menu's commands. The jobs
// run against the simulated machine over the network link.
#include <QComboBox>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/job_list_rules.h"
#include "core/link/machine_commands.h"
#include "core/link/status_thread.h"
#include "sim_machine.h"
#include "ui/dialogs/dlg_set_dir.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/platform/qt_platform.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/file_dialog.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A 100 mm pen square named name, with copies.
std::unique_ptr<COnePage> SquarePage(const std::string& name, int32_t copies) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    CCurve& curve = page->AppendNewCurve();
    curve.ToolType = ToolPen;
    for (const PlotPoint p : {PlotPoint{400, 400}, PlotPoint{4400, 400}, PlotPoint{4400, 4400},
                              PlotPoint{400, 4400}, PlotPoint{400, 400}}) {
        curve.Points.push_back(p);
    }
    curve.ComputeBounds();
    page->ComputeBounds();
    return page;
}

// The names a file dialog lists in its directory now.
QStringList Listed(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) {
        return {};
    }
    const QModelIndex root = model->index(dialog.directory().absolutePath());
    QStringList names;
    for (int r = 0; r < model->rowCount(root); ++r) {
        names << model->index(r, 0, root).data().toString();
    }
    names.sort();
    return names;
}

// The filter entries a file dialog shows.
QStringList Shown(QFileDialog& dialog) {
    QStringList texts;
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
    }
    return texts;
}

// Picks a filter as the operator does, in the dialog's list of filters.
void PickFilter(QFileDialog& dialog, const QString& filter) {
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo != nullptr);
    const int index = combo->findText(filter);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(filter);
    QCoreApplication::processEvents();
}

// A directory with a plot file, a file without a dot and another file.
struct Folder {
    Folder() {
        for (const char* name : {"a.plt", "README", "b.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
        }
    }
    QTemporaryDir dir;
};

// What the file dialog open in a command shows, looked at while it is open; then cancelled.
struct DialogLook {
    QStringList shown;
    QStringList plotFiles;
    QStringList allFiles;
    bool seen = false;
};
void LookAtNextDialog(DialogLook* look, const QString& dir, const QString& allFilter) {
    QTimer::singleShot(0, [look, dir, allFilter] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        look->seen = true;
        look->shown = Shown(*dialog);
        dialog->setDirectory(dir);
        (void)QTest::qWaitFor([&] { return Listed(*dialog).size() >= 1; }, 3000);
        look->plotFiles = Listed(*dialog);
        PickFilter(*dialog, allFilter);
        (void)QTest::qWaitFor([&] { return Listed(*dialog).size() >= 3; }, 3000);
        look->allFiles = Listed(*dialog);
        dialog->reject();
    });
}

// The main window with its status thread beside a simulated machine.
struct Rig {
    explicit Rig(int confirmMs = 1500) : sim(30000, confirmMs) {
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        frame.resize(1280, 800);
        frame.show();
    }
    ~Rig() { frame.Shutdown(); }
    bool ListAndConnect() {
        frame.JobList()->RefreshList();
        frame.GraphicView()->ShowPage(0);
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
    }
    QString Cell(int row, int column) {
        return frame.JobList()->model()->index(row, column).data().toString();
    }
    QColor Background(int row) {
        return qvariant_cast<QBrush>(
                   frame.JobList()->model()->index(row, 1).data(Qt::BackgroundRole))
            .color();
    }
    QString Status() { return frame.statusBar()->currentMessage(); }
    bool Runs() { return frame.Runner().JobThreadExists(); }

    uitest::SimMachine sim;
    uitest::CleanState clean;
    uitest::Messages messages;
    CMainFrame frame{CMainFrame::Options{false}};
};

}  // namespace

class JobRowsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorlax")); }

    // Two copies of a page, then the next page: the row being worked is marked with its copy,
    // every status text gives way to the next, and the start command names the page it starts.
    void aJobMarksItsRowAndItsStatusTextsGiveWayToTheNext() {
        Rig rig;
        SetDisp().Language = 0;
        rig.frame.Doc().AppendPage(SquarePage("two.plt", 2));
        rig.frame.Doc().AppendPage(SquarePage("next.plt", 1));
        QVERIFY(rig.ListAndConnect());
        QAction* start = rig.frame.CommandAction(kCmdStartWork);
        QVERIFY2(start->toolTip().startsWith(QStringLiteral("开始工作：two.plt---第001页")),
                 qPrintable(start->toolTip()));
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("2"));
        const QColor plainBackground = rig.Background(0);

        // The operator looks at the next page: the job's start turns the view to its page.
        rig.frame.JobList()->SelectRow(1);
        rig.frame.GraphicView()->ShowPage(1);
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(rig.Runs());
        QCOMPARE(rig.frame.GraphicView()->CurrentPage(), 0);
        QCOMPARE(rig.frame.JobList()->SelectedRow(), 0);
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("2  (加工中 1/2)"));
        QCOMPARE(rig.Cell(0, 0), QStringLiteral("\u25B6 001"));
        QCOMPARE(rig.Cell(1, 1), QStringLiteral("1"));
        QCOMPARE(rig.Cell(1, 0), QStringLiteral("002"));
        QVERIFY(rig.Background(0) != plainBackground);
        QCOMPARE(rig.Background(1), plainBackground);
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("正在加工：two.plt---第001页（第 1 份，共 2 份）"), 2000);
        // The picture once the machine works the copy and the panel has said so.
        QTRY_VERIFY_WITH_TIMEOUT((MachineState & 0x0F) == kStateWorking, 5000);
        QTest::qWait(600);
        QVERIFY(uitest::SaveScreenshot(rig.frame, QStringLiteral("job_rows_marked.png")));

        // Copy 1 of 2 is finished, not the page: it waits for its second copy.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Runs(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("第 1 份（共 2 份）加工完成：two.plt---第001页"), 2000);
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("1"));
        QCOMPARE(rig.Cell(0, 0), QStringLiteral("001"));
        QCOMPARE(rig.Background(0), plainBackground);

        // The second copy: what was said of the first gives way at once.
        QTRY_VERIFY_WITH_TIMEOUT(MachineState == kStateReady, 5000);
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(rig.Runs());
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("1  (加工中 2/2)"));
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("正在加工：two.plt---第001页（第 2 份，共 2 份）"), 2000);
        QVERIFY(start->toolTip().contains(QStringLiteral("two.plt")));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Runs(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("第 2 份（共 2 份）加工完成：two.plt---第001页"), 2000);
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{1});
        QVERIFY2(start->toolTip().startsWith(QStringLiteral("开始工作：next.plt---第001页")),
                 qPrintable(start->toolTip()));
        auto* panel = qobject_cast<CMyDlgBar*>(rig.frame.PanelDock()->widget());
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->Control(kCmdStartWork)->toolTip(), start->toolTip());
        QVERIFY(start->toolTip().contains(QStringLiteral("F5")));

        // A single copy keeps the page's own texts.
        QTRY_VERIFY_WITH_TIMEOUT(MachineState == kStateReady, 5000);
        rig.frame.RunCommand(kCmdStartWork);
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("1  (加工中 1/1)"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("正在加工：next.plt---第001页"),
                                  2000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Runs(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("加工完成：next.plt---第001页"),
                                  2000);
    }

    // The operator raises the copies of the page while its job runs: the row, the status bar and
    // the job's end count this copy among them.
    void copiesChangedDuringTheJobAreCounted() {
        Rig rig;
        SetDisp().Language = 0;
        rig.frame.Doc().AppendPage(SquarePage("one.plt", 1));
        QVERIFY(rig.ListAndConnect());
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(rig.Runs());
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("1  (加工中 1/1)"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("正在加工：one.plt---第001页"),
                                  2000);
        QVERIFY(SetRowCopies(rig.frame.Doc(), 0, 3));
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("3  (加工中 1/3)"));
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("正在加工：one.plt---第001页（第 1 份，共 3 份）"), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Runs(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.Status(), QStringLiteral("第 1 份（共 3 份）加工完成：one.plt---第001页"), 2000);
        QCOMPARE(rig.Cell(0, 1), QStringLiteral("2"));
    }

    // The wait for the machine's panel is said while it lasts, and gives way once confirmed. An
    // operator editing another page keeps it in view; the status bar names the page being cut.
    void thePanelsWaitEndsAndAnEditedPageStaysInView() {
        Rig rig(800);
        SetDisp().Language = 1;
        Settings().FirstPageConfirm = 1;
        rig.frame.Doc().AppendPage(SquarePage("cut.plt", 1));
        auto edited = SquarePage("edited.plt", 1);
        edited->Curves[0]->Selected = true;
        rig.frame.Doc().AppendPage(std::move(edited));
        QVERIFY(rig.ListAndConnect());
        rig.frame.GraphicView()->ShowPage(1);
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(rig.Runs());
        QCOMPARE(rig.frame.GraphicView()->CurrentPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.Status().startsWith(QStringLiteral("Waiting for the start to be confirmed")), 5000);
        QVERIFY(rig.Status().contains(QStringLiteral("cut.plt")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("Working: cut.plt---Page 001"),
                                  10000);
        QVERIFY(rig.Runs());
        QCOMPARE(rig.frame.GraphicView()->CurrentPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Runs(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), QStringLiteral("Job finished: cut.plt---Page 001"),
                                  2000);
    }

    // A notice longer than the status bar is cut with "…", whole in the tooltip; the tooltip goes
    // with the notice. A message box is wide enough for its title with the program's name.
    void longTextsAreWholeInTheirTooltipsAndTitlesFit() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(640, 480);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString text = QStringLiteral("Job finished: ") + QString(300, QLatin1Char('x'));
        ShowNotice(text.toStdString());
        QStatusBar* bar = frame.statusBar();
        QTRY_COMPARE_WITH_TIMEOUT(bar->toolTip(), text, 2000);
        const QString shown = bar->currentMessage();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(bar->fontMetrics().horizontalAdvance(shown) < bar->width());
        QVERIFY(text.startsWith(shown.chopped(1)));
        // Wider, more of it is shown.
        frame.resize(1200, 480);
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage().size() > shown.size(), 2000);
        QCOMPARE(bar->toolTip(), text);
        bar->clearMessage();
        QVERIFY(bar->toolTip().isEmpty());

        MessageRequest request;
        request.text = "是否取消？";
        request.caption = "注意";
        request.buttons = MsgButtons::OkCancel;
        std::unique_ptr<QMessageBox> box(MakeMessageBox(request, &frame));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const int title =
            box->fontMetrics().horizontalAdvance(QStringLiteral("注意 \u2014 Quorlax"));
        QVERIFY2(box->width() >= TitleBarWidth(*box) && TitleBarWidth(*box) > title + 100,
                 qPrintable(QString::number(box->width())));
        frame.Shutdown();
    }

    // Pointing at a command of a menu or the toolbar shows its prompt over the notice ("Working:
    // ...", a job's end) for as long as it is pointed at; the notice comes back after it.
    void aCommandsPromptGivesTheNoticeBack() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(1000, 480);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString text = QStringLiteral("Working: cut.plt---Page 001");
        ShowNotice(text.toStdString());
        QStatusBar* bar = frame.statusBar();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentMessage(), text, 2000);
        QAction* add = frame.CommandAction(kCmdAddPlotFile);
        QVERIFY(!add->statusTip().isEmpty());
        QStatusTipEvent prompt(add->statusTip());
        QCoreApplication::sendEvent(&frame, &prompt);
        QCOMPARE(bar->currentMessage(), add->statusTip());
        QStatusTipEvent left{QString()};
        QCoreApplication::sendEvent(&frame, &left);
        QCOMPARE(bar->currentMessage(), text);
        QCOMPARE(bar->toolTip(), text);
        // A text the program shows in its place still replaces it for good.
        bar->showMessage(QStringLiteral("other"));
        QCoreApplication::sendEvent(&frame, &prompt);
        QCoreApplication::sendEvent(&frame, &left);
        QVERIFY(bar->currentMessage().isEmpty());
        frame.Shutdown();
    }

    // The copies dialog of the list is as wide as its title needs; the pen analysis' file chooser
    // shows the design's filters once and lists every file under "All file(*.*)".
    void theCopiesDialogFitsItsTitleAndThePenChooserItsFiles() {
        uitest::CleanState clean;
        CQuorlaxDoc doc;
        doc.AppendPage(SquarePage("a.plt", 1));
        CMyListView list(doc);
        list.show();
        list.SelectRow(0);
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog != nullptr);
            width = dialog->width();
            needed = TitleBarWidth(*dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        list.CommandAction(kCmdListCopies)->trigger();
        QVERIFY2(needed > 0 && width >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));

        Folder folder;
        CDlgSetDir settings;
        settings.show();
        DialogLook look;
        LookAtNextDialog(&look, folder.dir.path(), QStringLiteral("All file(*.*)"));
        auto* analyse = uitest::Control<QPushButton>(&settings, CDlgSetDir::kIdAnalysePens);
        QVERIFY(analyse != nullptr);
        analyse->click();
        QVERIFY(look.seen);
        QCOMPARE(look.shown, (QStringList{"HP-GL(*.plt)", "All file(*.*)"}));
        QCOMPARE(look.plotFiles, QStringList{QStringLiteral("a.plt")});
        QCOMPARE(look.allFiles, (QStringList{"README", "a.plt", "b.txt"}));
    }

    // The names column takes what the others leave; a name with a line break stays on its row.
    void theListFillsItsWidthAndNamesStayOnOneLine() {
        uitest::CleanState clean;
        CQuorlaxDoc doc;
        auto page = SquarePage("a\nb.plt", 1);
        doc.AppendPage(std::move(page));
        CMyListView list(doc);
        list.resize(1270, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView* header = list.horizontalHeader();
        const int last = header->sectionViewportPosition(3) + header->sectionSize(3);
        QCOMPARE(last, list.viewport()->width());
        const QString name = list.model()->index(0, 3).data().toString();
        QCOMPARE(name, QStringLiteral("a\\nb.plt---第001页"));
        QVERIFY(!name.contains(QLatin1Char('\n')));
    }

    // The design's filter texts, each shown once; "All file(*.*)" lists files without a dot.
    void fileDialogsShowTheirFiltersOnceAndAllFilesMeansEveryFile() {
        Folder folder;
        const QStringList filters{QStringLiteral("HP-GL(*.plt)"), QStringLiteral("All file(*.*)")};
        QFileDialog dialog;
        SetFileFilters(dialog, filters);
        dialog.setDirectory(folder.dir.path());
        dialog.show();
        QCOMPARE(Shown(dialog), filters);
        QTRY_COMPARE_WITH_TIMEOUT(Listed(dialog), QStringList{QStringLiteral("a.plt")}, 3000);
        PickFilter(dialog, filters[1]);
        QTRY_COMPARE_WITH_TIMEOUT(Listed(dialog), (QStringList{"README", "a.plt", "b.txt"}), 3000);
        PickFilter(dialog, filters[0]);
        QTRY_COMPARE_WITH_TIMEOUT(Listed(dialog), QStringList{QStringLiteral("a.plt")}, 3000);
        QCOMPARE(FilterPatterns(QStringLiteral("All drawings(*.plt *.dxf)")),
                 (QStringList{"*.plt", "*.dxf"}));
    }

    // The add command's own dialog: every drawing first, the design's entries after it.
    void theAddDialogOffersEveryDrawingAndTheDesignsFilters() {
        uitest::CleanState clean;
        SetDisp().Language = 0;
        Folder folder;
        CMainFrame frame(CMainFrame::Options{false});
        DialogLook look;
        LookAtNextDialog(&look, folder.dir.path(), QStringLiteral("All file(*.*)"));
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(look.seen);
        QCOMPARE(look.shown,
                 (QStringList{"所有绘图文件(*.plt *.dxf *.svg *.svgz *.pdf *.ai *.eps *.ps)",
                              "HP-GL(*.plt)", "All file(*.*)"}));
        QCOMPARE(look.plotFiles, QStringList{QStringLiteral("a.plt")});
        QCOMPARE(look.allFiles, (QStringList{"README", "a.plt", "b.txt"}));
        QVERIFY(frame.Doc().pages.empty());
        frame.Shutdown();
    }

    // Several files chosen at once are added one after the other in the order chosen; the File
    // menu offers the add command and the job list's archive.
    void severalFilesAreAddedInTheirOrderAndTheFileMenuOffersThem() {
        uitest::CleanState clean;
        QTemporaryDir dir;
        QStringList chosen;
        for (const char* name : {"c.plt", "a.plt", "b.plt"}) {
            const QString to = dir.filePath(QString::fromLatin1(name));
            QVERIFY(
                QFile::copy(QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/10x10.plt"), to));
            chosen << to;
        }
        CMainFrame frame(CMainFrame::Options{false});
        frame.SetFilesChooser(
            [&](int id) { return id == kCmdAddPlotFile ? chosen : QStringList(); });
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        std::string order;
        for (const COnePage* page : frame.Doc().pages) {
            order += page->Name + " ";
        }
        QCOMPARE(QString::fromStdString(order), QStringLiteral("c.plt a.plt b.plt "));

        QMenu* file = frame.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        QVERIFY(file != nullptr);
        QCOMPARE(frame.menuBar()->actions().value(0), file->menuAction());
        QVERIFY(file->actions().contains(frame.CommandAction(kCmdAddPlotFile)));
        QVERIFY(file->actions().contains(frame.CommandAction(kCmdOpenArchive)));
        frame.Shutdown();
    }
};

QTEST_MAIN(JobRowsTest)
#include "job_rows_test.moc"
