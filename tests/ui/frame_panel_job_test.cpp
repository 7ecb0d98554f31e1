// The operator's pause, resume and cancel through the control panel of the main window, against
// the simulated machine over the network link: while the point stream is still being sent, while
// the machine works the job, and after the machine has gone away.
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/control_panel.h"
#include "core/link/status_thread.h"
#include "core/model/page.h"
#include "sim_machine.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/bitmap_button.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// Forty zigzag pen lines of a hundred 1 mm steps: about 4000 points, some 35 chunks of stream.
void AddZigzagPage(CQuorlaxDoc& doc) {
    auto page = std::make_unique<COnePage>();
    page->Name = "zigzag.plt";
    page->PageNumber = 1;
    page->Copies = 1;
    for (int c = 0; c < 40; ++c) {
        CCurve& curve = page->AppendNewCurve();
        curve.ToolType = ToolPen;
        for (int i = 0; i < 100; ++i) {
            curve.Points.push_back({i * 40, c * 80 + (i % 2) * 40});
        }
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

// The main window with its status thread, beside a simulated machine it has connected to.
struct Rig {
    // A machine whose jobs run at the given speed; replyDelayMs slows every reply, the
    // acknowledgements of the point stream's chunks included, so that sending a big page takes
    // about a second.
    explicit Rig(double pulsesPerSecond, int replyDelayMs = 0) : sim(pulsesPerSecond) {
        sim::SimFaults faults;
        faults.delayMs = replyDelayMs;
        sim.Model().SetFaults(faults);
        Settings().ConnectViaNet = 1;  // the clean state came after the machine
        Settings().FirstPageConfirm = 0;
        frame.show();
    }
    ~Rig() { frame.Shutdown(); }

    // Shows the job list and lets the status thread connect to the machine.
    bool ListAndConnect() {
        frame.JobList()->RefreshList();
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
    }
    CMyDlgBar& Panel() { return *qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget()); }
    QString StateText() { return static_cast<QLabel*>(Panel().Control(kIdPanelStateText))->text(); }
    bool Enabled(int id) { return Panel().Control(id)->isEnabled(); }
    // Clicks a panel button as the operator does, once the panel has enabled it.
    bool Click(int id) {
        if (!QTest::qWaitFor([&] { return Enabled(id); }, 5000)) {
            return false;
        }
        QTest::mouseClick(Panel().Control(id), Qt::LeftButton);
        return true;
    }
    QString ProgressText() const { return frame.Progress()->Label()->text(); }
    bool JobRunning() { return frame.Runner().JobThreadExists(); }
    bool MachineIn(uint8_t state) { return sim.Model().State() == state; }
    QString CopiesOfRow(int row) {
        return frame.JobList()->model()->index(row, 1).data().toString();
    }

    uitest::SimMachine sim;
    uitest::CleanState clean;
    uitest::MessageLog messages;
    CMainFrame frame{CMainFrame::Options{false}};
};

// Codes the machine received from the first command 16 on.
std::vector<uint8_t> CodesFromBegin(sim::MachineModel& model) {
    const std::vector<uint8_t> codes = model.Codes();
    auto begin = std::find(codes.begin(), codes.end(), CMD_JOB_BEGIN);
    return std::vector<uint8_t>(begin, codes.end());
}

// Every command 16 is followed by the start command and nothing else, and the machine never had
// to drop a reception.
bool NothingBetweenBeginAndStart(sim::MachineModel& model) {
    const std::vector<uint8_t> codes = model.Codes();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == CMD_JOB_BEGIN &&
            (i + 1 >= codes.size() ||
             (codes[i + 1] != CMD_START_NOW && codes[i + 1] != CMD_START_AFTER_CONFIRM))) {
            return false;
        }
    }
    return model.AbortedReceptions() == 0;
}

size_t Count(const std::vector<uint8_t>& codes, uint8_t code) {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

}  // namespace

class FramePanelJobTest : public QObject {
    Q_OBJECT
  private slots:
    // While the machine works: pause holds the head, the start button resumes, the job ends once
    // and consumes one copy.
    void pauseAndResumeWhileTheMachineWorks() {
        Rig rig(8000);  // about two seconds of work
        uitest::AddLinePage(rig.frame.Doc(), 2, 4000);
        QVERIFY(rig.ListAndConnect());

        QVERIFY(rig.Click(kIdStartWork));
        QVERIFY(rig.JobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);
        QVERIFY(!rig.Enabled(kIdStartWork));
        QVERIFY(rig.Click(kIdPauseWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStatePaused), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("暂停中.."), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.ProgressText(), QStringLiteral("机器已暂停"), 2000);
        QTRY_VERIFY(rig.Enabled(kIdStartWork) && !rig.Enabled(kIdPauseWork));
        QVERIFY(rig.Enabled(kIdCancelJob));
        uitest::SaveScreenshot(rig.frame, QStringLiteral("panel_job_paused.png"));
        const auto held = rig.sim.Model().HeadPosition();
        QTest::qWait(400);
        QCOMPARE(rig.sim.Model().HeadPosition(), held);
        // The row of the paused page stays marked with the copy it works.
        QCOMPARE(rig.CopiesOfRow(0), QStringLiteral("2  (加工中 1/2)"));

        QVERIFY(rig.Click(kIdStartWork));  // resumes
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("工作中..."), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);

        QCOMPARE(rig.CopiesOfRow(0), QStringLiteral("1"));
        QCOMPARE(rig.sim.Model().JobsStarted(), 1);
        QCOMPARE(rig.sim.Model().JobsFinished(), 1);
        QVERIFY(rig.MachineIn(kStateReady));
        QVERIFY(rig.sim.Model().HeadPosition() != held);
        const std::vector<uint8_t> codes = CodesFromBegin(rig.sim.Model());
        QCOMPARE(Count(codes, CMD_PAUSE), size_t{1});
        QCOMPARE(Count(codes, CMD_RESUME), size_t{1});
        QCOMPARE(Count(codes, CMD_CANCEL), size_t{0});
        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QVERIFY(rig.frame.Progress()->isHidden());
        QCOMPARE(Settings().PollEnabled.load(), 1);
        QVERIFY(rig.messages.requests.empty());
    }

    // Cancel while the machine works: confirmed, the machine stops at once and is told twice,
    // and the job list is cleared as after every cancel.
    void cancelWhileTheMachineWorks() {
        Rig rig(8000);
        uitest::AddLinePage(rig.frame.Doc(), 3, 4000);
        uitest::AddLinePage(rig.frame.Doc(), 1, 400);
        QVERIFY(rig.ListAndConnect());

        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("工作中..."), 2000);
        QVERIFY(rig.Click(kIdCancelJob));
        QCOMPARE(rig.messages.Texts(), QStringList{QStringLiteral("是否取消？")});
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 3000);

        QVERIFY(rig.MachineIn(kStateReady));
        QVERIFY(rig.frame.Doc().pages.empty());
        QCOMPARE(rig.frame.JobList()->model()->rowCount(), 0);
        QVERIFY(rig.frame.Runner().LastCancelConfirmed());
        QCOMPARE(rig.frame.Runner().LastOutcome().doneCode, kJobDoneCancelled);
        QCOMPARE(rig.sim.Model().JobsStarted(), 1);
        QCOMPARE(rig.sim.Model().JobsFinished(), 0);
        const std::vector<uint8_t> codes = CodesFromBegin(rig.sim.Model());
        QCOMPARE(Count(codes, CMD_CANCEL), size_t{2});
        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QTRY_VERIFY(!rig.Enabled(kIdCancelJob) && !rig.Enabled(kIdPauseWork));
        QVERIFY(rig.frame.Progress()->isHidden());
        QCOMPARE(rig.messages.requests.size(), size_t{1});
    }

    // A pause asked for while the stream goes out is refused, by its key as by the panel's
    // button, which is off then; once the machine works the pause holds it. Nothing falls between
    // the begin command, the stream and the start.
    void pauseAskedWhileSendingWaitsForTheMachineToWork() {
        Rig rig(400000, 30);
        AddZigzagPage(rig.frame.Doc());
        QVERIFY(rig.ListAndConnect());

        QVERIFY(rig.Click(kIdStartWork));
        // The status bar's text and bar tell the same from the start on.
        QCOMPARE(rig.ProgressText(), QStringLiteral("正在发送数据 0%"));
        QCOMPARE(rig.frame.Progress()->Bar()->value(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.Model().Receiving(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.frame.Progress()->Bar()->value() > 0, 3000);
        QCOMPARE(rig.ProgressText(),
                 QStringLiteral("正在发送数据 %1%").arg(rig.frame.Progress()->Bar()->value()));
        QTRY_VERIFY(!rig.Enabled(kIdPauseWork) && rig.Enabled(kIdCancelJob));
        QVERIFY(!rig.Enabled(kIdPenDown) && !rig.Enabled(kIdJogLeft));
        uitest::SaveScreenshot(rig.frame, QStringLiteral("panel_job_sending.png"));
        QVERIFY(!rig.frame.CommandAction(kCmdPauseWork)->isEnabled());
        rig.frame.Handlers().PauseCommand();   // as a key pressed before the refresh would
        QVERIFY(rig.sim.Model().Receiving());  // the request was made while sending
        QCOMPARE(rig.frame.Runner().PendingRequest(), kJobRequestNone);

        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);
        QVERIFY(rig.Click(kIdPauseWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStatePaused), 5000);
        QCOMPARE(rig.sim.Model().JobsStarted(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("暂停中.."), 2000);
        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);

        QVERIFY(rig.frame.Doc().pages.empty());
        QCOMPARE(rig.sim.Model().JobsStarted(), 1);
        QCOMPARE(rig.sim.Model().JobsFinished(), 1);
        QVERIFY(rig.MachineIn(kStateReady));
        QVERIFY(rig.sim.Model().BulkSizes().size() > 20);
        const std::vector<uint8_t> codes = CodesFromBegin(rig.sim.Model());
        QVERIFY(codes.size() > 2);
        QCOMPARE(codes[1], uint8_t{CMD_START_NOW});
        QCOMPARE(Count(codes, CMD_PAUSE), size_t{1});
        QCOMPARE(Count(codes, CMD_RESUME), size_t{1});
        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QVERIFY(rig.messages.requests.empty());
    }

    // Cancel pressed while the stream goes out: the machine gets the whole stream and its start,
    // then the cancel at the first state query; the job is not worked to its end.
    void cancelWhileSendingStopsTheJobAtItsStart() {
        Rig rig(400000, 30);
        AddZigzagPage(rig.frame.Doc());
        rig.frame.Doc().SetCopies(0, 2);
        QVERIFY(rig.ListAndConnect());

        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.Model().Receiving(), 3000);
        QVERIFY(rig.Click(kIdCancelJob));
        QVERIFY(rig.sim.Model().Receiving());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 5000);

        QCOMPARE(rig.messages.Texts(), QStringList{QStringLiteral("是否取消？")});
        QVERIFY(rig.frame.Doc().pages.empty());
        QVERIFY(rig.MachineIn(kStateReady));
        QCOMPARE(rig.sim.Model().JobsStarted(), 1);
        QCOMPARE(rig.sim.Model().JobsFinished(), 0);
        const std::vector<uint8_t> codes = CodesFromBegin(rig.sim.Model());
        QVERIFY(codes.size() > 2);
        QCOMPARE(codes[1], uint8_t{CMD_START_NOW});
        QCOMPARE(Count(codes, CMD_CANCEL), size_t{2});
        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QVERIFY(rig.frame.Runner().LastCancelConfirmed());
    }

    // The panel's enabling follows the machine on a timer, so right after a start a tool box can
    // still look enabled: a click on it then sends nothing into the job's stream.
    void toolClickedRightAfterTheStartSendsNothingIntoTheJob() {
        Rig rig(400000, 30);
        AddZigzagPage(rig.frame.Doc());
        QVERIFY(rig.ListAndConnect());
        auto* pen = qobject_cast<QCheckBox*>(rig.Panel().Control(kIdPenDown));
        QTRY_VERIFY(pen->isEnabled());

        QVERIFY(rig.Click(kIdStartWork));
        // No events are handled meanwhile, so the panel still shows what it showed before.
        QElapsedTimer waited;
        waited.start();
        while (!rig.sim.Model().Receiving() && waited.elapsed() < 3000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY(rig.sim.Model().Receiving());
        QVERIFY(pen->isEnabled());
        QTest::mouseClick(pen, Qt::LeftButton);
        QVERIFY(!pen->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);

        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QCOMPARE(Count(rig.sim.Model().Codes(), CMD_PEN_DOWN), size_t{0});
        QCOMPARE(rig.sim.Model().JobsFinished(), 1);
        QVERIFY(rig.messages.requests.empty());
    }

    // A machine answering late, within the link's time-out, while the status thread polls it: a
    // tool clicked leaves the window free (neither the status exchange under way nor the
    // command's reply is waited for on it), and no start, by button or key, comes in before the
    // command has its answer.
    void toolClickedOnALateMachineLeavesTheWindowFreeAndHoldsTheStart() {
        Rig rig(400000);
        AddZigzagPage(rig.frame.Doc());
        SetEthReceiveTimeoutMs(2000);
        QVERIFY(rig.ListAndConnect());
        auto* pen = qobject_cast<QCheckBox*>(rig.Panel().Control(kIdPenDown));
        QTRY_VERIFY(pen->isEnabled());
        sim::SimFaults faults;
        faults.delayMs = 900;
        rig.sim.Model().SetFaults(faults);
        QTest::qWait(100);  // a status exchange is under way

        QElapsedTimer click;
        click.start();
        pen->click();
        const qint64 clickMs = click.elapsed();
        QVERIFY(!rig.Enabled(kIdStartWork));
        QTest::mouseClick(rig.Panel().Control(kIdStartWork), Qt::LeftButton);
        rig.frame.CommandAction(kCmdStartWork)->trigger();
        QVERIFY(!rig.JobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Panel().CommandsPending(), 10000);
        QVERIFY2(clickMs < 200, qPrintable(QString::number(clickMs)));
        QVERIFY(!rig.JobRunning());

        rig.sim.Model().SetFaults(sim::SimFaults{});
        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);
        const std::vector<uint8_t> codes = rig.sim.Model().Codes();
        const auto penDown = std::find(codes.begin(), codes.end(), CMD_PEN_DOWN);
        QVERIFY(penDown < std::find(codes.begin(), codes.end(), CMD_JOB_BEGIN));
        QVERIFY(NothingBetweenBeginAndStart(rig.sim.Model()));
        QCOMPARE(rig.sim.Model().JobsFinished(), 1);
    }

    // Start, pause and cancel by key, by the menus and the tray's menu follow the panel's buttons:
    // on an idle machine F7 asks nothing, keeps the list and sends no cancel; during a job the
    // keys act as the buttons do.
    void workKeysAndTheTrayFollowThePanelsButtons() {
        Rig rig(8000);
        uitest::AddLinePage(rig.frame.Doc(), 2, 4000);
        QVERIFY(rig.ListAndConnect());
        rig.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
        QMenu* tray = rig.frame.Feedback()->TrayMenu();
        auto same = [&] {
            for (int id : {kCmdStartWork, kCmdPauseWork, kCmdCancelWork}) {
                QAction* action = rig.frame.CommandAction(id);
                if (!tray->actions().contains(action) || action->isEnabled() != rig.Enabled(id)) {
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY(rig.Enabled(kIdStartWork) && !rig.Enabled(kIdCancelJob));
        QTRY_VERIFY(same());

        auto key = [&](Qt::Key k) { QTest::keyClick(rig.frame.GraphicView(), k); };
        key(Qt::Key_F7);
        key(Qt::Key_F6);
        rig.frame.Handlers().CancelCommand();  // as a key pressed before the refresh would
        QVERIFY(rig.messages.requests.empty());
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{1});
        QCOMPARE(Count(rig.sim.Model().Codes(), CMD_CANCEL), size_t{0});
        QCOMPARE(Count(rig.sim.Model().Codes(), CMD_PAUSE), size_t{0});

        key(Qt::Key_F5);
        QVERIFY(rig.JobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);
        QTRY_VERIFY(rig.Enabled(kIdPauseWork) && rig.Enabled(kIdCancelJob) && same());
        key(Qt::Key_F6);
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStatePaused), 2000);
        QTRY_VERIFY(!rig.Enabled(kIdPauseWork) && same());
        key(Qt::Key_F7);
        QCOMPARE(rig.messages.Texts(), QStringList{QStringLiteral("是否取消？")});
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 3000);
        QVERIFY(rig.frame.Doc().pages.empty());
        QTRY_VERIFY(!rig.Enabled(kIdCancelJob) && same());
    }

    // Copies entered while the job ends go to the page chosen, not to the one that has moved
    // into its row.
    void copiesEnteredWhileTheJobEndsGoToTheChosenPage() {
        Rig rig(8000);
        uitest::AddLinePage(rig.frame.Doc(), 1, 4000);  // worked once, then off the list
        uitest::AddLinePage(rig.frame.Doc(), 1, 400);   // chosen
        uitest::AddLinePage(rig.frame.Doc(), 1, 400);
        QVERIFY(rig.ListAndConnect());
        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);

        rig.frame.JobList()->SelectRow(1);
        rig.frame.JobList()->SetCopiesAsker([&](QWidget*, double current) {
            // The dialog is modal: the window handles its events while the operator types.
            if (!QTest::qWaitFor([&] { return !rig.JobRunning(); }, 10000)) {
                return std::optional<double>();
            }
            return std::optional<double>(current + 4);
        });
        rig.frame.RunCommand(kCmdListCopies);

        QVERIFY(!rig.JobRunning());
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{2});
        QCOMPARE(rig.CopiesOfRow(0), QStringLiteral("5"));
        QCOMPARE(rig.CopiesOfRow(1), QStringLiteral("1"));

        // A page gone meanwhile gets nothing, and no other page does.
        rig.frame.JobList()->SelectRow(1);
        rig.frame.JobList()->SetCopiesAsker([&](QWidget*, double) {
            rig.frame.Doc().DeletePage(1);
            return std::optional<double>(9);
        });
        rig.frame.RunCommand(kCmdListCopies);
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{1});
        QCOMPARE(rig.CopiesOfRow(0), QStringLiteral("5"));
    }

    // The machine parameters open while a job ends: once closed, status polling is on again, so
    // the panel follows the machine and a lost link is seen.
    void machineParametersOpenWhileTheJobEndsLeavePollingOn() {
        Rig rig(8000);
        uitest::AddLinePage(rig.frame.Doc(), 1, 4000);
        QVERIFY(rig.ListAndConnect());
        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);
        QCOMPARE(Settings().PollEnabled.load(), 0);  // the job's

        bool closed = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) {
                return;
            }
            closed = QTest::qWaitFor([&] { return !rig.JobRunning(); }, 10000);
            dialog->close();
        });
        rig.frame.RunCommand(kCmdMachineParams);
        QVERIFY(closed);
        QCOMPARE(Settings().PollEnabled.load(), 1);

        rig.sim.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("未连接..."), 5000);
    }

    // The machine goes away in the middle of a job: the panel shows the loss, and a cancel ends
    // the wait within seconds, reported as not delivered.
    void cancelWhileTheMachineIsUnreachableEndsWithinSeconds() {
        Rig rig(4000);  // a job of some seconds
        uitest::AddLinePage(rig.frame.Doc(), 2, 4000);
        QVERIFY(rig.ListAndConnect());
        QVERIFY(rig.Click(kIdStartWork));
        QTRY_VERIFY_WITH_TIMEOUT(rig.MachineIn(kStateWorking), 5000);

        rig.sim.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("未连接..."), 3000);
        QCOMPARE(LinkUp.load(), 0);
        QVERIFY(rig.JobRunning());
        QVERIFY(rig.Enabled(kIdCancelJob));
        QVERIFY(!rig.Enabled(kIdStartWork) && !rig.Enabled(kIdPauseWork));
        uitest::SaveScreenshot(rig.frame, QStringLiteral("panel_job_link_lost.png"));

        QElapsedTimer waited;
        waited.start();
        QVERIFY(rig.Click(kIdCancelJob));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 6000);
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));

        QCOMPARE(rig.messages.Texts(),
                 (QStringList{QStringLiteral("是否取消？"), QString::fromUtf8(kCancelNotToldZh)}));
        QVERIFY(!rig.frame.Runner().LastCancelConfirmed());
        QCOMPARE(rig.frame.Runner().LastOutcome().doneCode, kJobDoneCancelled);
        QVERIFY(rig.frame.Doc().pages.empty());
        QVERIFY(rig.frame.Progress()->isHidden());
        QTRY_VERIFY(!rig.Enabled(kIdCancelJob));
    }
};

QTEST_MAIN(FramePanelJobTest)
#include "frame_panel_job_test.moc"
