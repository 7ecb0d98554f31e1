// The work log's window: its rows newest first, the filter and search, following the file.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "core/app/settings.h"
#include "core/frame/command_ids.h"
#include "core/platform/work_log.h"
#include "ui/dialogs/dlg_work_log.h"
#include "ui/frame/main_frame.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// Creates the file if it is missing. It is closed when the function returns, so the bytes are on
// disk before a window reads them. A failed check here marks the test as failed but returns only
// from this helper, so the caller goes on.
void Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reads through the model and not the table view, so a test sees the filtered rows without showing
// the window.
QString Cell(CDlgWorkLog& window, int row, int column) {
    WorkLogModel& model = window.Model();
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// The times differ from line to line in the sample log, so this list identifies both which rows
// are shown and their order.
QStringList Times(CDlgWorkLog& window) {
    QStringList times;
    for (int row = 0; row < window.Model().rowCount(); ++row) {
        times << Cell(window, row, WorkLogModel::kTime);
    }
    return times;
}

// One line for each case the columns and filters must tell apart: a file taken, a job start in
// Chinese, a lost link and a failed job. The doubled backslash puts a backslash and the letter n
// into the file, as part of the name, while the single one ends the line.
const QByteArray kLog =
    "2026-05-01 08:00:00  File taken: Sign (1)\\n.PLT, 1234 bytes, 2 page(s)\n"
    "2026-05-01 08:01:00  开始加工 标牌---第002页，份数 1，连接 USB\n"
    "2026-05-01 08:02:00  Link to the machine lost\n"
    "2026-05-01 08:03:00  Job failed: Sign (1)\\n.PLT---Page 001 (no answer); held\n";

}  // namespace

// The tests share one temporary directory and one log path, so they rely on init to remove the log
// before each of them.
class DlgWorkLogTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QString Path() const { return dir_.filePath(QStringLiteral("work.log")); }

  private slots:
    void init() { QFile::remove(Path()); }

    void listsTheLinesNewestFirstInColumns() {
        Append(Path(), kLog);
        CDlgWorkLog window(Path());
        QCOMPARE(Times(window), (QStringList{"2026-05-01 08:03:00", "2026-05-01 08:02:00",
                                             "2026-05-01 08:01:00", "2026-05-01 08:00:00"}));
        QCOMPARE(Cell(window, 0, WorkLogModel::kEvent),
                 QStringLiteral("Job failed: Sign (1)\\n.PLT---Page 001 (no answer); held"));
        // The name as logged, escape and all.
        QCOMPARE(Cell(window, 0, WorkLogModel::kFile), QStringLiteral("Sign (1)\\n.PLT"));
        QCOMPARE(Cell(window, 0, WorkLogModel::kPage), QStringLiteral("001"));
        // The Chinese line is split like the English one: in 标牌---第002页 the file is what stands
        // before the dashes, and the page is 002 with its leading zeros kept.
        QCOMPARE(Cell(window, 2, WorkLogModel::kFile), QStringLiteral("标牌"));
        QCOMPARE(Cell(window, 2, WorkLogModel::kPage), QStringLiteral("002"));
        QCOMPARE(Cell(window, 3, WorkLogModel::kFile), QStringLiteral("Sign (1)\\n.PLT"));
        // "2 page(s)" in the line for a file taken is a count and not a page number, so the page
        // column stays empty. The line about the link names no file, so its file column is empty
        // too.
        QCOMPARE(Cell(window, 3, WorkLogModel::kPage), QString());
        QCOMPARE(Cell(window, 1, WorkLogModel::kFile), QString());
        auto* table = window.findChild<QTableView*>(QStringLiteral("workLogTable"));
        QVERIFY(table != nullptr);
        QCOMPARE(table->model()->columnCount(), 4);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("时间"));
    }

    void filtersByKindAndSearches() {
        Append(Path(), kLog);
        CDlgWorkLog window(Path());
        auto* kind = window.findChild<QComboBox*>(QStringLiteral("workLogKind"));
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("workLogSearch"));
        QVERIFY(kind != nullptr && search != nullptr);
        QCOMPARE(kind->count(), 5);
        // A line may belong to several kinds: the failed job is listed under Jobs and under
        // Problems. The search for "sign (1)" finds "Sign (1)", so case is ignored and the
        // brackets are plain characters; read as a pattern they would not match. The last case
        // brings back the four rows, which shows that filtering hides lines without dropping them.
        const struct {
            WorkLogKind kind;
            QString search;
            QStringList times;
        } cases[] = {
            {WorkLogKind::Jobs, QString(), {"2026-05-01 08:03:00", "2026-05-01 08:01:00"}},
            {WorkLogKind::Files, QString(), {"2026-05-01 08:00:00"}},
            {WorkLogKind::Problems, QString(), {"2026-05-01 08:03:00", "2026-05-01 08:02:00"}},
            {WorkLogKind::All,
             QStringLiteral("sign (1)"),
             {"2026-05-01 08:03:00", "2026-05-01 08:00:00"}},
            {WorkLogKind::Jobs, QStringLiteral("标牌"), {"2026-05-01 08:01:00"}},
            {WorkLogKind::Link, QStringLiteral("nothing like it"), {}},
            {WorkLogKind::All,
             QString(),
             {"2026-05-01 08:03:00", "2026-05-01 08:02:00", "2026-05-01 08:01:00",
              "2026-05-01 08:00:00"}},
        };
        for (const auto& c : cases) {
            // The entry is found by the kind stored with it, so the test does not depend on the
            // order of entries in the box. Both controls are set for each case, so nothing carries
            // over from the one before.
            kind->setCurrentIndex(kind->findData(static_cast<int>(c.kind)));
            search->setText(c.search);
            QCOMPARE(Times(window), c.times);
        }
    }

    void followsTheLinesAdded() {
        uitest::CleanState clean;
        CWorkLog log;
        // Rotated after about two lines, so that following goes on into the new file.
        QVERIFY(log.Open(dir_.path().toStdString(), 200, 2));
        log.Write("File taken: first.plt, 1 bytes, 1 page(s)");
        CDlgWorkLog window(Path());
        window.show();
        // The line written before the window was made is read at once by the constructor, without
        // waiting for the event loop.
        QCOMPARE(window.Model().rowCount(), 1);
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("workLogSearch"));
        // With the search on "plt" the lines about files count and the one about the link does
        // not, so the steps below expect 1, 2 and then 3 rows.
        search->setText(QStringLiteral("plt"));
        log.Write("Job started: second.plt---Page 001, copies 1, link USB");
        QTRY_COMPARE(window.Model().rowCount(), 2);
        QCOMPARE(Cell(window, 0, WorkLogModel::kFile), QStringLiteral("second.plt"));
        // A line that does not match the search is read, and shown once the search goes.
        log.Write("Link to the machine lost");
        log.Write("Job finished: third.plt---Page 001 in 1.0 s");
        // Lines are read in order, so once the third job's row is there the link line before it
        // has been read as well. That is why the count of 4 after clearing the search can be
        // checked without waiting.
        QTRY_COMPARE(window.Model().rowCount(), 3);
        QVERIFY(QFile::exists(Path() + QStringLiteral(".1")));  // rotated meanwhile
        QCOMPARE(Cell(window, 0, WorkLogModel::kFile), QStringLiteral("third.plt"));
        search->clear();
        // The first lines may by now be in the rotated file, yet their rows remain: the model
        // keeps what it has read when the log starts again.
        QCOMPARE(window.Model().rowCount(), 4);
        QCOMPARE(Cell(window, 1, WorkLogModel::kEvent), QStringLiteral("Link to the machine lost"));
        // Half a line waits for its end.
        Append(Path(), "2026-05-01 09:00:00  Link to the ");
        // Reading is asked for directly, so the unchanged count proves that the unfinished line
        // was seen and held back, and not merely that no read had happened yet.
        window.ReadNew();
        QCOMPARE(window.Model().rowCount(), 4);
        Append(Path(), "machine up\n");
        QTRY_COMPARE(window.Model().rowCount(), 5);
        // The two pieces must be joined into one entry; read separately, the second would have no
        // time and the first no ending.
        QCOMPARE(Cell(window, 0, WorkLogModel::kEvent), QStringLiteral("Link to the machine up"));
        log.Close();
    }

    void keepsABoundedNumberOfLines() {
        QByteArray many;
        // One line above the limit is enough to start the trimming, which then removes a quarter
        // of the limit and not just one line.
        const int count = static_cast<int>(WorkLogModel::kMaxEntries) + 1;
        for (int i = 0; i < count; ++i) {
            many += QStringLiteral("2026-05-01 08:00:00  note %1\n").arg(i).toUtf8();
        }
        Append(Path(), many);
        CDlgWorkLog window(Path());
        const int kept =
            static_cast<int>(WorkLogModel::kMaxEntries - WorkLogModel::kMaxEntries / 4);
        QCOMPARE(window.Model().rowCount(), kept);
        // With a limit of 1000, for example, 1001 lines would be written and 750 kept: the top row
        // would be note 1000 and the last one note 251, which is 1001 - 750. The oldest lines are
        // the ones that go.
        QCOMPARE(Cell(window, 0, WorkLogModel::kEvent), QStringLiteral("note %1").arg(count - 1));
        QCOMPARE(Cell(window, kept - 1, WorkLogModel::kEvent),
                 QStringLiteral("note %1").arg(count - kept));
    }

    void aLogNotYetWrittenIsShownOnceItIs() {
        CDlgWorkLog window(Path());
        auto* status = window.findChild<QLabel*>(QStringLiteral("workLogStatus"));
        // The missing file is reported in the status line and is not an error. Once the file
        // appears, the window finds it by itself and the status becomes the plain path.
        QVERIFY(status->text().startsWith(QStringLiteral("工作日志还不存在：")));
        QCOMPARE(window.Model().rowCount(), 0);
        Append(Path(), kLog);
        QTRY_COMPARE(window.Model().rowCount(), 4);
        QCOMPARE(status->text(), QDir::toNativeSeparators(Path()));
    }

    void theWorkLogCommandOpensOneWindowOnTheLog() {
        uitest::CleanState clean;
        // The command shows the program's global log, so that has to be open, with a line in it,
        // before the frame is asked for the window.
        QVERIFY(WorkLog().Open(Settings().AppDir + "log/"));
        WorkLog().Write("File taken: a.plt, 1 bytes, 1 page(s)");
        {
            CMainFrame frame(CMainFrame::Options{false});
            frame.RunCommand(kCmdWorkLog);
            auto* window = frame.findChild<CDlgWorkLog*>();
            QVERIFY(window != nullptr);
            QVERIFY(window->isVisible());
            QCOMPARE(window->Path(), QString::fromStdString(WorkLog().Path()));
            QCOMPARE(window->Model().rowCount(), 1);
            // Closing must hide the window and not delete it: the pointer is used again below, and
            // a second command has to show the same window, leaving one child of that type.
            window->close();
            frame.RunCommand(kCmdWorkLog);
            QCOMPARE(frame.findChildren<CDlgWorkLog*>().size(), 1);
            QVERIFY(window->isVisible());
        }
        // The frame and its log window have been destroyed with their scope before the global log
        // is closed.
        WorkLog().Close();
    }

    void screenshot() {
        uitest::CleanState clean;
        Append(Path(), kLog);
        // These lines add the cases the sample log lacks, a file set aside, a link restored and a
        // job finished, so that the picture shows a fuller window.
        Append(Path(),
               "2026-05-01 08:04:00  File set aside: bad.plt (no plot data), now at "
               "/srv/plot/rejected/bad.plt\n"
               "2026-05-01 08:05:00  Link to the machine up\n"
               "2026-05-01 08:06:00  加工完成 标牌---第002页，用时 41.5 秒\n");
        CDlgWorkLog window(Path());
        window.resize(900, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
        // Saving an image does not create directories, so the folder is made first.
        QDir().mkpath(dir);
        QVERIFY(window.grab().save(dir + QStringLiteral("/work_log_window.png")));
        // The filter runs as the text is set, so the second picture can be taken straight away.
        window.findChild<QLineEdit*>(QStringLiteral("workLogSearch"))
            ->setText(QStringLiteral("标牌"));
        QVERIFY(window.grab().save(dir + QStringLiteral("/work_log_window_search.png")));
    }
};

QTEST_MAIN(DlgWorkLogTest)
#include "dlg_work_log_test.moc"
