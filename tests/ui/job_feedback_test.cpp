// What the main window shows of the machine's work against the simulated machine over the
// network link: the head and the worked part on the graphic view, the worked share in the status
// bar, the notices at the end of a job and while it waits for the machine's panel, the tray
// menu, the head marker's switch and the modes in force. Pictures of a job in progress go to the
// test artefacts in both languages.
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>

#include <cmath>

#include "core/app/feedback_options.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/job/job_estimate.h"
#include "core/link/machine_commands.h"
#include "core/link/status_thread.h"
#include "core/view/view_geometry.h"
#include "sim_machine.h"
#include "ui/app/language.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/head_overlay.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A pen square, a half-cut square and a full-cut square of 100 mm side, side by side.
void AddSquaresPage(CQuorlaxDoc& doc) {
    auto page = std::make_unique<COnePage>();
    page->Name = "squares.plt";
    page->PageNumber = 1;
    page->Copies = 1;
    const int32_t tools[] = {ToolPen, ToolHalfCut, ToolFullCut};
    for (int i = 0; i < 3; ++i) {
        CCurve& curve = page->AppendNewCurve();
        curve.ToolType = tools[i];
        const int32_t x = 400 + i * 4400;
        for (const PlotPoint p :
             {PlotPoint{x, 400}, PlotPoint{x + 4000, 400}, PlotPoint{x + 4000, 4400},
              PlotPoint{x, 4400}, PlotPoint{x, 400}}) {
            curve.Points.push_back(p);
        }
        curve.ComputeBounds();
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

int CountPixels(const QImage& image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            n += rgb.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts) {
        if (t.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

QString Artefact(const QString& name) {
    const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The main window with its status thread, beside a simulated machine.
struct Rig {
    explicit Rig(double pulsesPerSecond, int confirmMs = 1500, int language = 0)
        : sim(pulsesPerSecond, confirmMs), language(language) {
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        frame.resize(1280, 800);
        frame.show();
    }
    ~Rig() {
        frame.Shutdown();
        QCoreApplication::removeTranslator(&english);
    }
    // The window's texts in the language chosen, as at start-up.
    static bool Translate(QTranslator& english, int language) {
        SetDisp().Language = language;
        return language == 0 || SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR));
    }
    bool ListAndConnect() {
        frame.JobList()->RefreshList();
        frame.GraphicView()->ShowPage(0);
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
    }
    CMyDlgBar& Panel() { return *qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget()); }
    const CJobTrack* Track() { return frame.Feedback()->Track(); }

    uitest::SimMachine sim;
    uitest::CleanState clean;
    uitest::Messages messages;
    int language;
    CQuorlaxTranslator english;
    bool translated = Translate(english, language);
    CMainFrame frame{CMainFrame::Options{false}};
};

}  // namespace

class JobFeedbackTest : public QObject {
    Q_OBJECT
  private slots:
    void jobInProgressShowsHeadWorkedPartAndShare_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void jobInProgressShowsHeadWorkedPartAndShare() {
        QFETCH(int, language);
        {
            Rig rig(60000, 1500, language);
            QVERIFY(rig.translated);
            AddSquaresPage(rig.frame.Doc());
            QVERIFY(rig.ListAndConnect());
            const bool zh = language == 0;
            // Before the start: the page's estimate in the status bar and on its row.
            QLabel* estimate = rig.frame.Feedback()->EstimateLabel();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return estimate->text().startsWith(zh ? QStringLiteral("预计时间 ")
                                                          : QStringLiteral("Estimated time "));
                },
                2000));
            const QString tip =
                rig.frame.JobList()->model()->index(0, 3).data(Qt::ToolTipRole).toString();
            QVERIFY2(tip.startsWith(zh ? QStringLiteral("预计加工时间 ")
                                       : QStringLiteral("Estimated working time ")),
                     qPrintable(tip));
            rig.frame.RunCommand(kCmdStartWork);
            QVERIFY(rig.frame.Runner().JobThreadExists());
            QVERIFY(rig.Track() != nullptr);
            // Half way through the half-cut square: the pen square and part of the knife's
            // square are worked.
            QVERIFY(QTest::qWaitFor(
                [&] { return rig.Track() != nullptr && rig.Track()->Fraction() > 0.45; }, 20000));
            CQuorlaxView* view = rig.frame.GraphicView();
            const int marker = CountPixels(view->grab().toImage(), CHeadOverlay::kMarkerPixel);
            QVERIFY2(marker > 20, qPrintable(QString::number(marker)));
            QVERIFY(CountPixels(view->Buffer(), CHeadOverlay::kWorkedPixel) > 200);
            // The share in the status bar comes from the worked length, not the bytes sent.
            QProgressBar* bar = rig.frame.Progress()->Bar();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return rig.Track() != nullptr && bar->value() > 40 && bar->value() < 100 &&
                           std::abs(bar->value() - rig.Track()->Fraction() * 100) < 15;
                },
                2000));
            const QString remaining = zh ? QStringLiteral("剩余 ") : QStringLiteral("Remaining ");
            QVERIFY2(estimate->text().startsWith(remaining), qPrintable(estimate->text()));
            // Closer, for the picture: the page fills the view's width.
            view->ZoomAt(0, view->height(), 5.0);
            QVERIFY(
                rig.frame.grab().save(Artefact(QStringLiteral("job_in_progress_") +
                                               QString::fromLatin1(language == 0 ? "zh" : "en"))));
            QVERIFY(QTest::qWaitFor([&] { return !rig.frame.Runner().JobThreadExists(); }, 20000));
            const std::string done = language == 0 ? "加工完成：" : "Job finished: ";
            QVERIFY(QTest::qWaitFor(
                [&] { return Contains(rig.messages.Notices(), done + "squares.plt"); }, 2000));
            QVERIFY(rig.Track() == nullptr);
            // The job ended normally: its duration is kept for the estimates.
            const std::vector<MeasuredJob> measured = LoadMeasuredJobs(Settings().AppDir);
            QCOMPARE(measured.size(), size_t{1});
            QVERIFY(measured[0].seconds > 0.5 && measured[0].seconds < 30);
            QCOMPARE(CountPixels(view->Buffer(), CHeadOverlay::kWorkedPixel), 0);
            // The page has left the list: no head drawn on an empty view.
            QVERIFY(view->MarkerRect().isEmpty());
            QVERIFY(estimate->text().isEmpty());
            QTest::qWait(50);
            QVERIFY(rig.frame.statusBar()->currentMessage().contains(QString::fromStdString(done)));
            QVERIFY(
                rig.frame.grab().save(Artefact(QStringLiteral("job_finished_") +
                                               QString::fromLatin1(language == 0 ? "zh" : "en"))));
            // The tray's menu: the window's own commands.
            QMenu* tray = rig.frame.Feedback()->TrayMenu();
            for (int id :
                 {kCmdShowWindow, kCmdStartWork, kCmdPauseWork, kCmdCancelWork, kCmdExit}) {
                QVERIFY2(tray->actions().contains(rig.frame.CommandAction(id)),
                         qPrintable(QString::number(id)));
            }
            tray->popup(QPoint(0, 0));
            QTest::qWait(20);
            QVERIFY(tray->grab().save(Artefact(QStringLiteral("tray_menu_") +
                                               QString::fromLatin1(language == 0 ? "zh" : "en"))));
            tray->hide();
        }
    }

    void aPausedJobTeachesNothingAboutItsDuration() {
        Rig rig(60000);
        SetDisp().Language = 1;
        AddSquaresPage(rig.frame.Doc());
        QVERIFY(rig.ListAndConnect());
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(QTest::qWaitFor(
            [&] { return rig.Track() != nullptr && rig.Track()->Fraction() > 0.1; }, 20000));
        rig.frame.RunCommand(kCmdPauseWork);
        QVERIFY(QTest::qWaitFor([&] { return rig.sim.Model().State() == kStatePaused; }, 5000));
        QTest::qWait(700);  // seen paused by at least one refresh of the panel
        rig.frame.RunCommand(kCmdStartWork);
        // The resume goes on with the job followed so far.
        const CJobTrack* track = rig.Track();
        const double worked = track->WorkedLength();
        QTest::qWait(400);
        QCOMPARE(rig.Track(), track);
        QVERIFY(track->WorkedLength() >= worked);
        QVERIFY(QTest::qWaitFor([&] { return !rig.frame.Runner().JobThreadExists(); }, 20000));
        QVERIFY(Contains(rig.messages.Notices(), "Job finished: squares.plt"));
        QVERIFY(LoadMeasuredJobs(Settings().AppDir).empty());
    }

    void waitingForThePanelIsNoticed() {
        Rig rig(60000, 800);
        SetDisp().Language = 1;
        Settings().FirstPageConfirm = 1;
        AddSquaresPage(rig.frame.Doc());
        QVERIFY(rig.ListAndConnect());
        rig.frame.RunCommand(kCmdStartWork);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return Contains(rig.messages.Notices(),
                                "confirmed on the machine's panel: squares.plt");
            },
            5000));
        rig.frame.RunCommand(kCmdCancelWork);
        QVERIFY(QTest::qWaitFor([&] { return !rig.frame.Runner().JobThreadExists(); }, 10000));
        QVERIFY(Contains(rig.messages.Notices(), "Job cancelled: squares.plt"));
    }

    void headMarkerSwitchIsKeptInItsOwnFile() {
        uitest::CleanState clean;
        {
            CMainFrame frame(CMainFrame::Options{false});
            QAction* marker = frame.CommandAction(kCmdHeadMarker);
            QVERIFY(marker != nullptr && marker->isCheckable() && marker->isChecked());
            QVERIFY(frame.GraphicView()->Overlay().Enabled());
            frame.RunCommand(kCmdHeadMarker);
            QVERIFY(!frame.GraphicView()->Overlay().Enabled());
            frame.Shutdown();
        }
        QVERIFY(!LoadFeedbackOptions(Settings().AppDir).headMarker);
        const QString ini = QString::fromStdString(Settings().AppDir + "setting.ini");
        QVERIFY(!QFile::exists(ini) || !QFile(ini).open(QIODevice::ReadOnly) ||
                !QString::fromUtf8(QFile(ini).readAll()).contains(QStringLiteral("HeadMarker")));
        CMainFrame again(CMainFrame::Options{false});
        QVERIFY(!again.CommandAction(kCmdHeadMarker)->isChecked());
        QVERIFY(!again.GraphicView()->Overlay().Enabled());
        again.Shutdown();
    }

    void modesInForceAreShown() {
        uitest::CleanState clean;
        SetDisp().Language = 1;
        Settings().AutoStartWork = 1;
        Settings().ConnectViaNet = 0;
        CMainFrame frame(CMainFrame::Options{false});
        CMyDlgBar* panel = qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget());
        QLabel* mode = frame.Feedback()->ModeLabel();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return mode->text() == QStringLiteral("Automatic work: ") +
                                           QString::fromStdString(Settings().DataDir);
            },
            2000));
        // On USB with no machine ever linked: the panel says where the link is chosen.
        QVERIFY(
            QTest::qWaitFor([&] { return panel->Hint()->text().contains("Connection"); }, 2000));
        Settings().AutoStartWork = 0;
        LinkUp = 1;
        QVERIFY(QTest::qWaitFor([&] { return panel->Hint()->text().isEmpty(); }, 2000));
        QVERIFY(mode->text().isEmpty());
        QVERIFY(LoadFeedbackOptions(Settings().AppDir).linkSeen);
        // Seen once: not shown again with the link down.
        LinkUp = 0;
        QTest::qWait(700);
        QVERIFY(panel->Hint()->text().isEmpty());
        frame.Shutdown();
    }
};

QTEST_MAIN(JobFeedbackTest)
#include "job_feedback_test.moc"
