#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/frame/command_ids.h"
#include "core/model/curve.h"
#include "core/platform/paths.h"
#include "core/platform/work_log.h"
#include "small_mount.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/recovery_keeper.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(QUORLAX_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Page names with their copies, and the first point of each page, as the recovery file holds them.
struct Saved {
    std::vector<std::pair<std::string, int32_t>> pages;
    PointList firstPoints;
    bool operator==(const Saved&) const = default;
};

// A missing or empty file gives an empty Saved, the same value SavedDoc gives for a document
// without pages, so "no file" and "no jobs" compare equal.
Saved SavedIn(const std::string& path) {
    std::vector<std::unique_ptr<COnePage>> pages;
    std::string bytes;
    if (FileExists(path)) {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll().toStdString();
    }
    Saved s;
    // The marker entry keeps a file that fails to load from passing for an empty list.
    if (!bytes.empty() && !LoadRecovery(bytes, pages, nullptr)) {
        s.pages.emplace_back("unreadable", -1);
    }
    for (const auto& p : pages) {
        s.pages.emplace_back(p->Name, p->Copies);
        // at(0) throws when a page has no curve or a curve no point, so both helpers need plots
        // with at least one point.
        s.firstPoints.push_back(p->Curves.at(0)->Points.at(0));
    }
    return s;
}

Saved SavedDoc(const CQuorlaxDoc& doc) {
    Saved s;
    for (const auto& p : doc.pages) {
        s.pages.emplace_back(p->Name, p->Copies);
        s.firstPoints.push_back(p->Curves.at(0)->Points.at(0));
    }
    return s;
}

}  // namespace

class RecoveryKeeperTest : public QObject {
    Q_OBJECT
  private slots:
    void everyChangeOfTheJobListReachesTheCopy() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CMainFrame frame(CMainFrame::Options{false});
        const std::string path = RecoveryPath(Settings().AppDir);
        QCOMPARE(frame.KeepRecoveryCopy(path).outcome, RecoveryRestore::Outcome::NoFile);
        frame.SetFileChooser([](int) { return Fixture("plt/square.plt"); });
        CMyListView* list = frame.JobList();
        list->SetCopiesAsker([](QWidget*, double) { return 4.0; });

        // The steps build on each other: row 1 is there only after both adds, and clear has to
        // stay last for the check after the loop.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"add", [&] { frame.RunCommand(kCmdAddPlotFile); }},
            {"add again", [&] { frame.RunCommand(kCmdAddPlotFile); }},
            {"copies",
             [&] {
                 list->SelectRow(1);
                 frame.RunCommand(kCmdListCopies);
             }},
            {"move to front",
             [&] {
                 list->SelectRow(1);
                 frame.RunCommand(kCmdListMoveToFront);
             }},
            {"view edit",
             [&] {
                 // Writes through the page from EditPage and runs no command, so the copy has to
                 // notice an edit that no command handler announces.
                 frame.Doc().EditPage(0)->Curves[0]->Points[0] = PlotPoint{-123, 456};
             }},
            {"delete",
             [&] {
                 list->SelectRow(0);
                 frame.RunCommand(kCmdListDelete);
             }},
            {"clear", [&] { frame.RunCommand(kCmdListClear); }},
        };
        for (const auto& [what, step] : steps) {
            step();
            QVERIFY(uitest::IntakeSettles(frame.Handlers()));
            // Written from the event loop within the throttle's interval.
            QTRY_VERIFY2_WITH_TIMEOUT(SavedIn(path) == SavedDoc(frame.Doc()), what, 3000);
        }
        // Stricter than the loop, where an empty file would also have matched an empty document.
        QVERIFY(!FileExists(path));  // the list is empty
    }

    // The window goes right after a change, before the throttle lets the copy be written: the
    // keeper writes it from the list as it was, before the list goes with the window.
    void aChangeJustBeforeTheWindowGoesReachesTheCopy() {
        uitest::CleanState clean;
        uitest::Messages messages;
        const std::string path = RecoveryPath(Settings().AppDir);
        Saved expected;
        {
            CMainFrame frame(CMainFrame::Options{false});
            frame.KeepRecoveryCopy(path);
            frame.SetFileChooser([](int) { return Fixture("plt/square.plt"); });
            frame.RunCommand(kCmdAddPlotFile);
            QVERIFY(uitest::IntakeSettles(frame.Handlers()));
            QTRY_VERIFY_WITH_TIMEOUT(SavedIn(path) == SavedDoc(frame.Doc()), 3000);
            frame.Doc().SetCopies(0, 6);  // within the throttle's interval of the last write
            expected = SavedDoc(frame.Doc());
        }
        QCOMPARE(SavedIn(path), expected);
        QCOMPARE(expected.pages.at(0).second, 6);
    }

    void restoresAtStartAndFinishRemovesTheCopy() {
        uitest::CleanState clean;
        uitest::Messages messages;
        const std::string path = RecoveryPath(Settings().AppDir);
        Saved before;
        {
            CMainFrame frame(CMainFrame::Options{false});
            frame.KeepRecoveryCopy(path);
            frame.SetFileChooser([](int) { return Fixture("plt/square.plt"); });
            frame.RunCommand(kCmdAddPlotFile);
            QVERIFY(uitest::IntakeSettles(frame.Handlers()));
            // The file is read once right after this, without retries, so the pending copy must be
            // pushed out and its writing finished first.
            frame.Recovery()->Flush();
            frame.Recovery()->WaitForWrites();
            before = SavedIn(path);
            // Gone without a clean exit: the copy stays.
        }
        // Makes sure the later comparison with the restored document isn't between two empty
        // values.
        QCOMPARE(before.pages.size(), size_t{1});
        QVERIFY(FileExists(path));

        CMainFrame frame(CMainFrame::Options{false});
        const RecoveryRestore r = frame.KeepRecoveryCopy(path);
        QCOMPARE(r.outcome, RecoveryRestore::Outcome::Restored);
        QCOMPARE(SavedDoc(frame.Doc()), before);
        QCOMPARE(frame.JobList()->model()->rowCount(), 1);
        QCOMPARE(Settings().NextStartConfirm.load(), 1);
        frame.Recovery()->Finish();
        QVERIFY(!FileExists(path));
        frame.SetFileChooser([](int) { return Fixture("plt/square.plt"); });
        frame.RunCommand(kCmdAddPlotFile);  // no longer kept after a clean exit
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        // Absence can't be polled for, so the event loop gets a fixed 50 ms in which a wrongly
        // kept copy could appear.
        QTest::qWait(50);
        QVERIFY(!FileExists(path));
    }

    // With the application directory full, the data directory's files stay until their pages
    // are in the copy: the first file taken is not deleted, no further file is taken, the
    // status bar and the work log say so, and once the copy can be written again (tried every
    // few seconds) the file goes and the intake goes on.
    void aCopyThatCannotBeWrittenStopsTheIntakeUntilItCanBe() {
        uitest::CleanState clean;
        uitest::Messages messages;
        const std::string full = clean.appDir.path().toStdString() + "/full";
        QVERIFY(QDir().mkpath(QString::fromStdString(full)));
        test::SmallMount mount(full, "256k");
        if (!mount.Mounted()) {
            QSKIP(("no tmpfs can be mounted here: " + mount.Error()).c_str());
        }
        WorkLog().Open(Settings().AppDir + "log/");
        CMainFrame frame(CMainFrame::Options{false});
        const std::string path = full + "/joblist.recovery";
        frame.KeepRecoveryCopy(path);
        QVERIFY(mount.Fill());

        const std::string& data = Settings().DataDir;
        auto drop = [&](const char* name) {
            QFile::copy(Fixture("plt/square.plt"), QString::fromStdString(data + name));
        };
        auto scanTwice = [&] {
            frame.Handlers().OnScanDataDir();
            frame.Handlers().OnScanDataDir();
            QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        };
        drop("a.plt");
        scanTwice();
        QCOMPARE(frame.Doc().pages.size(), size_t{1});
        QTRY_VERIFY_WITH_TIMEOUT(frame.Recovery()->Failing(), 5000);
        QVERIFY(FileExists(data + "a.plt"));  // its pages are in the list only
        drop("b.plt");
        scanTwice();
        scanTwice();
        QCOMPARE(frame.Doc().pages.size(), size_t{1});
        QVERIFY(FileExists(data + "b.plt"));
        QCOMPARE(messages.texts.size(), size_t{1});  // one box, then the status bar
        const std::string failing = RecoveryFailingNote(path);
        QCOMPARE(messages.Notices().at(0), failing);
        QFile log(QString::fromStdString(WorkLog().Path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().toStdString().find(failing) != std::string::npos);

        mount.Free();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Recovery()->Failing(), 3 * CRecoveryKeeper::kRetryMs);
        QTRY_VERIFY(!FileExists(data + "a.plt"));
        QCOMPARE(SavedIn(path), SavedDoc(frame.Doc()));
        QCOMPARE(messages.Notices().back(), RecoveryBackNote());
        scanTwice();
        QCOMPARE(frame.Doc().pages.size(), size_t{2});
        QTRY_VERIFY(!FileExists(data + "b.plt"));
        QTRY_COMPARE(SavedIn(path), SavedDoc(frame.Doc()));
        frame.Shutdown();
        WorkLog().Close();
    }
};

QTEST_MAIN(RecoveryKeeperTest)
#include "recovery_keeper_test.moc"
