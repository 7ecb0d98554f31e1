// Nothing handed to the main window is lost: pages that leave the list without being worked to
// their end (cancel, a start the machine cannot take, a failed send, the window closed) are kept
// in a held file; the operator sees what happens; settings chosen in a dialog are saved at once;
// nothing starts while the operator is being asked.
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>

#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/control_panel.h"
#include "core/frame/machine_param_fields.h"
#include "core/link/status_thread.h"
#include "core/model/page.h"
#include "core/platform/work_log.h"
#include "sim_machine.h"
#include "ui/dialogs/dlg_mac_para.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A page of pen lines, length plot units wide, with count curves.
std::unique_ptr<COnePage> LinesPage(const std::string& name, int copies, int length, int count) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    for (int c = 0; c < count; ++c) {
        CCurve& curve = page->AppendNewCurve();
        curve.ToolType = ToolPen;
        for (int i = 0; i <= 100; ++i) {
            curve.Points.push_back({i * length / 100, c * 80 + (i % 2) * 40});
        }
    }
    page->ComputeBounds();
    return page;
}

using Content = std::vector<std::pair<int32_t, std::vector<PointList>>>;

Content ContentOf(const PageList& pages) {
    Content out;
    for (const auto& page : pages) {
        std::vector<PointList> curves;
        for (const auto& c : page->Curves) {
            curves.push_back(c->Points);
        }
        out.emplace_back(page->Copies, curves);
    }
    return out;
}

Content HeldContent(const QString& path) {
    PageList pages;
    std::string error;
    if (ReadJobListFile(path.toStdString(), pages, &error) != 0) {
        return {};
    }
    return ContentOf(pages);
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// The main window with its status thread, beside a simulated machine on the network link.
struct Rig {
    explicit Rig(double pulsesPerSecond, int replyDelayMs = 0, int confirmMs = 1500)
        : sim(pulsesPerSecond, confirmMs) {
        sim::SimFaults faults;
        faults.delayMs = replyDelayMs;
        sim.Model().SetFaults(faults);
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        SetDisp().Language = 1;
        WorkLog().Open(Settings().AppDir + "log/");
        frame.show();
    }
    ~Rig() {
        frame.Shutdown();
        WorkLog().Close();
    }
    bool Connect() {
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
    }
    Content Pages() { return ContentOf(frame.Doc().pages.List()); }
    bool JobRunning() { return frame.Runner().JobThreadExists(); }
    std::string Log() const {
        QFile f(QString::fromStdString(WorkLog().Path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    CMyDlgBar& Panel() { return *qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget()); }
    QString StateText() { return static_cast<QLabel*>(Panel().Control(kIdPanelStateText))->text(); }

    uitest::SimMachine sim;
    uitest::CleanState clean;
    uitest::Messages messages;
    CMainFrame frame{CMainFrame::Options{false}};
};

}  // namespace

class FrameHeldTest : public QObject {
    Q_OBJECT
  private slots:
    // A cancel empties the list as before; the pages, the cancelled one with its copies, are in
    // a held file that opens again with the held-jobs command.
    void cancelKeepsTheListInAHeldFile() {
        Rig rig(2000);  // a job of seconds
        rig.frame.Doc().AppendPage(LinesPage("a.plt", 2, 20000, 4));
        rig.frame.Doc().AppendPage(LinesPage("b.plt", 3, 4000, 1));
        const Content before = rig.Pages();
        QVERIFY(rig.Connect());
        rig.frame.RunCommand(kCmdStartWork);
        QTRY_VERIFY_WITH_TIMEOUT((MachineState & 0x0F) == kStateWorking, 10000);
        rig.frame.RunCommand(kCmdCancelWork);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);
        QVERIFY(rig.frame.Doc().pages.empty());
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-cancel.joblist")));
        QCOMPARE(HeldContent(held[0]), before);
        QTRY_VERIFY(rig.frame.statusBar()->currentMessage().contains(held[0]));
        const std::string log = rig.Log();
        QVERIFY2(log.find("Job started: a.plt") != std::string::npos, log.c_str());
        QVERIFY2(log.find("Job cancelled: a.plt") != std::string::npos, log.c_str());

        // Opened again, with their copies.
        rig.frame.SetFileChooser([&](int id) { return id == kCmdHeldJobs ? held[0] : QString(); });
        rig.frame.RunCommand(kCmdHeldJobs);
        QCOMPARE(rig.Pages(), before);
        QCOMPARE(rig.frame.JobList()->model()->rowCount(), 2);
    }

    // A page wider than the machine empties the list with "OutofSize X"; the message also says
    // where the pages were kept.
    void aStartTheMachineCannotTakeKeepsTheList() {
        Rig rig(1e6);
        rig.frame.Doc().AppendPage(LinesPage("wide.plt", 1, 1300 * 40, 1));
        rig.frame.Doc().AppendPage(LinesPage("next.plt", 2, 4000, 1));
        const Content before = rig.Pages();
        QVERIFY(rig.Connect());
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(!rig.JobRunning());
        QVERIFY(rig.frame.Doc().pages.empty());
        QCOMPARE(rig.messages.texts.size(), size_t{1});
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(rig.messages.texts[0].rfind("OutofSize X\n", 0) == 0);
        QVERIFY(rig.messages.texts[0].find(held[0].toStdString()) != std::string::npos);
        QCOMPARE(HeldContent(held[0]), before);
        QVERIFY(rig.Log().find("Job failed: wide.plt") != std::string::npos);
    }

    // The machine goes away while the point stream is sent: the copy the failed send consumes
    // was never worked, and is kept.
    void aFailedSendKeepsTheCopyItConsumed() {
        Rig rig(1e6, 30);  // every chunk acknowledged after 30 ms: the stream takes a second
        rig.frame.Doc().AppendPage(LinesPage("sent.plt", 2, 20000, 40));
        const Content page = rig.Pages();
        QVERIFY(rig.Connect());
        rig.frame.RunCommand(kCmdStartWork);
        // Gone after a few chunks of the stream, long before its end.
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.Model().JobBytes().size() > 5 * 1400, 10000);
        QVERIFY(rig.sim.Model().JobBytes().size() < 30 * 1400);
        rig.sim.Kill();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 20000);
        QVERIFY(Contains(rig.messages.texts, "Send Command failed"));
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{1});
        QCOMPARE(rig.frame.Doc().pages[0]->Copies, 1);
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-send-failed.joblist")));
        Content one = page;
        one[0].first = 1;
        QCOMPARE(HeldContent(held[0]), one);
    }

    // Closing the window with pages left keeps them and says where.
    void closingWithPagesKeepsThem() {
        uitest::CleanState clean;
        uitest::Messages messages;
        SetDisp().Language = 1;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        frame.Doc().AppendPage(LinesPage("left.plt", 4, 4000, 2));
        const Content before = ContentOf(frame.Doc().pages.List());
        QVERIFY(frame.close());
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-exit.joblist")));
        QCOMPARE(HeldContent(held[0]), before);
        QCOMPARE(messages.texts.size(), size_t{1});
        QVERIFY(messages.texts[0].find(held[0].toStdString()) != std::string::npos);
        QVERIFY(messages.texts[0].find("Held jobs") != std::string::npos);
        frame.Shutdown();
    }

    // While the cancel question is open, the machine's ready reports start nothing.
    void noPageStartsWhileTheCancelQuestionIsOpen() {
        Rig rig(1e6);
        rig.frame.Doc().AppendPage(LinesPage("wait.plt", 1, 4000, 1));
        Settings().AutoStartWork = 1;
        Settings().SetPolling(0);  // this test sends the ready events itself
        QVERIFY(rig.sim.Connect());
        bool startedWhileAsked = false;
        SetMessageHandler([&](const MessageRequest&) {
            rig.frame.Handlers().OnMachineReady();
            startedWhileAsked = rig.JobRunning();
            return MsgResult::Cancel;
        });
        rig.frame.RunCommand(kCmdCancelWork);
        QVERIFY(!startedWhileAsked);
        QCOMPARE(rig.frame.Doc().pages.size(), size_t{1});  // the operator did not cancel
        rig.frame.Handlers().OnMachineReady();
        QVERIFY(rig.JobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);
    }

    // A job started to wait for the confirmation on the machine's panel says so on the panel.
    void aJobWaitingForThePanelSaysSo() {
        Rig rig(1e6, 0, -1);  // nobody confirms
        Settings().FirstPageConfirm = 1;
        rig.frame.Doc().AppendPage(LinesPage("confirm.plt", 1, 4000, 1));
        QVERIFY(rig.Connect());
        rig.frame.RunCommand(kCmdStartWork);
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), QStringLiteral("Confirm on the machine's panel"),
                                  10000);
        SetDisp().Language = 0;
        QTRY_COMPARE(rig.StateText(), QStringLiteral("请在机器面板上确认"));
        rig.frame.RunCommand(kCmdCancelWork);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.JobRunning(), 10000);
    }

    // A job whose machine stops answering tells the operator at once, without a box, naming the
    // page, in the language chosen; the panel says the link is down; the work log holds what
    // happened.
    void aLostLinkDuringAJobIsSaid_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<QString>("logStarted");
        QTest::addColumn<QString>("logLost");
        QTest::newRow("English") << 1 << QStringLiteral("lost while working")
                                 << QStringLiteral("Disconnected...")
                                 << QStringLiteral("link_lost_en.png")
                                 << QStringLiteral("Job started: lost.plt")
                                 << QStringLiteral("Link to the machine lost");
        QTest::newRow("Chinese") << 0 << QStringLiteral("与机器的连接中断")
                                 << QStringLiteral("未连接...")
                                 << QStringLiteral("link_lost_zh.png")
                                 << QStringLiteral("开始加工 lost.plt")
                                 << QStringLiteral("与机器的连接中断");
    }
    void aLostLinkDuringAJobIsSaid() {
        QFETCH(int, language);
        QFETCH(QString, said);
        QFETCH(QString, state);
        QFETCH(QString, shot);
        QFETCH(QString, logStarted);
        QFETCH(QString, logLost);
        Rig rig(2000);
        SetDisp().Language = language;
        rig.frame.Doc().AppendPage(LinesPage("lost.plt", 1, 20000, 4));
        QVERIFY(rig.Connect());
        rig.frame.RunCommand(kCmdStartWork);
        QTRY_VERIFY_WITH_TIMEOUT((MachineState & 0x0F) == kStateWorking, 10000);
        rig.sim.Kill();
        QTRY_VERIFY_WITH_TIMEOUT(rig.frame.statusBar()->currentMessage().contains(said), 10000);
        QVERIFY(rig.frame.statusBar()->currentMessage().contains(QStringLiteral("lost.plt")));
        QVERIFY(rig.frame.statusBar()->styleSheet().contains(QStringLiteral("color")));
        // However narrow the window, the whole notice can be read: cut with "…" in the bar,
        // whole in its tooltip.
        const QString tip = rig.frame.statusBar()->toolTip();
        QVERIFY(tip.contains(said) && tip.contains(QStringLiteral("lost.plt")));
        QString shown = rig.frame.statusBar()->currentMessage();
        if (shown.endsWith(QChar(0x2026))) {
            shown.chop(1);
        }
        QVERIFY2(tip.startsWith(shown) && tip.size() >= shown.size(), qPrintable(tip));
        QVERIFY(rig.messages.texts.empty());  // nothing modal
        QTRY_COMPARE_WITH_TIMEOUT(rig.StateText(), state, 10000);
        QVERIFY(uitest::SaveScreenshot(rig.frame, shot));
        const std::string log = rig.Log();
        const size_t started = log.find(logStarted.toStdString());
        const size_t lost = log.find(logLost.toStdString());
        QVERIFY2(started != std::string::npos && lost != std::string::npos && started < lost,
                 log.c_str());

        // Closed now, nobody knows whether the machine finishes the copy: it is kept on its own.
        const Content page = rig.Pages();
        const std::string note = rig.frame.Runner().HoldAtExit();
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-interrupted.joblist")));
        QCOMPARE(HeldContent(held[0]), page);
        QVERIFY2(note.find(held[0].toStdString()) != std::string::npos, note.c_str());
    }

    // A setting chosen in the machine parameter dialog is in setting.ini as soon as the dialog
    // closes, not only at exit.
    void settingsChosenInADialogAreSavedAtOnce() {
        uitest::CleanState clean;
        uitest::Messages messages;  // "Read Parameter Failed!" without a machine
        Settings().AutoStartWork = 1;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(qobject_cast<CDlgMacPara*>(QApplication::activeModalWidget()) != nullptr);
            auto* dialog = qobject_cast<CDlgMacPara*>(QApplication::activeModalWidget());
            qobject_cast<QCheckBox*>(dialog->Control(kIdAutoStartWork))->setChecked(false);
            dialog->accept();
        });
        frame.RunCommand(kCmdMachineParams);
        QFile ini(QString::fromStdString(Settings().AppDir + "setting.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("AutoStartWork=0"));
        frame.Shutdown();
    }

    // The size column shows what an edit in the view left.
    void theSizeColumnFollowsEdits() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        auto page = LinesPage("edit.plt", 1, 4000, 1);
        CCurve& cut = page->AppendNewCurve();
        cut.ToolType = ToolFullCut;
        cut.Points = {{0, 0}, {20000, 8000}};
        page->ComputeBounds();
        frame.Doc().AppendPage(std::move(page));
        frame.show();
        auto size = [&] { return frame.JobList()->model()->index(0, 2).data().toString(); };
        QCOMPARE(size(), QStringLiteral("500*200"));
        frame.GraphicView()->CommandAction(1112)->trigger();  // delete the cut curves
        QCOMPARE(size(), QStringLiteral("100*1"));
        frame.Shutdown();
    }
};

QTEST_MAIN(FrameHeldTest)
#include "frame_held_test.moc"
