/*
 * Drives the colour pen dialog through its controls and checks both outcomes of OK. Readable lines
 * are written to a file that LoadColourPens reads back, while an unreadable line brings a message,
 * keeps the dialog open and writes nothing. Settings are global and the folder is shared by the
 * tests, so each test starts from a reset and without a table file.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/settings.h"
#include "core/import/colour_pens.h"
#include "dialog_test_util.h"
#include "ui/dialogs/dlg_colour_pens.h"
#include "ui/dialogs/ok_cancel_row.h"

using quorlax::CDlgColourPens;
using quorlax::uitest::Control;
using quorlax::uitest::MessageCapture;

class DlgColourPensTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        quorlax::ResetSettings();
        // QTemporaryDir gives its path without a trailing slash, so one is added.
        quorlax::Settings().AppDir = dir_.path().toStdString() + "/";
        QFile::remove(QString::fromStdString(quorlax::ColourPenPath()));
    }
    void cleanup() { quorlax::ResetSettings(); }

    void opensWithTheDefaultTableAndOkWritesItsOwnFile() {
        CDlgColourPens dlg;
        QCOMPARE(Control<QPlainTextEdit>(&dlg, CDlgColourPens::kIdLines)->toPlainText(),
                 QStringLiteral("FF0000=4\n0000FF=9\n000000=1\n"));
        QCOMPARE(Control<QLineEdit>(&dlg, CDlgColourPens::kIdOtherPen)->text(),
                 QStringLiteral("1"));
        // The spaces around the second equals sign must be accepted too.
        Control<QPlainTextEdit>(&dlg, CDlgColourPens::kIdLines)
            ->setPlainText(QStringLiteral("FF00FF=4\n00FF00 = 9\n"));
        Control<QLineEdit>(&dlg, CDlgColourPens::kIdOtherPen)->setText(QStringLiteral("2"));
        MessageCapture messages;
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const quorlax::ColourPenTable t = quorlax::LoadColourPens(
            quorlax::ColourPenPath(), quorlax::ToolPensOf(quorlax::Settings()));
        QCOMPARE(t.PenFor(0xFF00FF), 4);
        QCOMPARE(t.PenFor(0x00FF00), 9);
        // FF0000 had pen 4 in the default table; the new lines omit it, so it gets the other pen,
        // 2. The edit replaces the table rather than adding to it.
        QCOMPARE(t.PenFor(0xFF0000), 2);
    }

    void aLineThatCannotBeReadIsNamedAndNothingIsWritten() {
        CDlgColourPens dlg;
        // The dialog must be shown first, or the visibility check after OK could not pass.
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        Control<QPlainTextEdit>(&dlg, CDlgColourPens::kIdLines)
            ->setPlainText(QStringLiteral("FF0000=4\nred=4\n"));
        MessageCapture messages;
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QCOMPARE(
            messages.Texts(),
            QStringList{QStringLiteral("第 2 行无法识别，请写成 RRGGBB=笔号（笔号 0~255）。")});
        QVERIFY(dlg.isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(quorlax::ColourPenPath())));
    }

    void screenshot() {
        CDlgColourPens dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_colour_pens.png")));
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(DlgColourPensTest)
#include "dlg_colour_pens_test.moc"
