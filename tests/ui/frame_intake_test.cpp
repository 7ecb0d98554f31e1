// The main window reading the data directory's files beside its thread: the list ends as if the
// files had been read one after another, and a job started meanwhile works the page it was
// started on.
#include <QFile>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/frame/command_ids.h"
#include "core/frame/data_dir_scan.h"
#include "core/job/job_preparation.h"
#include "core/link/status_thread.h"
#include "core/platform/paths.h"
#include "sim_machine.h"
#include "ui/frame/intake_reader.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// Dropped together, taken in the order of their names; b.plt is refused and e.plt gives no
// page: both are set aside.
const std::pair<const char*, const char*> kDrops[] = {
    {"plt/labels.plt", "d.plt"},    {"plt/square.plt", "a.plt"},
    {"plt/df1.plt", "b.plt"},       {"plt/two_slices.plt", "c.plt"},
    {"plt/no_curves.plt", "e.plt"}, {"plt/pens_1_4_1_9.plt", "f.plt"},
};

QByteArray FixtureBytes(const char* name) {
    QFile f(QStringLiteral(QUORLAX_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void Put(const std::string& dir, const char* fixture, const char* name) {
    QFile f(QString::fromStdString(dir + name));
    f.open(QIODevice::WriteOnly);
    f.write(FixtureBytes(fixture));
}

// Each file dropped into dir, written whole before the window looks.
void DropAll(const std::string& dir) {
    for (const auto& [fixture, name] : kDrops) {
        Put(dir, fixture, name);
    }
}

// The pages the same files give read one after another, in the order of their names, behind
// the pages already in the list (as its archive bytes).
std::string ReadOneByOne(const std::string& dir, const CQuorlaxDoc* before = nullptr) {
    CQuorlaxDoc doc;
    if (before != nullptr) {
        PageList copy;
        for (const COnePage* page : before->pages) {
            auto p = std::make_unique<COnePage>();
            p->CopyFrom(*page);
            p->PageNumber = page->PageNumber;  // not a field CopyFrom takes over
            copy.push_back(std::move(p));
        }
        doc.ReplacePages(std::move(copy));
    }
    std::vector<std::string> names;
    for (const auto& drop : kDrops) {
        names.push_back(drop.second);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        doc.AddPlotFile(dir + name, AfterRead::Keep);
    }
    return StoreRecovery(doc.pages.List());
}

std::vector<std::string> PageNames(const CQuorlaxDoc& doc) {
    std::vector<std::string> names;
    for (const COnePage* page : doc.pages) {
        names.push_back(page->Name);
    }
    return names;
}

bool NoneLeft(const std::string& dir) {
    for (const auto& drop : kDrops) {
        if (FileExists(dir + drop.second)) {
            return false;
        }
    }
    return true;
}

// Two looks at the data directory, as two ticks of the status thread: the files settle, then
// they are handed to the reader.
void ScanTwice(CMainFrame& frame) {
    frame.Handlers().OnScanDataDir();
    frame.Handlers().OnScanDataDir();
}

}  // namespace

class FrameIntakeTest : public QObject {
    Q_OBJECT
  private slots:
    void filesDroppedTogetherEndInTheListAsIfReadOneByOne() {
        uitest::CleanState clean;
        uitest::Messages messages;
        Settings().PLTFilePageLen = 101;  // splits too, at each file's last page
        const std::string reference = clean.appDir.path().toStdString() + "/reference/";
        QDir().mkpath(QString::fromStdString(reference));
        DropAll(reference);
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 1, 4000);
        const std::string expected = ReadOneByOne(reference, &frame.Doc());

        const std::string& data = Settings().DataDir;
        DropAll(data);
        ScanTwice(frame);
        QVERIFY(frame.Handlers().Intake().Busy());
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(StoreRecovery(frame.Doc().pages.List()), expected);
        QCOMPARE(frame.JobList()->model()->rowCount(), static_cast<int>(frame.Doc().pages.size()));
        // Read files are deleted, the refused one set aside with its reason, and said so.
        QVERIFY(NoneLeft(data));
        QVERIFY(FileExists(data + kRejectedDirName + "/b.plt"));
        QVERIFY(FileExists(data + kRejectedDirName + "/e.plt"));
        QCOMPARE(messages.Notices().size(), size_t{2});
        QVERIFY(messages.Notices()[0].find("b.plt") != std::string::npos);
        QVERIFY(messages.Notices()[1].find("e.plt") != std::string::npos);
        QVERIFY(messages.texts.empty());
        frame.Shutdown();
    }

    void aJobStartedDuringTheIntakeWorksThePageItWasStartedOn() {
        uitest::SimMachine sim;
        uitest::CleanState clean;
        uitest::Messages messages;
        Settings().ConnectViaNet = 1;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 1, 4000);
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        QTRY_VERIFY_WITH_TIMEOUT(LinkUp == 1 && MachineState == kStateReady, 10000);

        const std::string& data = Settings().DataDir;
        DropAll(data);
        ScanTwice(frame);
        QVERIFY(frame.Handlers().Intake().Busy());
        frame.RunCommand(kCmdStartWork);
        QVERIFY(frame.Runner().JobThreadExists());
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Runner().JobThreadExists(), 20000);

        // The machine worked the page that was first when the job started, and that page, not
        // one the intake brought, left the list after its copy.
        QCOMPARE(sim.Model().JobsFinished(), 1);
        QCOMPARE(frame.Runner().Job().workPage.Name, std::string("line.plt"));
        QCOMPARE(frame.Doc().pages.size() > 0, true);
        const std::vector<std::string> names = PageNames(frame.Doc());
        QCOMPARE(std::count(names.begin(), names.end(), std::string("line.plt")), 0);
        QCOMPARE(names.front(), std::string("a.plt"));
        QVERIFY(NoneLeft(data));
        frame.Shutdown();
    }

    void aStartWaitingInAMessageKeepsTheIntakeOutOfTheList() {
        // A start refused for the page's size empties the list after its message; pages taken
        // in during the message would go with it, and their files are deleted already.
        uitest::SimMachine sim;
        uitest::CleanState clean;
        Settings().ConnectViaNet = 1;
        CMainFrame frame(CMainFrame::Options{false});
        frame.show();
        uitest::AddLinePage(frame.Doc(), 1, 80000);  // 2 m: wider than the machine
        StartStatusThread(StatusTiming{1, 2, 1, 2});
        QTRY_VERIFY_WITH_TIMEOUT(LinkUp == 1 && MachineState == kStateReady, 10000);

        std::vector<std::string> texts;
        size_t pagesDuringMessage = 0;
        MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
            texts.push_back(r.text);
            // The operator reads the message while the intake's files are read and handed back.
            QTest::qWait(500);
            pagesDuringMessage = frame.Doc().pages.size();
            return MsgResult::Ok;
        });
        const std::string& data = Settings().DataDir;
        DropAll(data);
        ScanTwice(frame);
        frame.RunCommand(kCmdStartWork);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        SetMessageHandler(previous);

        QCOMPARE(texts.size(), size_t{1});
        QVERIFY(texts[0].find("OutofSize X") == 0);
        QCOMPARE(pagesDuringMessage, size_t{1});
        QCOMPARE(frame.Runner().LastRefusal(), StartRefusal::OutOfSizeX);
        // The refused page went (into a held file); the intake's pages stayed.
        const std::string reference = clean.appDir.path().toStdString() + "/reference/";
        QDir().mkpath(QString::fromStdString(reference));
        DropAll(reference);
        QCOMPARE(StoreRecovery(frame.Doc().pages.List()), ReadOneByOne(reference));
        QVERIFY(NoneLeft(data));
        frame.Shutdown();
    }

    // A read that does not end (a drawing the importer never finishes) does not hold the
    // window's exit: the reader stops at once, leaves the read to itself and takes nothing of
    // it; the file stays where it is.
    void aReadThatDoesNotEndHoldsNeitherTheStopNorItsFile() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        std::mutex mutex;
        std::condition_variable wake;
        bool release = false;
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        auto endless = [&](const IntakeItem& item) {
            started = true;
            {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
            }
            IntakeRead read = ReadIntakeItem(item);
            finished = true;
            return read;
        };
        auto reader = std::make_unique<CIntakeReader>(frame.Handlers(), nullptr, nullptr, endless);
        frame.Handlers().SetIntakeReader(reader.get());
        const std::string& data = Settings().DataDir;
        Put(data, "plt/square.plt", "a.plt");
        ScanTwice(frame);
        QTRY_VERIFY(started);

        QElapsedTimer stopping;
        stopping.start();
        reader->Stop();
        QVERIFY2(stopping.elapsed() < 3000, "the stop waited for the read");
        QVERIFY(CIntakeReader::ReadLeftRunning());
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        wake.notify_all();
        QTRY_VERIFY(finished);
        QTest::qWait(50);
        QCOMPARE(frame.Doc().pages.size(), size_t{0});
        QVERIFY(FileExists(data + "a.plt"));
        frame.Handlers().SetIntakeReader(nullptr);
        reader.reset();
        frame.Shutdown();
    }
};

QTEST_MAIN(FrameIntakeTest)
#include "frame_intake_test.moc"
