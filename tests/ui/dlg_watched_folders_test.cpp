/*
 * Checks the watched-folders dialog through real directories and the real list file. A test fills
 * the dialog with presets, changes cells and buttons by their ids, presses OK, and then looks at
 * the dialog's result and at the file in the program's directory. That file is the state that
 * would leak from one test to the next, so init removes it and sets the directories again before
 * each test.
 */
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/settings.h"
#include "core/app/watched_folders.h"
#include "dialog_test_util.h"
#include "ui/dialogs/dlg_watched_folders.h"
#include "ui/dialogs/ok_cancel_row.h"

using quorlax::CDlgWatchedFolders;
using quorlax::WatchedFolder;
using quorlax::uitest::Control;

// One temporary tree serves the whole run, while settings and the list file are made anew for each
// test.
class DlgWatchedFoldersTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        quorlax::ResetSettings();
        // English is chosen because the refusal test compares parts of the status text.
        quorlax::SetDisp().Language = 1;
        const std::string base = dir_.path().toStdString() + "/";
        app_ = base + "app/";
        first_ = base + "first/";
        second_ = base + "second/";
        // mkpath succeeds for directories that already exist, so repeating this before each test
        // does no harm. The paths end in a slash because file names are appended to them directly.
        for (const std::string& d : {app_, first_, second_, base + "plot/"}) {
            QDir().mkpath(QString::fromStdString(d));
        }
        quorlax::Settings().AppDir = app_;
        quorlax::Settings().DataDir = base + "plot/";
        QFile::remove(QString::fromStdString(app_ + quorlax::kWatchedFoldersFile));
    }
    void cleanup() { quorlax::ResetSettings(); }

    // The rows show the presets, and what the operator changes is what OK writes.
    void okWritesTheRowsAsEdited() {
        WatchedFolder stickers{first_, {}};
        stickers.preset.name = "Stickers";
        stickers.preset.copies = 2;
        stickers.preset.planCutOrder = true;
        CDlgWatchedFolders dlg({stickers});
        auto* table = Control<QTableWidget>(&dlg, CDlgWatchedFolders::kIdTable);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, CDlgWatchedFolders::kPath)->text(), QString::fromStdString(first_));
        QCOMPARE(
            qobject_cast<QSpinBox*>(table->cellWidget(0, CDlgWatchedFolders::kCopies))->value(), 2);
        QCOMPARE(table->item(0, CDlgWatchedFolders::kPlan)->checkState(), Qt::Checked);

        // The second row comes in through AddRow and is then changed in its cells, so the test
        // covers both rows given at construction and rows added later.
        WatchedFolder knives{second_, {}};
        knives.preset.name = "Knives";
        dlg.AddRow(knives);
        qobject_cast<QSpinBox*>(table->cellWidget(1, CDlgWatchedFolders::kFullCutPen))->setValue(6);
        qobject_cast<QSpinBox*>(table->cellWidget(1, CDlgWatchedFolders::kHalfCutPen))->setValue(5);
        table->item(1, CDlgWatchedFolders::kAutoStart)->setCheckState(Qt::Unchecked);
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        // Reading the file back with the program's own loader checks the writing and the reading
        // together; an empty refused list means that both entries pass the loader's rule as well.
        const quorlax::WatchedFolders read =
            quorlax::LoadWatchedFolders(app_, quorlax::Settings().DataDir);
        QVERIFY(read.refused.empty());
        QCOMPARE(read.folders.size(), size_t{2});
        QCOMPARE(read.folders[0], stickers);
        // The expected preset gets the same changes as the widgets: pens 6 and 5, and no automatic
        // start. Its other members must come back as AddRow received them.
        knives.preset.fullCutPen = 6;
        knives.preset.halfCutPen = 5;
        knives.preset.autoStart = false;
        QCOMPARE(read.folders[1], knives);
    }

    // A row the rule refuses keeps the dialog open with the reason, and nothing is written.
    void aRefusedRowIsNamedAndNothingIsWritten() {
        // The first row is acceptable and the second is the data directory itself, so the message
        // has to name Folder2. The absent file shows that the good row is not written on its own.
        CDlgWatchedFolders dlg(
            {WatchedFolder{first_, {}}, WatchedFolder{quorlax::Settings().DataDir, {}}});
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QVERIFY(dlg.isVisible());
        const QString status = Control<QLabel>(&dlg, CDlgWatchedFolders::kIdStatus)->text();
        QVERIFY2(status.contains(QStringLiteral("Folder2")) &&
                     status.contains(QStringLiteral("it is the data directory")),
                 qPrintable(status));
        QVERIFY(!QFile::exists(QString::fromStdString(app_ + quorlax::kWatchedFoldersFile)));
        // Removing the row lets OK through.
        auto* table = Control<QTableWidget>(&dlg, CDlgWatchedFolders::kIdTable);
        // Remove works on the current row, so the cell in row 1 is made current first; otherwise
        // the wrong row, or none, could go.
        table->setCurrentCell(1, CDlgWatchedFolders::kPath);
        Control<QPushButton>(&dlg, CDlgWatchedFolders::kIdRemove)->click();
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(QString::fromStdString(app_ + quorlax::kWatchedFoldersFile)));
    }

    void screenshot() {
        WatchedFolder stickers{first_, {}};
        stickers.preset.name = "Stickers";
        CDlgWatchedFolders dlg({stickers});
        // The window is shown before the picture is taken, so that its layout has been done.
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_watched_folders.png")));
    }

  private:
    // Removes the whole tree when the test object is destroyed.
    QTemporaryDir dir_;
    std::string app_;
    std::string first_;
    std::string second_;
};

QTEST_MAIN(DlgWatchedFoldersTest)
#include "dlg_watched_folders_test.moc"
