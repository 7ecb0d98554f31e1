// The whole program (start-up, window, message loop, exit) and the main window's close path:
// closing while the simulated machine works a job, exit while the status thread waits in an
// event for the window thread, and the note about pages restored from the recovery copy.
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/link/status_thread.h"
#include "program_run.h"
#include "sim_machine.h"
#include "ui/app/startup.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;
using uitest::Frame;
using uitest::OpenMessageBox;
using uitest::ProgramRun;
using uitest::RunProgram;

namespace {

QString TestPlot(const char* name) {
    return QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/") + QString::fromLatin1(name);
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// setting.ini of a program on the network link to 127.0.0.1 with its data directory.
QString SettingsText(const QString& appDir, const QString& more) {
    return QStringLiteral("[Para]\nConnectViaNet=1\nMachineIP=16777343\nDataDir=") + appDir +
           QStringLiteral("/plot/\n") + more;
}

// Closes the window from the event loop, as the operator's click would, not from inside the
// caller (the close may ask and wait for an answer).
void CloseLater(CMainFrame* frame) {
    QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

// Ends the test program when it is not disarmed in time, so that a deadlock fails the test
// with a message instead of hanging the run.
class Watchdog {
  public:
    Watchdog(int timeoutMs, const char* what)
        : thread_([this, timeoutMs, what] {
              std::unique_lock lock(mutex_);
              if (!disarmed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return done_; })) {
                  std::fprintf(stderr, "FAIL: no end after %d ms: %s (round %d)\n", timeoutMs, what,
                               round.load());
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        disarmed_.notify_all();
        thread_.join();
    }
    std::atomic<int> round{0};

  private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

class AppExitTest : public QObject {
    Q_OBJECT
  private slots:
    // The close asks while a job runs. No: the window stays and the job goes on. Yes: the
    // program ends through its close path, writes setting.ini and leaves the job to the machine,
    // which finishes it (nothing cancels it).
    void closingDuringAJobAsksAndLeavesTheJobToTheMachine() {
        uitest::CleanState clean;
        uitest::SimMachine machine(100000);  // the test plot takes a few seconds
        QVERIFY(machine.Started());
        sim::MachineModel& model = machine.Model();
        const QString dir = clean.appDir.path();
        WriteText(dir + QStringLiteral("/setting.ini"),
                  SettingsText(dir, QStringLiteral("AutoStartWork=1\nFirstPageConfirm=0\n")));
        QVERIFY(QFile::copy(TestPlot("10x10.plt"), dir + QStringLiteral("/a.part")));
        QVERIFY(
            QFile::rename(dir + QStringLiteral("/a.part"), dir + QStringLiteral("/plot/a.plt")));

        int phase = 0;
        QStringList asked;
        bool stayed = false;
        bool jobWentOn = false;
        std::pair<int32_t, int32_t> headWhenAsked;
        QElapsedTimer sinceNo;
        const auto step = [&] {
            CMainFrame* frame = Frame();
            QMessageBox* box = OpenMessageBox();
            if (frame == nullptr) {
                return;
            }
            switch (phase) {
                case 0:
                    if (frame->Runner().JobThreadExists() && model.State() == kStateWorking) {
                        CloseLater(frame);
                        phase = 1;
                    }
                    break;
                case 1:
                case 3:
                    if (box != nullptr) {
                        asked << box->windowTitle() + QLatin1Char('|') + box->text();
                        if (phase == 1) {
                            uitest::SaveScreenshot(*box, QStringLiteral("close_during_job.png"));
                            headWhenAsked = model.HeadPosition();
                            sinceNo.start();
                        }
                        box->button(phase == 1 ? QMessageBox::Cancel : QMessageBox::Ok)->click();
                        ++phase;
                    }
                    break;
                case 2:
                    if (box == nullptr && sinceNo.elapsed() >= 300) {
                        stayed = frame->isVisible();
                        jobWentOn = frame->Runner().JobThreadExists() &&
                                    model.State() == kStateWorking &&
                                    model.HeadPosition() != headWhenAsked;
                        CloseLater(frame);
                        phase = 3;
                    }
                    break;
                default:
                    break;
            }
        };
        const ProgramRun run = RunProgram(dir, step, 30000);

        QVERIFY(!run.timedOut);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(phase, 4);
        const QString question =
            QStringLiteral("提示|机器正在运行,强行关闭可能造成死机!\n是否继续?");
        QCOMPARE(asked, QStringList({question, question}));
        QVERIFY(stayed);
        QVERIFY(jobWentOn);
        // Written at exit, completely: keys the file did not have are there now.
        const QString ini = ReadText(dir + QStringLiteral("/setting.ini"));
        QVERIFY2(ini.contains(QStringLiteral("\nFindOutline=0\n")), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("\nAutoStartWork=1\n")), qPrintable(ini));
        // Nobody talks to the machine any more; it finishes the job on its own.
        QTRY_COMPARE_WITH_TIMEOUT(model.State(), kStateReady, 15000);
        QCOMPARE(model.JobsStarted(), 1);
        const std::vector<uint8_t> codes = model.Codes();
        QCOMPARE(std::count(codes.begin(), codes.end(), CMD_CANCEL), 0);
    }

    // The status thread hands its events to the window thread with a blocking send. Exit at
    // any moment of its cycle, also while it waits in such an event, ends without a deadlock.
    void exitWhileTheStatusThreadWaitsInAnEventNeverHangs() {
        uitest::CleanState clean;
        uitest::SimMachine machine;
        QVERIFY(machine.Started());
        constexpr int kRounds = 80;
        Watchdog watchdog(60000, "exit while the status thread waits in an event");
        QElapsedTimer timer;
        timer.start();
        for (int round = 0; round < kRounds; ++round) {
            watchdog.round = round;
            CMainFrame frame(CMainFrame::Options{false});
            frame.show();
            // Odd rounds poll the ready machine (ready events and ticks), even ones only tick.
            Settings().SetPolling(round % 2);
            StartStatusThread(StatusTiming{1, 2, 1, 2});
            QElapsedTimer started;
            started.start();
            while (StatusCycles() < 2 && started.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
            }
            QVERIFY(StatusCycles() >= 2);
            // The window thread stops handling events for 0 to 9 ms, so the close falls before,
            // inside or after the thread's event, each time at another moment of its cycle (from
            // 3 ms on, the thread waits in the event of its next cycle).
            std::this_thread::sleep_for(std::chrono::microseconds((round * 730) % 9000));
            switch (round % 3) {
                case 0:
                    QVERIFY(frame.close());
                    break;
                case 1:
                    frame.CloseWithoutAsking();
                    break;
                default:
                    break;  // the window is destroyed open
            }
            if (round % 4 == 0) {
                frame.Shutdown();
                QVERIFY(!StatusThreadRunning());
            }
        }
        QVERIFY(!StatusThreadRunning());
        qInfo("%d rounds of exit in %lld ms", kRounds, static_cast<long long>(timer.elapsed()));
    }

    // Pages found in the recovery copy at start-up are restored, and a message says how many.
    void restoredPagesAreToldAtStartUp() {
        uitest::CleanState clean;
        SetMachinePortOverride(1);  // no machine: nothing listens there
        const QString dir = clean.appDir.path();
        WriteText(dir + QStringLiteral("/setting.ini"),
                  SettingsText(dir, QStringLiteral("AutoStartWork=0\n")));
        CQuorlaxDoc saved;
        for (const char* plot : {"10x10.plt", "20x20.plt", "30x30.plt"}) {
            QCOMPARE(saved.AddPlotFile(TestPlot(plot).toStdString(), AfterRead::Keep), 0);
        }
        const std::string recovery = RecoveryPath(dir.toStdString() + "/");
        QVERIFY(WriteRecoveryFile(recovery, saved.pages.List()));

        QString note;
        QString held;
        int rows = -1;
        const auto step = [&] {
            CMainFrame* frame = Frame();
            if (frame == nullptr) {
                return;
            }
            if (QMessageBox* box = OpenMessageBox(); box != nullptr && note.isEmpty()) {
                note = box->text();
                QVERIFY(uitest::SaveScreenshot(*box, QStringLiteral("recovery_note.png")));
                box->button(QMessageBox::Ok)->click();
            } else if (box != nullptr && rows >= 0 && held.isEmpty()) {
                // Closed with pages left: they are kept, and the operator is told where.
                held = box->text();
                QVERIFY(uitest::SaveScreenshot(*box, QStringLiteral("held_at_exit.png")));
                box->button(QMessageBox::Ok)->click();
            } else if (!note.isEmpty() && OpenMessageBox() == nullptr && rows < 0) {
                rows = frame->JobList()->model()->rowCount();
                QVERIFY(uitest::SaveScreenshot(*frame, QStringLiteral("recovery_restored.png")));
                CloseLater(frame);
            }
        };
        const ProgramRun run = RunProgram(dir, step, 20000);
        SetMachinePortOverride(0);

        QVERIFY(!run.timedOut);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(note, QStringLiteral("上次运行异常结束，已恢复作业列表：3"));
        QCOMPARE(rows, 3);
        QVERIFY(!QFile::exists(QString::fromStdString(recovery)));  // a clean exit removes it
        QVERIFY2(held.contains(dir + QStringLiteral("/held/")), qPrintable(held));
    }
};

QTEST_MAIN(AppExitTest)
#include "app_exit_test.moc"
