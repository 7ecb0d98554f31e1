/*
 * Drives the main window through commands, its toolbar and menu actions and its tray handler, then
 * checks the widgets, settings, files and recorded messages that result. Each test starts from a
 * fresh uitest::CleanState and builds its own CMainFrame after it. Options{false} leaves the
 * status thread for the test to start; the tests that build the frame without options find the
 * thread running and end it with Shutdown. Machine state, settings and the job-thread flag are
 * shared by the whole process, so tests set them just before the step that reads them. File intake
 * and the progress bar finish through the event loop, so those tests wait before they compare.
 */
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <thread>

#include <QLabel>
#include <QProgressBar>
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/status_thread.h"
#include "core/platform/events.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/about_box.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/hyperlink.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// The macro has to be a string literal, because it is joined with "/" at compile time. The name is
// read as Latin-1, so fixture names with other characters would not be found.
QString Fixture(const char* name) {
    return QStringLiteral(QUORLAX_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Flattens the toolbar into numbers so that order and grouping can be compared in one step, with 0
// for a separator. An action that lacks the commandId property also gives 0, since toInt on an
// empty variant is 0, and would then read as a separator.
std::vector<int> ToolbarCommands(QToolBar* bar) {
    std::vector<int> ids;
    for (QAction* a : bar->actions()) {
        ids.push_back(a->isSeparator() ? 0 : a->property("commandId").toInt());
    }
    return ids;
}

}  // namespace

// Qt Test runs each private slot as one test, in the order declared. A failed QVERIFY or QCOMPARE
// returns from the slot at once, which is why a null check stands before the pointer is used.
class MainFrameTest : public QObject {
    Q_OBJECT
  private slots:
    void opensWithTheTwoRowSplitterTheDockAndTheToolbarInOrder() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Quorlax"));
        QSplitter* splitter = frame.Splitter();
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        QCOMPARE(splitter->widget(0), static_cast<QWidget*>(frame.JobList()));
        QCOMPARE(splitter->widget(1), static_cast<QWidget*>(frame.GraphicView()));
        // Read after show(), because the splitter gives out its sizes when it is laid out.
        QCOMPARE(splitter->sizes().at(0), CMainFrame::kJobListHeight);
        QCOMPARE(frame.dockWidgetArea(frame.PanelDock()), Qt::RightDockWidgetArea);
        QVERIFY(qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget()) != nullptr);
        // Nine commands with a separator between neighbours make 17 entries. Moving a button, or
        // dropping a separator, changes the list and fails the comparison.
        const std::vector<int> expected = {
            261, 0, 262, 0, 276, 0, 263, 0, 264, 0, 275, 0, 270, 0, 57664, 0, kCmdPlanCutOrder};
        QCOMPARE(ToolbarCommands(frame.ToolBar()), expected);
        // Separators carry no icon, so they are let through; a real command without one would show
        // up as a bare text button.
        for (QAction* a : frame.ToolBar()->actions()) {
            QVERIFY(a->isSeparator() || !a->icon().isNull());
        }
        QCOMPARE(frame.CommandAction(kCmdAddPlotFile)->statusTip(), QStringLiteral("添加plt文件"));
        QCOMPARE(frame.CommandAction(kCmdAddPlotFile)->toolTip(), QStringLiteral("添加 (Ctrl+I)"));
        QCOMPARE(frame.CommandAction(kCmdOpenArchive)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_O));
        // The menus of the window, the edit, view, print-and-cut and layout menus added after
        // the file menu.
        QCOMPARE(frame.menuBar()->actions().size(), 8);
    }

    void everyCommandIsAnActionCarryingItsNumber() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        // Written mostly as plain numbers on purpose of comparison: renumbering a constant in the
        // command header does not change this list, so the lookup by the old number fails here.
        const int ids[] = {261,  262,   263,   264,   265,   266,   267,   270,   275,  276,
                           277,  1100,  1101,  1102,  1103,  1104,  1105,  1117,  1118, 1120,
                           1121, 32700, 32701, 32702, 32703, 32704, 57601, 57664, 57665};
        for (int id : ids) {
            QAction* a = frame.CommandAction(id);
            QVERIFY2(a != nullptr, qPrintable(QString::number(id)));
            QCOMPARE(a->property("commandId").toInt(), id);
        }
        // An unknown number gives null instead of a new or default action, so a caller with an
        // unchecked number has to test the result.
        QVERIFY(frame.CommandAction(4242) == nullptr);
    }

    // Language and connection each behave as a pair: choosing one member sets its mark and clears
    // the other's. The marks are read back from the actions straight after RunCommand, so they
    // must be up to date when it returns.
    void checkMarksFollowTheSettings() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        QVERIFY(frame.CommandAction(kCmdLanguageChinese)->isChecked());
        QVERIFY(!frame.CommandAction(kCmdLanguageEnglish)->isChecked());
        QVERIFY(frame.CommandAction(kCmdConnectUsb)->isChecked());
        QVERIFY(frame.CommandAction(kCmdTogglePanel)->isChecked());
        frame.RunCommand(kCmdLanguageChinese);  // already Chinese: nothing to say
        QVERIFY(messages.texts.empty());
        frame.RunCommand(kCmdLanguageEnglish);
        QCOMPARE(SetDisp().Language.load(), 1);
        QVERIFY(frame.CommandAction(kCmdLanguageEnglish)->isChecked());
        QVERIFY(!frame.CommandAction(kCmdLanguageChinese)->isChecked());
        // One message for the real change of language. The earlier command for the language
        // already in use added none, so the total is 1 and not 2.
        QCOMPARE(messages.texts.size(), size_t{1});
        frame.RunCommand(kCmdConnectNet);
        QCOMPARE(Settings().ConnectViaNet.load(), 1);
        QVERIFY(frame.CommandAction(kCmdConnectNet)->isChecked());
        QVERIFY(!frame.CommandAction(kCmdConnectUsb)->isChecked());
        // A child widget counts as visible only when its window is, so without this the isVisible
        // check on the dock at the end would fail.
        frame.show();
        frame.RunCommand(kCmdTogglePanel);
        QVERIFY(frame.PanelDock()->isHidden());
        QVERIFY(!frame.CommandAction(kCmdTogglePanel)->isChecked());
        frame.RunCommand(kCmdTogglePanel);
        QVERIFY(frame.PanelDock()->isVisible());
    }

    // Adds one file twice and then a file that cannot be read, checking the list after each stage.
    // A failed add must leave the earlier rows alone.
    void addFileShowsTheListAndThePageAndReportsUnreadableFiles() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        QString chosen = Fixture("plt/square.plt");
        // The lambda holds chosen by reference, so assigning to it later redirects the next
        // command without installing a new chooser. It must therefore outlive the commands run
        // below.
        frame.SetFileChooser([&](int) { return chosen; });
        frame.RunCommand(kCmdAddPlotFile);
        // Intake goes on after RunCommand returns. Waiting here keeps the second add from
        // overlapping the first and makes the row count final before it is read.
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        // The same file added twice gives two rows; duplicates are not merged. The view still
        // shows page 0, the first one.
        QCOMPARE(frame.JobList()->model()->rowCount(), 2);
        QCOMPARE(frame.GraphicView()->CurrentPage(), 0);
        chosen = Fixture("plt/df1.plt");
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(messages.texts, std::vector<std::string>{"文件打开失败!"});
        QCOMPARE(frame.JobList()->model()->rowCount(), 2);
        QVERIFY(QFile::exists(Fixture("plt/square.plt")));  // AutoDelPlt is off
    }

    void saveListAppliesTheNamingRule() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        const QString dir = clean.appDir.path() + QStringLiteral("/");
        QString chosen = Fixture("plt/square.plt");
        // The same chooser answers both the add command and the save command, so chosen is first
        // the file to read and afterwards the name to write.
        frame.SetFileChooser([&](int) { return chosen; });
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        // A missing extension is appended (job becomes job.plt), and one in another case is kept
        // as typed (job.PLT). A name that is nothing but the extension is treated as having none,
        // so .plt becomes .plt.plt.
        const std::pair<const char*, const char*> cases[] = {
            {"job", "job.plt"}, {"job.PLT", "job.PLT"}, {".plt", ".plt.plt"}};
        for (const auto& [name, written] : cases) {
            chosen = dir + QString::fromLatin1(name);
            frame.RunCommand(kCmdSaveList);
            QVERIFY2(QFile::exists(dir + QString::fromLatin1(written)), written);
        }
        // The parent directory does not exist, so the write must fail. The total of 1 below also
        // shows that the three saves before it reported nothing.
        chosen = dir + QStringLiteral("no/such/dir/job");
        frame.RunCommand(kCmdSaveList);
        QCOMPARE(messages.texts.size(), size_t{1});  // a failed save is reported once
    }

    void testPlotCommandsOpenTheRestoredFiles() {
        uitest::CleanState clean;
        // The command looks for its plot in TestPlt below the application directory, under a fixed
        // name, so the fixture is copied there as 30x30.plt before the frame is asked to open it.
        const QString plots = clean.appDir.path() + QStringLiteral("/TestPlt/");
        QDir().mkpath(plots);
        QFile::copy(Fixture("plt/square.plt"), plots + QStringLiteral("30x30.plt"));
        CMainFrame frame(CMainFrame::Options{false});
        frame.RunCommand(kCmdTestPlot30);
        // Read with no wait in between: this command has to have its page in the document by the
        // time it returns, unlike the add command above.
        QCOMPARE(frame.Doc().pages.size(), size_t{1});
        // Column 3 joins the file name and the page number, which counts from 1 and is padded to
        // three digits, so the first page reads 001.
        QCOMPARE(frame.JobList()->model()->index(0, 3).data().toString(),
                 QStringLiteral("30x30.plt---第001页"));
    }

    void trayRestoresOnDoubleClickOnlyAndHidingNeedsATray() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        frame.RunCommand(kCmdHideWindow);  // the offscreen platform has no tray
        QVERIFY(frame.isVisible());
        frame.hide();
        // Another mouse message from the frame's own icon is taken (result 0) but leaves the
        // window hidden.
        QCOMPARE(frame.TrayMessage(kTrayIconId, kTrayDoubleClick - 1), 0);
        QVERIFY(frame.isHidden());
        // A message with a foreign icon id is refused with 1 and changes nothing, even though it
        // is the double-click that would restore the window.
        QCOMPARE(frame.TrayMessage(kTrayIconId + 1, kTrayDoubleClick), 1);
        QVERIFY(frame.isHidden());
        QCOMPARE(frame.TrayMessage(kTrayIconId, kTrayDoubleClick), 0);
        QVERIFY(frame.isVisible());

        // A second start brings a minimised window back.
        frame.showMinimized();
        frame.RestoreToFront();
        QVERIFY(frame.isVisible());
        QVERIFY(!frame.isMinimized());
    }

    void closeAsksOnlyWhileAJobThreadExists() {
        uitest::CleanState clean;
        // Every question is answered with Cancel until the test changes it. The first close still
        // succeeds, which shows that without a job thread no question is put.
        uitest::Messages messages(MsgResult::Cancel);
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QVERIFY(frame.close());
        QVERIFY(messages.texts.empty());

        frame.show();
        SetJobThreadExists(true);
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        QCOMPARE(messages.texts,
                 std::vector<std::string>{"机器正在运行,强行关闭可能造成死机!\n是否继续?"});
        // From here on the same question is answered with OK, so the close that was refused a
        // moment ago goes through.
        messages.answer = MsgResult::Ok;
        QVERIFY(frame.close());
        frame.show();
        frame.CloseWithoutAsking();  // the process was told to end: no question
        QVERIFY(frame.isHidden());
        // Two questions in all: the refused close and the accepted one. CloseWithoutAsking added
        // none although the job-thread flag was still set.
        QCOMPARE(messages.texts.size(), size_t{2});
        // The flag belongs to the process and not to this frame; left set, it would make a later
        // frame ask before closing.
        SetJobThreadExists(false);
    }

    void cancelAsksFirst() {
        uitest::CleanState clean;
        uitest::Messages messages(MsgResult::Cancel);
        CMainFrame frame(CMainFrame::Options{false});
        frame.SetFileChooser([](int) { return Fixture("plt/square.plt"); });
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        frame.RunCommand(kCmdCancelWork);  // an idle machine: nothing to cancel, nothing asked
        QVERIFY(messages.texts.empty());
        MachineState = kStatePaused;  // a job from before a restart, paused
        frame.RunCommand(kCmdCancelWork);
        // The answer was Cancel, so the page is still there although the question was shown.
        QCOMPARE(frame.Doc().pages.size(), size_t{1});
        QCOMPARE(messages.captions.size(), size_t{1});
        QCOMPARE(messages.captions.back(), std::string("注意"));
        messages.answer = MsgResult::Ok;
        frame.RunCommand(kCmdCancelWork);
        // After OK the document and the list model must both be empty; checking only one would
        // miss a list that still shows rows of pages already gone.
        QCOMPARE(frame.Doc().pages.size(), size_t{0});
        QCOMPARE(frame.JobList()->model()->rowCount(), 0);
    }

    void enablesPollingAndStartsTheStatusThreadOnceCreated() {
        uitest::CleanState clean;
        // Polling has to be off beforehand, otherwise the check after construction would prove
        // nothing about the constructor.
        QCOMPARE(Settings().PollEnabled.load(), 0);
        CMainFrame frame;
        QCOMPARE(Settings().PollEnabled.load(), 1);
        QVERIFY(StatusThreadRunning());
        frame.Shutdown();
        // Checked directly after Shutdown, so the call must wait for the thread to end and not
        // merely ask it to.
        QVERIFY(!StatusThreadRunning());
    }

    // The status thread sends its tick with a blocking send; shutting down while it waits for
    // the window thread must not hang.
    void shutdownWhileTheStatusThreadWaitsInAnEvent() {
        uitest::CleanState clean;
        CMainFrame frame;
        Settings().SetPolling(0);  // suspended: a tick every cycle, no machine traffic
        const uint64_t before = StatusCycles();
        // Two more cycles show that the thread is running and its sends are being answered. The
        // macro handles events while it waits, which is what lets those ticks through.
        QTRY_VERIFY_WITH_TIMEOUT(StatusCycles() > before + 1, 5000);
        // Not handling events now: the next tick blocks the status thread in its send.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        QElapsedTimer timer;
        timer.start();
        frame.Shutdown();
        QVERIFY(!StatusThreadRunning());
        // A real deadlock would never reach this line; the bound catches a shutdown that gets out
        // only after a long wait.
        QVERIFY(timer.elapsed() < 5000);
    }

    // The status thread's tick reaches the real data-directory scan: plot files join the list,
    // a file the reader rejects goes, a subdirectory stays, and both views show the new page.
    void tickTakesDataDirectoryFilesIntoTheListAndTheView() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(900, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Taken once the window is exposed and before any file exists, so a difference from the
        // later image comes from the new page and not from the first painting.
        const QImage before = frame.GraphicView()->grab().toImage();
        const QString dir = QString::fromStdString(Settings().DataDir);
        QVERIFY(QFile::copy(Fixture("plt/square.plt"), dir + QStringLiteral("a.plt")));
        // Copied without an extension, so a scan that picked files by their name ending would
        // leave it behind and the wait below would run out.
        QVERIFY(QFile::copy(Fixture("plt/two_slices.plt"), dir + QStringLiteral("b")));
        QFile notes(dir + QStringLiteral("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("to do\n");
        notes.close();
        QVERIFY(QDir(dir).mkdir(QStringLiteral("sub")));

        Settings().SetPolling(0);  // ticks without machine traffic
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        // Only plain files are counted, so the subdirectory does not keep this from becoming
        // empty. Waiting here also runs the event loop, without which the ticks would never be
        // handled.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dir).entryList(QDir::Files).isEmpty(), 5000);
        frame.Shutdown();  // the thread may be waiting in a tick for this thread
        QVERIFY(QDir(dir + QStringLiteral("sub")).exists());
        // A lower bound, since two plot files were taken in; the next check ties the exact number
        // of rows to the pages in the document.
        QVERIFY(frame.JobList()->model()->rowCount() >= 2);
        QCOMPARE(static_cast<size_t>(frame.JobList()->model()->rowCount()),
                 frame.Doc().pages.size());
        QCOMPARE(frame.GraphicView()->CurrentPage(), 0);
        QCoreApplication::processEvents();
        const QImage after = frame.GraphicView()->grab().toImage();
        QVERIFY(after != before);
        // Saving an image does not create missing directories, so the folder has to be there
        // first.
        QDir().mkpath(QStringLiteral(QUORLAX_ARTEFACTS_DIR));
        QVERIFY(frame.grab().save(QStringLiteral(QUORLAX_ARTEFACTS_DIR "/frame_after_scan.png")));
        QVERIFY(messages.texts.empty());  // automatic work reports nothing
    }

    void statusBarSaysWhileTheDataDirectoryIsMissing() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        const QString dir = QString::fromStdString(Settings().DataDir);
        QVERIFY(QDir(dir).removeRecursively());
        // Called straight from the test, with no thread and no waiting: the status text must be in
        // place when it returns. Only the end of the text is compared, which leaves its wording
        // free.
        SendScanDataDir();
        QVERIFY2(frame.statusBar()->currentMessage().endsWith(dir),
                 qPrintable(frame.statusBar()->currentMessage()));
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QDir().mkpath(QStringLiteral(QUORLAX_ARTEFACTS_DIR));
        QVERIFY(frame.grab().save(QStringLiteral(QUORLAX_ARTEFACTS_DIR "/data_dir_missing.png")));
        // With the directory back, one further scan has to take the message away again.
        QVERIFY(QDir().mkpath(dir));
        SendScanDataDir();
        QVERIFY(frame.statusBar()->currentMessage().isEmpty());
    }

    void aboutBoxShowsALinkToTheParameterManual() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QString target;
        // RunCommand stays inside the modal dialog until it closes, so the inspection is queued
        // first and runs in the dialog's own event loop. Without accept() the command would never
        // return. If no about box is active, target stays empty and the final comparison fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                target = box->Link()->Target().toLocalFile();
                QDir().mkpath(QStringLiteral(QUORLAX_ARTEFACTS_DIR));
                box->grab().save(QStringLiteral(QUORLAX_ARTEFACTS_DIR "/about_box.png"));
                box->accept();
            }
        });
        frame.RunCommand(kCmdAbout);
        QCOMPARE(target, clean.appDir.path() + QStringLiteral("/平板喷切参数说明.pdf"));
    }

    void sendProgressShowsTheShareThenHides() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        CSendProgress* progress = frame.Progress();
        QVERIFY(progress->isHidden());
        SetJobThreadExists(true);
        progress->BeginJob();
        // Reports from another thread, as a sending job would. 700 of 2800 is a quarter, so the
        // bar has to reach 25; the value may arrive through the event loop, hence the retrying
        // comparison after the join.
        std::thread worker([progress] { progress->ReportSent(700, 2800); });
        worker.join();
        QTRY_COMPARE(progress->Bar()->value(), 25);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->Label()->text().contains(QStringLiteral("25%")));
        SetJobThreadExists(false);
        progress->EndJob();
        QVERIFY(progress->isHidden());
    }
};

// Supplies main() with an application object. The generated moc file is included below it because
// a Q_OBJECT class declared in a .cpp file needs its meta-object code in the same unit.
QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
