/*
 * Drives the control panel with mouse events against a simulated machine and checks the command
 * codes that arrive, the labels, the enabled controls and the messages. The rigs build on one
 * another: PanelRig joins the parts, ReadyPanel connects and shows them, and LatePanel delays
 * every reply. Commands are answered while the event loop runs, so a test typically notes the
 * number of codes, acts, waits with Answered and compares what CodesAfter returns. Link state,
 * machine state, head position and settings are shared by the process; after writing them a test
 * calls RefreshStatus for the texts or RefreshEnabling for the controls.
 */
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/document/quorlax_doc.h"
#include "core/frame/control_panel.h"
#include "core/frame/machine_param_fields.h"
#include "core/job/job_runner.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "sim_machine.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/widgets/bitmap_button.h"

using namespace quorlax;
using quorlax::uitest::MessageLog;
using quorlax::uitest::SimMachine;

namespace {

// The cast is unchecked, so the id has to belong to a label.
QString Text(CMyDlgBar& panel, int id) {
    return static_cast<QLabel*>(panel.Control(id))->text();
}

// Gives the codes received since a noted count, which leaves out those from connecting. The list
// is kept in one local so that both iterators belong to the same vector; from must not exceed its
// size.
std::vector<uint8_t> CodesAfter(sim::MachineModel& model, size_t from) {
    const std::vector<uint8_t> codes = model.Codes();
    return std::vector<uint8_t>(codes.begin() + static_cast<long>(from), codes.end());
}

// Lets the event loop run until the machine has answered every command the panel gave.
bool Answered(CMyDlgBar& panel) {
    // Returns false after 10 seconds instead of hanging. Four commands answered one after another
    // at 900 ms each need about 3.6 seconds, so the late rig fits within it.
    return QTest::qWaitFor([&panel] { return !panel.CommandsPending(); }, 10000);
}

// A panel over an empty job list, beside a simulated machine.
struct PanelRig {
    // The order of these members matters: the runner is built over the document and the panel over
    // the runner. Destruction goes the other way, so the panel is gone before the things it was
    // given.
    SimMachine sim;
    CQuorlaxDoc doc;
    CJobRunner runner{doc};
    CMyDlgBar panel{runner};
};

// The same, connected to the machine, shown and enabled for its ready state.
struct ReadyPanel : PanelRig {
    // Runs before the constructor body, so the link is up when the controls are enabled. The
    // result is kept because a check inside a constructor could not end the test; each test
    // verifies it first.
    bool connected = sim.Connect();
    ReadyPanel() {
        panel.show();
        panel.RefreshEnabling();
    }
};

// The same, with every reply 900 ms late, within the link's time-out; polling on.
struct LatePanel : ReadyPanel {
    // ReadyPanel's constructor has already connected with prompt replies; the delay is set last so
    // that it touches only what the test sends. The 2000 ms time-out is more than twice the 900 ms
    // delay, so a late reply is not taken for a lost one.
    LatePanel() {
        Settings().PollEnabled = 1;
        SetEthReceiveTimeoutMs(2000);
        MyEth().Reset();
        sim::SimFaults faults;
        faults.delayMs = 900;
        sim.Model().SetFaults(faults);
    }
};

}  // namespace

class MyDlgBarTest : public QObject {
    Q_OBJECT
  private slots:
    void showsDisconnectedBeforeTheLinkIsUp() {
        PanelRig rig;
        CMyDlgBar& panel = rig.panel;
        // The text before the first refresh has no dots; RefreshStatus then writes the form with
        // them.
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("未连接"));
        QCOMPARE(Text(panel, kIdPanelPositionText), QStringLiteral("位置:"));
        // A position left in the global must not be shown while the link is down: the text stays
        // at 0.0 for both axes.
        HeadPosX = 5000;
        panel.RefreshStatus();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("未连接..."));
        QCOMPARE(Text(panel, kIdPanelPositionText), QStringLiteral("X 0.0mm  Y 0.0mm"));
        SetDisp().Language = 1;
        panel.RefreshStatus();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("Disconnected..."));
        for (int id : {kIdStartWork, kIdPauseWork, kIdCancelJob, kIdJogLeft, kIdAirPump}) {
            QVERIFY2(!panel.Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
    }

    void showsStateAndPositionInTheLanguageOfTheMoment() {
        PanelRig rig;
        CMyDlgBar& panel = rig.panel;
        LinkUp = 1;
        // The link is up, yet this state still reads as disconnected, so the text depends on the
        // machine state as well as on the link flag.
        MachineState = 2;
        panel.RefreshStatus();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("未连接..."));
        SetDisp().Language = 1;
        panel.RefreshStatus();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("Disconnected..."));

        MachineState = kStateReady;
        // Pulses divided by pulses per millimetre: 10416 / 104.16 = 100.0 and 5208 / 104.16 =
        // 50.0. Both scales are set here so that the result does not hang on defaults.
        HeadPosX = 10416;
        HeadPosY = 5208;
        Settings().XPulsePerMm = 104.16;
        Settings().YPulsePerMm = 104.16;
        panel.RefreshStatus();
        panel.RefreshEnabling();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("READY"));
        QCOMPARE(Text(panel, kIdPanelPositionText), QStringLiteral("X 100.0mm  Y 50.0mm"));
        // The panel is never shown in this test, so it is given its preferred size before it is
        // drawn into an image.
        panel.resize(panel.sizeHint());
        QVERIFY(uitest::SaveScreenshot(panel, QStringLiteral("control_panel_en.png")));
        SetDisp().Language = 0;
        panel.RefreshStatus();
        QCOMPARE(Text(panel, kIdPanelStateText), QStringLiteral("准备就绪"));
        QVERIFY(uitest::SaveScreenshot(panel, QStringLiteral("control_panel_zh.png")));
    }

    void stateWithLowBitsFourEnablesOnlyTheAirPump() {
        PanelRig rig;
        CMyDlgBar& panel = rig.panel;
        LinkUp = 1;
        // 0x14 is 0x10 plus 4, so it is not equal to 4 as a whole; the rule has to look at the low
        // bits alone.
        MachineState = 0x14;
        panel.RefreshEnabling();
        for (int id :
             {kIdStartWork, kIdPauseWork, kIdCancelJob, kIdSetStartPoint, kIdGoOrigin, kIdPenDown,
              kIdFullKnife, kIdHalfKnife, kIdJogUp, kIdJogDown, kIdJogLeft, kIdJogRight}) {
            QVERIFY2(!panel.Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(panel.Control(kIdAirPump)->isEnabled());
    }

    void jogLeftSendsThreeOnPressAndZeroOnRelease() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        Settings().PollEnabled = 1;
        QWidget* left = panel.Control(kIdJogLeft);
        QVERIFY(left->isEnabled());
        // Connecting has already sent codes, so the count is taken here and only later ones are
        // compared.
        const size_t before = sim.Model().Codes().size();
        QTest::mousePress(left, Qt::LeftButton);
        // Looked at while the press may still be unanswered: giving a command must not show up as
        // a change in the polling setting, neither now nor after the release.
        QCOMPARE(Settings().PollEnabled.load(), 1);
        QTest::mouseRelease(left, Qt::LeftButton);
        QVERIFY(Answered(panel));
        // The extra parentheses keep the commas in the braces from being read as further macro
        // arguments.
        QCOMPARE(CodesAfter(sim.Model(), before),
                 (std::vector<uint8_t>{CMD_JOG_LEFT, CMD_JOG_STOP}));
        QCOMPARE(Settings().PollEnabled.load(), 1);
    }

    void cancelRoutesToTheWindowAndNeverJogs() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        // A disabled button ignores clicks, so the state and the job flag are set and the controls
        // refreshed before either button is used.
        MachineState = kStateWorking;
        SetJobThreadExists(true);  // pause acts through a job thread
        panel.RefreshEnabling();
        QSignalSpy requested(&panel, &CMyDlgBar::CommandRequested);
        const size_t before = sim.Model().Codes().size();
        QTest::mouseClick(panel.Control(kIdCancelJob), Qt::LeftButton);
        QTest::mouseClick(panel.Control(kIdPauseWork), Qt::LeftButton);
        QCOMPARE(requested.count(), 2);
        QCOMPARE(requested.at(0).at(0).toInt(), kIdCancelJob);
        QCOMPARE(requested.at(1).at(0).toInt(), kIdPauseWork);
        // Both clicks only raise CommandRequested with the control's id and leave the work to the
        // window. Had the panel sent a code itself, the list would not be empty.
        QVERIFY(CodesAfter(sim.Model(), before).empty());
        SetJobThreadExists(false);
    }

    void jogButtonDisabledWhileHeldStopsTheHead() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        QWidget* up = panel.Control(kIdJogUp);
        const size_t before = sim.Model().Codes().size();
        QTest::mousePress(up, Qt::LeftButton);
        QVERIFY(Answered(panel));
        // The machine turns to working (as told here: the simulator itself stays ready, so a
        // late answer of its own may tell ready again before the panel looks).
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Written again on each pass, since an answer from the simulator can overwrite it
                // between two looks.
                MachineState = kStateWorking;
                panel.RefreshEnabling();
                return !up->isEnabled();
            },
            2000));
        QVERIFY(Answered(panel));
        // The test never releases the mouse. The stop code therefore comes from the button being
        // disabled while held, without which the head would go on moving.
        QCOMPARE(CodesAfter(sim.Model(), before), (std::vector<uint8_t>{CMD_JOG_UP, CMD_JOG_STOP}));
    }

    void toolBoxesSendTheirCodesWithPollingSuspended() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        Settings().PollEnabled = 1;
        sim::MachineModel& model = sim.Model();
        const size_t before = model.Codes().size();
        // The pen appears twice: the first click puts it down and the last one lifts it, so the
        // codes begin with CMD_PEN_DOWN and end with CMD_PEN_UP.
        for (int id : {kIdPenDown, kIdFullKnife, kIdHalfKnife, kIdAirPump, kIdPenDown}) {
            QTest::mouseClick(panel.Control(id), Qt::LeftButton);
            QVERIFY(Answered(panel));
            QCOMPARE(Settings().PollEnabled.load(), 1);
        }
        QCOMPARE(CodesAfter(model, before),
                 (std::vector<uint8_t>{CMD_PEN_DOWN, CMD_FULL_KNIFE_DOWN, CMD_HALF_KNIFE_DOWN,
                                       CMD_AIR_PUMP_ON, CMD_PEN_UP}));
        // Only the pen, lifted again, is off. The other three stay on, so switching one tool does
        // not release another.
        QCOMPARE(model.Tools(), (std::vector<bool>{false, true, true, true}));
        QVERIFY(!static_cast<QCheckBox*>(panel.Control(kIdPenDown))->isChecked());
    }

    void commandsWhilePausedLeavePollingAsTheJobSetIt() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        MachineState = kStatePaused;
        panel.RefreshEnabling();
        // A paused job has turned polling off. The command must leave it at 0; code that simply
        // set it to 1 afterwards would pass the other tests and fail here.
        Settings().PollEnabled = 0;
        QTest::mouseClick(panel.Control(kIdHalfKnife), Qt::LeftButton);
        QVERIFY(Answered(panel));
        QCOMPARE(sim.Model().Codes().back(), CMD_HALF_KNIFE_DOWN);
        QCOMPARE(Settings().PollEnabled.load(), 0);
    }

    void sendsParametersThatWaitedOnceTheMachineIsFree() {
        PanelRig rig;
        QVERIFY(rig.sim.Connect());
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        // A recognisable value that is looked up again in the machine's parameter block at the
        // end.
        Settings().PenPressure = 61;
        SetParamWritePending(true);
        MachineState = kStateWorking;
        panel.RefreshEnabling();
        // While the machine is working the refresh sends nothing and keeps the request, so the
        // change is not lost.
        QVERIFY(ParamWritePending());
        // Set to ready before the dialog opens, so that inside the block the dialog is the only
        // thing holding the write back.
        MachineState = kStateReady;
        {
            // A modal dialog owns the link while it is open.
            QDialog modal;
            modal.setModal(true);
            modal.show();
            QVERIFY(QApplication::activeModalWidget() != nullptr);
            panel.RefreshEnabling();
            QVERIFY(ParamWritePending());
        }
        panel.RefreshEnabling();
        // RefreshEnabling itself does the waiting write. The flag is read with no event loop in
        // between, so the parameters must be on the machine when the call returns.
        QVERIFY(!ParamWritePending());
        QCOMPARE(int(sim.Model().Params()[44]), 61);
    }

    void setStartPointReportsSuccessAndFailure() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        MessageLog log;
        Settings().PollEnabled = 1;
        QTest::mouseClick(panel.Control(kIdSetStartPoint), Qt::LeftButton);
        QVERIFY(Answered(panel));
        // Changed between the two clicks, so the second message also shows that the language is
        // looked up when the message is made.
        SetDisp().Language = 1;
        // With the machine gone the second command has to fail. The click still ends, gives one
        // message and leaves polling on.
        sim.Unplug();
        QTest::mouseClick(panel.Control(kIdSetStartPoint), Qt::LeftButton);
        QVERIFY(Answered(panel));
        QCOMPARE(int(log.requests.size()), 2);
        QCOMPARE(log.requests[0].text, std::string("设置起点成功"));
        QCOMPARE(log.requests[1].text, std::string("Command Failed"));
        QCOMPARE(Settings().PollEnabled.load(), 1);
        QVERIFY(sim.Model().Codes().back() == CMD_SET_START_POINT);
    }

    void returnToOriginSendsFourteenSilently() {
        ReadyPanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        SimMachine& sim = rig.sim;
        MessageLog log;
        QTest::mouseClick(panel.Control(kIdGoOrigin), Qt::LeftButton);
        QVERIFY(Answered(panel));
        QCOMPARE(sim.Model().Codes().back(), CMD_GO_ORIGIN);
        // Unlike setting the start point, a successful return to the origin gives no message.
        QVERIFY(log.requests.empty());
    }

    // A panel closed while a jog's press waits for its late answer: the release given before
    // still stops the head, the rest is dropped, and the close does not hang.
    void closedWhileAJogWaitsStillStopsTheHead() {
        LatePanel rig;
        QVERIFY(rig.connected);
        // A separate panel over the same runner, so it can be destroyed while the rig and its
        // simulator live on to be inspected.
        auto panel = std::make_unique<CMyDlgBar>(rig.runner);
        panel->show();
        panel->RefreshEnabling();
        QWidget* right = panel->Control(kIdJogRight);
        const size_t before = rig.sim.Model().Codes().size();
        QTest::mousePress(right, Qt::LeftButton);
        QTest::mouseRelease(right, Qt::LeftButton);
        // Given after the jog and still waiting when the panel closes. Its code is missing from
        // the expected list, which shows that it was dropped.
        QTest::mouseClick(panel->Control(kIdGoOrigin), Qt::LeftButton);
        QTest::qWait(100);  // the press is under way
        QElapsedTimer closing;
        closing.start();
        // Destroys the panel with the press unanswered. The codes are compared with no further
        // waiting, so the destructor must have delivered the stop before it returns.
        panel.reset();
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
        QCOMPARE(CodesAfter(rig.sim.Model(), before),
                 (std::vector<uint8_t>{CMD_JOG_RIGHT, CMD_JOG_STOP}));
    }

    // A machine that answers late, within the link's time-out: each click returns to the event
    // loop at once, the commands reach the machine in the order given, a held jog stops when
    // released although the press is still unanswered, and no job starts before they are done.
    void clicksLeaveTheWindowFreeWhileTheMachineAnswersLate() {
        LatePanel rig;
        QVERIFY(rig.connected);
        CMyDlgBar& panel = rig.panel;
        MessageLog log;

        // Watches the event loop for pauses over the whole run, which catches a block that happens
        // between the clicks and not inside one.
        uitest::LoopGapWatch gaps;

        const size_t before = rig.sim.Model().Codes().size();
        QElapsedTimer click;
        qint64 longestClick = 0;
        // Only act() is measured. The 20 ms wait lies outside the timing and lets the event loop
        // run before the next click.
        auto timed = [&](auto&& act) {
            click.start();
            act();
            longestClick = std::max(longestClick, click.elapsed());
            QTest::qWait(20);
        };
        QWidget* left = panel.Control(kIdJogLeft);
        timed([&] { QTest::mouseClick(panel.Control(kIdPenDown), Qt::LeftButton); });
        // Kept in a local and checked at the end: the state exists only while commands are
        // pending, and a failed check here would end the test before the rest was given.
        const bool startOffWhilePending = !panel.Control(kIdStartWork)->isEnabled();
        timed([&] { QTest::mousePress(left, Qt::LeftButton); });
        timed([&] { QTest::mouseRelease(left, Qt::LeftButton); });
        timed([&] { QTest::mouseClick(panel.Control(kIdSetStartPoint), Qt::LeftButton); });
        // The four steps wait only about 80 ms in all against a 900 ms reply, so even the first
        // command should still be open here.
        const bool pending = panel.CommandsPending();
        const bool messageBeforeAnswer = !log.requests.empty();
        QVERIFY(Answered(panel));
        gaps.Stop();

        // 200 ms lies well below the 900 ms delay, so a click that waited for its own reply would
        // exceed it; the same limit holds for gaps in the event loop.
        QVERIFY2(longestClick < 200, qPrintable(QString::number(longestClick)));
        QVERIFY2(gaps.Longest() < 200, qPrintable(QString::number(gaps.Longest())));
        QVERIFY(pending);
        QVERIFY(!messageBeforeAnswer);
        QVERIFY(startOffWhilePending);
        QCOMPARE(
            CodesAfter(rig.sim.Model(), before),
            (std::vector<uint8_t>{CMD_PEN_DOWN, CMD_JOG_LEFT, CMD_JOG_STOP, CMD_SET_START_POINT}));
        QCOMPARE(int(log.requests.size()), 1);
        QCOMPARE(log.requests[0].text, std::string("设置起点成功"));
        QCOMPARE(Settings().PollEnabled.load(), 1);
        // The test does not refresh the controls itself, so the panel must have enabled Start
        // again when the last command was done.
        QVERIFY(panel.Control(kIdStartWork)->isEnabled());
    }
};

// The panel is a widget and needs an application object before it is built; this main() creates
// one.
QTEST_MAIN(MyDlgBarTest)
#include "my_dlg_bar_test.moc"
