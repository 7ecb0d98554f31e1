// While a job runs, the main window knows which page it works, whatever the operator does
// meanwhile: undo and redo, an opened list, a page emptied in the view, message boxes during
// which the machine reports ready. No page is cut twice, or lost without being cut or held.
#include <QDir>
#include <QtTest>

#include <algorithm>
#include <functional>

#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/frame/command_ids.h"
#include "core/frame/frame_rules.h"
#include "core/link/status_thread.h"
#include "core/model/page.h"
#include "core/platform/atomic_file.h"
#include "sim_machine.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A page named name of one curve of the tool, length plot units long.
std::unique_ptr<COnePage> NamedPage(const std::string& name, int copies, int length,
                                    int32_t tool = ToolPen) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    CCurve& curve = page->AppendNewCurve();
    curve.ToolType = tool;
    for (int i = 0; i <= 50; ++i) {
        curve.Points.push_back({i * length / 50, (i % 2) * 400});
    }
    page->ComputeBounds();
    return page;
}

using Listing = std::vector<std::pair<std::string, int32_t>>;

Listing ListingOf(const PageList& pages) {
    Listing out;
    for (const auto& page : pages) {
        out.emplace_back(page->Name, page->Copies);
    }
    return out;
}

Listing HeldListing(const QString& path) {
    PageList pages;
    return ReadJobListFile(path.toStdString(), pages, nullptr) == 0 ? ListingOf(pages) : Listing{};
}

// The window beside a simulated machine on the network link, its status thread running.
struct Bench {
    explicit Bench(double pulsesPerSecond = 40000) : sim(pulsesPerSecond, 0) {
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        SetDisp().Language = 1;
        frame.show();
    }
    ~Bench() { frame.Shutdown(); }
    bool Connect() {
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        return QTest::qWaitFor([] { return LinkUp == 1 && MachineState == kStateReady; }, 10000);
    }
    void Add(const std::string& name, int copies, int length = 4000, int32_t tool = ToolPen) {
        frame.Doc().AppendPage(NamedPage(name, copies, length, tool));
    }
    Listing List() { return ListingOf(frame.Doc().pages.List()); }
    bool JobRunning() { return frame.Runner().JobThreadExists(); }
    // Starts the first page and waits until the machine works it.
    bool StartAndWork() {
        frame.RunCommand(kCmdStartWork);
        return QTest::qWaitFor([] { return (MachineState & 0x0F) == kStateWorking; }, 10000);
    }
    bool JobEnds() {
        return QTest::qWaitFor([this] { return !JobRunning(); }, 30000);
    }
    void DeleteRow(int row) {
        frame.JobList()->SelectRow(row);
        frame.RunCommand(kCmdListDelete);
    }

    uitest::SimMachine sim;
    uitest::CleanState clean;
    uitest::Messages messages;
    CMainFrame frame{CMainFrame::Options{false}};
};

// A small plot file of one pen square at path.
bool WritePlot(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) &&
           file.write("IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;") > 0;
}

bool Said(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

}  // namespace

class FrameWorkedPageTest : public QObject {
    Q_OBJECT
  private slots:
    // Undo or redo that would put another page before the one being cut, or take it away, is
    // refused while the job runs, with the reason; the job's end then consumes the page worked.
    void undoAndRedoLeaveThePageBeingWorkedAlone_data() {
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QString>("said");
        QTest::addColumn<Listing>("afterJob");
        QTest::addColumn<Listing>("afterStep");
        // Delete a, start b, undo: a would stand before b.
        QTest::newRow("undo") << true << QStringLiteral("Undoing this would change")
                              << Listing{{"c", 1}} << Listing{{"a", 1}, {"c", 1}};
        // Delete a, undo, start a, redo: it would delete a while it is cut.
        QTest::newRow("redo") << false << QStringLiteral("Redoing this would change")
                              << Listing{{"b", 1}, {"c", 1}} << Listing{{"b", 1}, {"c", 1}};
    }
    void undoAndRedoLeaveThePageBeingWorkedAlone() {
        QFETCH(bool, undo);
        QFETCH(QString, said);
        QFETCH(Listing, afterJob);
        QFETCH(Listing, afterStep);
        Bench bench;
        bench.Add("a", 1, 20000);
        bench.Add("b", 1, 20000);
        bench.Add("c", 1);
        bench.DeleteRow(0);
        if (!undo) {
            bench.frame.RunCommand(kCmdUndo);
        }
        const Listing started = bench.List();
        QVERIFY(bench.Connect());
        QVERIFY(bench.StartAndWork());
        bench.frame.RunCommand(undo ? kCmdUndo : kCmdRedo);
        QCOMPARE(bench.List(), started);
        QVERIFY(Said(bench.messages.texts, said.toStdString()));
        QVERIFY(bench.JobEnds());
        QCOMPARE(bench.List(), afterJob);
        // With the job's end handled, the step goes through as it would have.
        bench.frame.RunCommand(undo ? kCmdUndo : kCmdRedo);
        QCOMPARE(bench.List(), afterStep);
        QVERIFY(uitest::HeldFiles().isEmpty());
    }

    // A list opened during a job keeps the page being worked first; the "-replaced" held file
    // holds only the pages that were not worked, and the job's end consumes the worked copy.
    void aListOpenedDuringAJobKeepsThePageBeingWorked_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("held jobs") << kCmdHeldJobs;
        QTest::newRow("open job list") << kCmdOpenArchive;
    }
    void aListOpenedDuringAJobKeepsThePageBeingWorked() {
        QFETCH(int, command);
        Bench bench;
        bench.Add("worked", 2, 20000);
        bench.Add("waiting", 3);
        PageList other;
        other.push_back(NamedPage("opened", 4, 4000));
        const std::string opened = Settings().AppDir + "other.joblist";
        const std::string bytes = StoreRecovery(other);
        QVERIFY(WriteFileAtomically(opened, bytes.data(), bytes.size()));
        bench.frame.SetFileChooser([&](int) { return QString::fromStdString(opened); });
        QVERIFY(bench.Connect());
        QVERIFY(bench.StartAndWork());
        bench.frame.RunCommand(command);
        QCOMPARE(bench.List(), (Listing{{"worked", 2}, {"opened", 4}}));
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-replaced.joblist")));
        QCOMPARE(HeldListing(held[0]), (Listing{{"waiting", 3}}));
        QVERIFY(Said(bench.messages.Notices(), "The page being worked stays at the front"));
        QVERIFY(bench.JobEnds());
        QCOMPARE(bench.List(), (Listing{{"worked", 1}, {"opened", 4}}));
    }

    // A test plot opened during a job keeps the page being worked too.
    void aTestPlotDuringAJobKeepsThePageBeingWorked() {
        Bench bench;
        bench.Add("worked", 1, 20000);
        bench.Add("waiting", 1);
        QDir().mkpath(QString::fromStdString(Settings().AppDir + "TestPlt"));
        QVERIFY(WritePlot(TestPlotPath(kTestPlots[0].commandId, Settings().AppDir)));
        QVERIFY(bench.Connect());
        QVERIFY(bench.StartAndWork());
        bench.frame.RunCommand(kTestPlots[0].commandId);
        QVERIFY(!bench.List().empty());
        QCOMPARE(bench.List().front(), (Listing::value_type{"worked", 1}));
        const size_t opened = bench.List().size() - 1;
        QVERIFY(bench.JobEnds());
        QCOMPARE(opened, size_t{1});
        QCOMPARE(bench.List().size(), opened);
        QCOMPARE(HeldListing(uitest::HeldFiles().value(0)), (Listing{{"waiting", 1}}));
    }

    // A page emptied in the view while it is cut is not dropped by the clean-up of the next
    // added file; the job's end removes it, not the next page.
    void aPageEmptiedWhileBeingWorkedIsTheOneTheJobEndRemoves() {
        Bench bench;
        bench.Add("worked", 1, 20000, ToolFullCut);
        bench.Add("next", 1);
        QVERIFY(bench.Connect());
        QVERIFY(bench.StartAndWork());
        bench.frame.GraphicView()->ShowPage(0);
        bench.frame.GraphicView()->CommandAction(kCmdDeleteCutCurves)->trigger();
        QVERIFY(bench.frame.Doc().pages[0]->Curves.empty());
        const std::string added = Settings().AppDir + "added.plt";
        QVERIFY(WritePlot(added));
        QCOMPARE(bench.frame.Handlers().OpenPlotFile(added), 0);
        QCOMPARE(bench.List().size(), size_t{3});
        QVERIFY(bench.JobEnds());
        QCOMPARE(bench.List().size(), size_t{2});
        QCOMPARE(bench.List().front().first, std::string("next"));
    }

    // Copies entered for a page whose job ends while the dialog is open go to no other page.
    void copiesAskedForAWorkedPageGoToNoOtherPage() {
        Bench bench;
        bench.Add("worked", 1, 20000);
        bench.Add("next", 1);
        QVERIFY(bench.Connect());
        QVERIFY(bench.StartAndWork());
        bench.frame.JobList()->SetCopiesAsker([&](QWidget*, double) -> std::optional<double> {
            bench.JobEnds();
            return 7;
        });
        bench.frame.JobList()->SelectRow(0);
        bench.frame.RunCommand(kCmdListCopies);
        QCOMPARE(bench.List(), (Listing{{"next", 1}}));
    }

    // No page starts by itself while the operator reads or answers a box: the held pages at
    // close, the clear question, a refused start.
    void noPageStartsWhileABoxIsOpen_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("close") << kCmdExit;
        QTest::newRow("clear") << kCmdListClear;
    }
    void noPageStartsWhileABoxIsOpen() {
        QFETCH(int, command);
        Bench bench;
        bench.Add("waiting", 1);
        Settings().AutoStartWork = 1;
        Settings().SetPolling(0);  // this test sends the ready reports itself
        QVERIFY(bench.sim.Connect());
        int asked = 0;
        bool startedWhileAsked = false;
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest&) {
            ++asked;
            bench.frame.Handlers().OnMachineReady();
            startedWhileAsked = startedWhileAsked || bench.JobRunning();
            return MsgResult::Ok;
        });
        bench.frame.RunCommand(command);
        SetMessageHandler(previous);
        QCOMPARE(asked, 1);
        QVERIFY(!startedWhileAsked);
        QVERIFY(!bench.JobRunning());
    }

    // A start refused for the page's size shows one box and keeps the list in one held file,
    // whatever happens while the box is open: the machine reporting ready with automatic work
    // on, or the program told to end (a signal).
    void aRefusedStartKeepsTheListInOneHeldFile_data() {
        QTest::addColumn<bool>("ended");
        QTest::newRow("ready report") << false;
        QTest::newRow("told to end") << true;
    }
    void aRefusedStartKeepsTheListInOneHeldFile() {
        QFETCH(bool, ended);
        Bench bench;
        bench.Add("wide", 1, 1300 * 40);
        bench.Add("next", 2);
        const Listing before = bench.List();
        Settings().AutoStartWork = 1;
        Settings().SetPolling(0);
        QVERIFY(bench.sim.Connect());
        std::vector<std::string> boxes;
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
            boxes.push_back(r.text);
            if (boxes.size() == 1) {
                if (ended) {
                    bench.frame.CloseWithoutAsking();
                } else {
                    bench.frame.Handlers().OnMachineReady();
                }
            }
            return MsgResult::Ok;
        });
        bench.frame.RunCommand(kCmdStartWork);
        SetMessageHandler(previous);
        QCOMPARE(boxes.size(), size_t{1});
        QVERIFY(boxes[0].rfind("OutofSize X\n", 0) == 0);
        const QStringList held = uitest::HeldFiles();
        QCOMPARE(held.size(), 1);
        QVERIFY(held[0].endsWith(QStringLiteral("-refused.joblist")));
        QCOMPARE(HeldListing(held[0]), before);
        QVERIFY(bench.frame.Doc().pages.empty());
    }
};

QTEST_MAIN(FrameWorkedPageTest)
#include "frame_worked_page_test.moc"
