// Files reaching the main window from the desktop: the command line, a second start, drag and
// drop, the recent-files menu, and the window's remembered place.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/status_thread.h"
#include "program_run.h"
#include "sim_machine.h"
#include "ui/frame/file_intake.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/window_place.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

QString TestPlot(const char* name) {
    return QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/") + QString::fromLatin1(name);
}

QString Fixture(const char* name) {
    return QStringLiteral(QUORLAX_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Copies the names in list order, so the result can still be compared after the window and its
// document are gone.
std::vector<std::string> PageNames(const CQuorlaxDoc& doc) {
    std::vector<std::string> names;
    for (const auto& page : doc.pages) {
        names.push_back(page->Name);
    }
    return names;
}

// Drags the files onto the window and drops them there, as a file manager does.
bool DropFiles(QWidget& target, const QStringList& files) {
    // Lives on the stack, which is enough because sendEvent returns after the event has been
    // handled, so both events are finished before the data goes.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) {
        urls << QUrl::fromLocalFile(f);
    }
    data.setUrls(urls);
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // A widget that refuses the drag gets no drop from Qt, so the drop event is not sent and the
    // refusal is reported.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    // Tells that the drop was taken, not that the files are in the list: they are read afterwards,
    // so callers have to wait for the pages.
    return drop.isAccepted();
}

// Reads the path kept in each action's data and not the visible label. The order is that of the
// menu, with the latest file first.
QStringList RecentEntries(const CFileIntake& intake) {
    QStringList entries;
    for (const QAction* a : intake.RecentMenu()->actions()) {
        entries << a->data().toString();
    }
    return entries;
}

}  // namespace

class FileIntakeTest : public QObject {
    Q_OBJECT
  private slots:
    // The desktop's "open with" passes the files: archives open first (they replace the list),
    // then the plot files are added in their order, and the window comes up with all of them.
    void filesOnTheCommandLineAreAddedArchiveFirstThenPlotFilesInOrder() {
        uitest::CleanState clean;
        const QString app = clean.appDir.path();
        std::vector<std::string> names;
        QStringList messages;
        auto step = [&] {
            if (QMessageBox* box = uitest::OpenMessageBox()) {
                // After the close, the box says where the pages left in the list were kept.
                if (names.empty()) {
                    messages << box->text() + QStringLiteral(" / ") + box->informativeText();
                }
                box->button(QMessageBox::Ok)->click();
                return;
            }
            CMainFrame* frame = uitest::Frame();
            if (frame != nullptr && frame->isVisible() && names.empty() && !messages.isEmpty()) {
                names = PageNames(frame->Doc());
                QTimer::singleShot(0, frame, [frame] { frame->close(); });
            }
        };
        const uitest::ProgramRun run =
            uitest::RunProgram(app, step, 20000,
                               {TestPlot("20x20.plt"), Fixture("archive/good_two_pages.bin"),
                                Fixture("plt/square.plt"), app + QStringLiteral("/missing.plt")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.timedOut);
        QCOMPARE(names.size(), size_t{4});
        QCOMPARE(names[2], std::string("20x20.plt"));
        QCOMPARE(names[3], std::string("square.plt"));
        // missing.plt: the design's message, the file and the reason beneath it.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("文件打开失败! / missing.plt: ")),
                 qPrintable(messages[0]));
        QVERIFY(messages[0].size() > QStringLiteral("文件打开失败! / missing.plt: ").size());
        // The window's place and the files read are remembered for the next run.
        const CWindowMemory memory(Settings().AppDir);
        QVERIFY(memory.normal.has_value());
        QCOMPARE(memory.RecentFiles().size(), size_t{2});
        QCOMPARE(memory.RecentFiles()[0], Fixture("plt/square.plt").toStdString());
    }

    // A second start with two files hands them to the running window and ends with 0; the
    // window adds both and stays the only one.
    void aSecondStartHandsItsFilesToTheRunningWindow() {
        uitest::CleanState clean;
        const QString app = clean.appDir.path();
        // Declared outside the step, because the process has to live on from one call to the next.
        QProcess second;
        std::vector<std::string> names;
        int windows = 0;
        auto step = [&] {
            CMainFrame* frame = uitest::Frame();
            if (frame == nullptr || !frame->isVisible()) {
                return;
            }
            // A process that was not started and one that has ended are both NotRunning with exit
            // code 0. The empty program name tells them apart, so the second start happens once.
            if (second.state() == QProcess::NotRunning && second.exitCode() == 0 &&
                second.program().isEmpty()) {
                // Started when the first window is visible, so there is a running window to take
                // the files.
                second.start(QStringLiteral(QUORLAX_BIN_DIR "/quorlax"),
                             {TestPlot("10x10.plt"), TestPlot("30x30.plt")});
                return;
            }
            if (QMessageBox* box = uitest::OpenMessageBox(); box != nullptr && !names.empty()) {
                box->button(QMessageBox::Ok)->click();  // where the pages left were kept
                return;
            }
            // Waits for both the end of the second process and the arrival of two pages, as either
            // may come first.
            if (second.state() == QProcess::NotRunning && frame->Doc().pages.size() == 2 &&
                names.empty()) {
                names = PageNames(frame->Doc());
                // Counts the main windows in this process, to show that the files handed over did
                // not open another one here.
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    windows += qobject_cast<CMainFrame*>(w) != nullptr ? 1 : 0;
                }
                QTimer::singleShot(0, frame, [frame] { frame->close(); });
            }
        };
        const uitest::ProgramRun run = uitest::RunProgram(app, step, 30000);
        QVERIFY(!run.timedOut);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(names, (std::vector<std::string>{"10x10.plt", "30x30.plt"}));
        QCOMPARE(windows, 1);
    }

    void droppedFilesAreAddedInOrderAndOtherDropsAreRefused() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QVERIFY(DropFiles(frame, {TestPlot("10x10.plt"), Fixture("plt/square.plt")}));
        // The files are read after the drop has returned, so the page count is polled until both
        // are in.
        QTRY_COMPARE(frame.Doc().pages.size(), size_t{2});
        QCOMPARE(PageNames(frame.Doc()), (std::vector<std::string>{"10x10.plt", "square.plt"}));
        QCOMPARE(RecentEntries(*frame.Intake()).value(0), Fixture("plt/square.plt"));

        // The text is made of plot commands, but a drop has to bring files: it is turned away when
        // the drag enters, before any drop.
        QMimeData text;
        text.setText(QStringLiteral("IN;PD0,0;"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(!enter.isAccepted());
        // A list of URLs that is empty is refused in the same way, and the check below shows that
        // both refusals are silent.
        QVERIFY(!DropFiles(frame, {}));
        QVERIFY(messages.texts.empty());
        frame.Shutdown();
    }

    // 261 is not refused while a job runs: its file's pages go behind the page being worked.
    // A drop does the same then, and refuses an unreadable file with 261's own message.
    void aDropWhileAJobRunsIsHandledAs261Is() {
        // Created first and so destroyed last: the simulated machine is still there when the
        // window is taken down.
        uitest::SimMachine sim(2000);  // a slow machine: the job runs for many seconds
        uitest::CleanState clean;
        uitest::Messages messages;
        Settings().ConnectViaNet = 1;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 1, 30000);
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        // The job can be started only when the link is up and the machine reports ready, and both
        // come from the status thread some time after it starts.
        QTRY_VERIFY_WITH_TIMEOUT(LinkUp == 1 && MachineState == kStateReady, 10000);
        frame.RunCommand(kCmdStartWork);
        // Without this wait the files could arrive before the job thread exists, and the test
        // would cover the idle case instead.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Runner().JobThreadExists(), 10000);

        frame.SetFileChooser([](int) { return TestPlot("20x20.plt"); });
        frame.RunCommand(kCmdAddPlotFile);
        // The drop is accepted although df1.plt cannot be read: that shows up later, while the
        // file is being read, and is told in a message. The file next to it is added all the same.
        QVERIFY(DropFiles(frame, {TestPlot("10x10.plt"), Fixture("plt/df1.plt")}));
        QTRY_COMPARE(messages.texts.size(), size_t{1});
        QCOMPARE(messages.texts[0], std::string("文件打开失败!"));
        // The job is still running after all three files were handled, so none of them had to wait
        // for its end.
        QVERIFY(frame.Runner().JobThreadExists());
        // line.plt, the page being worked, stays in front. The file of the command and the one
        // that was dropped follow in the order they were given.
        QCOMPARE(PageNames(frame.Doc()),
                 (std::vector<std::string>{"line.plt", "20x20.plt", "10x10.plt"}));
        // The job has not ended, so the window is closed without the question a user would get.
        frame.CloseWithoutAsking();
        frame.Shutdown();
    }

    // A drawing the reader refuses is named with the reader's reason beneath the message, in
    // the display language.
    void aRefusedDropNamesTheFileAndTheReadersReason() {
        const struct {
            int language;
            const char* text;
            const char* detail;
        } cases[] = {
            {0, "文件打开失败!", "block_cycle.dxf: 第 63 行：图块插入了自身：A"},
            {1, "File open failed!", "block_cycle.dxf: line 63: a block inserts itself: A"},
        };
        for (const auto& c : cases) {
            uitest::CleanState clean;
            // A program run before pinned the language it started in.
            SetLanguageSource(&SetDisp().Language);
            SetDisp().Language = c.language;
            uitest::Messages messages;
            CMainFrame frame(CMainFrame::Options{false});
            frame.show();
            QVERIFY(DropFiles(frame, {Fixture("dxf/block_cycle.dxf"), Fixture("plt/square.plt")}));
            QTRY_COMPARE(frame.Doc().pages.size(), size_t{1});
            QCOMPARE(messages.texts, std::vector<std::string>{c.text});
            QCOMPARE(messages.details, std::vector<std::string>{c.detail});
            frame.Shutdown();
        }
    }

    // A pipe dropped (or handed over by a second start) waits for no writer: it is refused with
    // the reader's reason and the files after it are added.
    void aDroppedPipeIsRefusedWithoutWaitingForAWriter() {
        uitest::CleanState clean;
        uitest::Messages messages;
        const std::string fifo = clean.appDir.filePath(QStringLiteral("orders.plt")).toStdString();
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        // Should the window wait in an open of the pipe, a writer comes after a while, so that
        // the test ends and says so.
        std::atomic<bool> waitedFor{false};
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < 60 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                waitedFor = true;
                ::close(fd);
            }
        });
        QVERIFY(DropFiles(frame, {QString::fromStdString(fifo), Fixture("plt/square.plt")}));
        QTRY_COMPARE(frame.Doc().pages.size(), size_t{1});
        done = true;
        writer.join();
        QVERIFY(!waitedFor);
        QCOMPARE(messages.texts, std::vector<std::string>{"文件打开失败!"});
        QVERIFY2(messages.details.at(0).starts_with("orders.plt: "), messages.details[0].c_str());
        frame.Shutdown();
    }

    // Many files handed over at once cost the window thread one write of window.ini, not one
    // a file.
    void manyFilesHandedOverAreRememberedWithOneWrite() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        QStringList files;
        for (int i = 0; i < 40; ++i) {
            files << clean.appDir.filePath(
                QStringLiteral("many%1.plt").arg(i, 2, 10, QLatin1Char('0')));
            QFile f(files.back());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("IN;SP1;PU0,0;PD400,0,400,400;");
        }
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(clean.appDir.path()).constData(),
                                    IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        QVERIFY(frame.Intake()->AddFiles(files));
        int writes = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::strcmp(e->name, "window.ini") == 0) {
                    ++writes;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        ::close(watch);
        QCOMPARE(writes, 1);
        QCOMPARE(RecentEntries(*frame.Intake()).value(0), files.back());
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(frame.Doc().pages.size(), size_t{40});
        frame.Shutdown();
    }

    void theWindowPlaceRoundTripsAndAnOffScreenPlaceFallsBackToMaximised() {
        uitest::CleanState clean;
        const QRect place(40, 50, 620, 420);
        {
            // Each block builds a new window, so the place can reach the later ones only through
            // what this one saves.
            CMainFrame frame(CMainFrame::Options{false});
            frame.setGeometry(place);
            frame.showNormal();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.Splitter()->setSizes({150, 200});
            // Two steps: the first takes the window's place and the splitter into the memory
            // object, the second writes that to disk. The next block needs both.
            NoteWindowPlace(frame, frame.Splitter(), frame.Intake()->Memory());
            QVERIFY(frame.Intake()->Memory().Save());
            frame.Shutdown();
        }
        {
            CMainFrame frame(CMainFrame::Options{false});
            ShowRemembered(frame, frame.Splitter(), frame.Intake()->Memory());
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QVERIFY(!frame.isMaximized());
            QCOMPARE(frame.geometry(), place);
            QCOMPARE(frame.Splitter()->sizes().value(0), 150);
            frame.Shutdown();
        }
        {
            CMainFrame frame(CMainFrame::Options{false});
            // Changes the one flag and keeps the rectangle read from disk. The window has to open
            // maximised and still know the place it returns to.
            frame.Intake()->Memory().maximised = true;
            ShowRemembered(frame, frame.Splitter(), frame.Intake()->Memory());
            // The window system may maximise some time after the show call, so the state is
            // polled.
            QTRY_VERIFY(frame.isMaximized());
            QCOMPARE(frame.normalGeometry(), place);
            frame.Shutdown();
        }
        {
            CMainFrame frame(CMainFrame::Options{false});
            // A corner at 5000, 4000 is taken to lie outside the screen, as if a monitor had been
            // removed. The flag below says not maximised, so a maximised window can only come from
            // the fallback.
            frame.Intake()->Memory().normal = WindowRect{5000, 4000, 620, 420};
            frame.Intake()->Memory().maximised = false;
            ShowRemembered(frame, frame.Splitter(), frame.Intake()->Memory());
            QTRY_VERIFY(frame.isMaximized());
            frame.Shutdown();
        }
    }

    void recentFilesKeepOrderDropDuplicatesStayBoundedAndLoseMissingFiles() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        CFileIntake& intake = *frame.Intake();
        QVERIFY(!intake.RecentMenu()->isEnabled());
        QStringList files;
        // Ten files, two more than the menu holds. After the loop below it lists f9 down to f2,
        // and f0 and f1 have dropped out.
        for (int i = 0; i < 10; ++i) {
            files << clean.appDir.filePath(QStringLiteral("f%1.plt").arg(i));
            QFile f(files.back());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("IN;SP1;PU0,0;PD400,0,400,400;");
        }
        for (const QString& f : files) {
            intake.Remember(f);
        }
        frame.SetFileChooser([&](int) { return files[5]; });
        frame.RunCommand(kCmdAddPlotFile);  // 261 chose it again: to the front, once
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        // f5 moves from the middle to the front and leaves its old place, so there are still eight
        // entries and f2 is not pushed out.
        QCOMPARE(RecentEntries(intake), (QStringList{files[5], files[9], files[8], files[7],
                                                     files[6], files[4], files[3], files[2]}));
        QVERIFY(intake.RecentMenu()->isEnabled());

        // Empties the list, so the page found next can come only from the menu entry.
        frame.Doc().DeleteAllPages();
        // The menu stands at f5, f9, f8 and so on, so index 2 is f8. Opening it moves it to the
        // front.
        intake.RecentMenu()->actions().value(2)->trigger();  // f8
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(PageNames(frame.Doc()), std::vector<std::string>{"f8.plt"});
        QCOMPARE(RecentEntries(intake).value(0), files[8]);

        QFile::remove(files[7]);
        // After that move the menu begins f8, f5, f9, f7, which puts f7 at index 3. The entry is
        // dropped when opening fails, not when the file disappears, and seven are left.
        intake.RecentMenu()->actions().value(3)->trigger();  // f7, gone meanwhile
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(messages.texts, std::vector<std::string>{"文件打开失败!"});
        QVERIFY(!RecentEntries(intake).contains(files[7]));
        QCOMPARE(RecentEntries(intake).size(), 7);
        // Kept in the window's own file, never in setting.ini.
        const CWindowMemory reloaded(Settings().AppDir);
        // Read from disk while the window is still open and before Shutdown, so the list is saved
        // as it changes and not just at the end.
        QCOMPARE(reloaded.RecentFiles().size(), size_t{7});
        QCOMPARE(QString::fromStdString(reloaded.RecentFiles()[0]), files[8]);
        QVERIFY(!QFile::exists(clean.appDir.filePath(QStringLiteral("setting.ini"))));
        frame.Shutdown();
    }
};

QTEST_MAIN(FileIntakeTest)
#include "file_intake_test.moc"
