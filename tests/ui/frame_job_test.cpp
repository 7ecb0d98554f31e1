// The main window working pages on the simulated machine over USB: start, job-done event,
// copies, progress, and shutting down while a job runs.
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <chrono>
#include <thread>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/my_commu.h"
#include "core/link/status_thread.h"
#include "core/model/page.h"
#include "core/platform/sleep.h"
#include "sim/machine_model.h"
#include "sim/sim_usb.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// With the startup and confirm times at zero, the pulse rate alone sets how long a simulated job
// lasts: one test passes 1e9 for a short job, the other 2000 for one that outlasts the shutdown.
sim::SimOptions Machine(double pulsesPerSecond) {
    sim::SimOptions options;
    options.timing.startupMs = 0;
    options.timing.confirmMs = 0;
    options.timing.jobPulsesPerSecond = pulsesPerSecond;
    return options;
}

// A simulated machine on the USB link, the program's waits shortened twentyfold.
struct SimulatedMachine {
    explicit SimulatedMachine(double pulsesPerSecond)
        : model(Machine(pulsesPerSecond)), device(model), usb(device) {
        // Each wait asked for in milliseconds sleeps 50 microseconds per millisecond, so a wait of
        // 1000 ms takes 50 ms.
        previous = SetSleeper(
            [](int ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms * 50)); });
        // The transport is made anew only now, with the usb member already built, so that it is
        // created while the simulated device is installed.
        RecreateUsbTransport();
    }
    // The status thread ends first, while the device and the model it may still be talking to
    // exist; the members are destroyed only after this body.
    ~SimulatedMachine() {
        StopStatusThread();
        SetSleeper(previous);
    }
    // The order of these members matters: device is built on model and usb on device, and they are
    // destroyed in reverse.
    sim::MachineModel model;
    sim::SimUsbDevice device;
    sim::ScopedSimulatedUsb usb;
    Sleeper previous;
};

bool MachineReady() {
    return LinkUp == 1 && MachineState == kStateReady;
}

}  // namespace

class FrameJobTest : public QObject {
    Q_OBJECT
  private slots:
    // A page with two copies is worked twice: the first job leaves one copy, the second takes the
    // page out of the list.
    void eachFinishedJobConsumesACopyAndRefreshesTheList() {
        uitest::CleanState clean;
        uitest::Messages messages;
        SimulatedMachine machine(1e9);
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 2, 4000);
        frame.JobList()->RefreshList();
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        QTRY_VERIFY_WITH_TIMEOUT(MachineReady(), 10000);

        frame.RunCommand(kCmdStartWork);
        QVERIFY(frame.Runner().JobThreadExists());
        QVERIFY(frame.Progress()->isVisible());
        const int linkCommands[] = {kCmdConnectUsb, kCmdConnectNet, kCmdReconnect};
        for (int id : linkCommands) {
            QVERIFY2(!frame.CommandAction(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        // Column 1 holds the copies left. The checks below do not wait, so the job thread, the
        // progress display and the link commands must already be back to idle once the 1 shows.
        QTRY_COMPARE_WITH_TIMEOUT(frame.JobList()->model()->index(0, 1).data().toString(),
                                  QStringLiteral("1"), 10000);
        QVERIFY(!frame.Runner().JobThreadExists());
        QVERIFY(frame.Progress()->isHidden());
        for (int id : linkCommands) {
            QVERIFY2(frame.CommandAction(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QCOMPARE(Settings().PollEnabled.load(), 1);

        // A second start needs the machine reported ready again.
        QTRY_VERIFY_WITH_TIMEOUT(MachineReady(), 10000);
        frame.RunCommand(kCmdStartWork);
        QTRY_COMPARE_WITH_TIMEOUT(frame.JobList()->model()->rowCount(), 0, 10000);
        QVERIFY(frame.Doc().pages.empty());
        QVERIFY(messages.texts.empty());
        frame.Shutdown();
    }

    void shutdownWhileAJobRunsDoesNotHangAndLeavesTheMachineWorking() {
        uitest::CleanState clean;
        uitest::Messages messages;
        SimulatedMachine machine(2000);  // a long job
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 1, 30000);  // 750 mm: tens of seconds
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        QTRY_VERIFY_WITH_TIMEOUT(MachineReady(), 10000);
        frame.RunCommand(kCmdStartWork);
        // Just the low four bits of the state are compared, so flags in the upper bits do not
        // matter.
        QTRY_VERIFY_WITH_TIMEOUT((MachineState & 0x0F) == kStateWorking, 10000);

        frame.CloseWithoutAsking();
        QElapsedTimer timer;
        timer.start();
        frame.Shutdown();
        // The limit lies far below the job's own length, so a shutdown that waited for the job to
        // end would fail here.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!StatusThreadRunning());
        QCOMPARE(frame.Doc().pages.size(), size_t{1});  // no job-done handling after the close
        QVERIFY(messages.texts.empty());
    }
};

QTEST_MAIN(FrameJobTest)
#include "frame_job_test.moc"
