/*
 * Follows one number through the input dialog: how SetValue formats it, what the typed text
 * becomes on confirming, and what Value returns after a refusal or a cancel. The value changes
 * only when the dialog is accepted, so until then the edit may hold text that differs from Value.
 * Cases that depend on focus or visibility show the dialog first, because neither can be tested on
 * a hidden window.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_test_util.h"
#include "ui/dialogs/dlg_get_input.h"
#include "ui/dialogs/ok_cancel_row.h"

using quorlax::CDlgGetInput;
using quorlax::uitest::Control;
using quorlax::uitest::MessageCapture;

class DlgGetInputTest : public QObject {
    Q_OBJECT
  private slots:
    void showsTheNumberInItsShortestForm_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3.0 << "3";
        QTest::newRow("2.5") << 2.5 << "2.5";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("-12") << -12.0 << "-12";
        QTest::newRow("0.1") << 0.1 << "0.1";
        // This number has exactly 15 significant digits and is shown whole, while 1/3 in the next
        // row is rounded to fifteen threes.
        QTest::newRow("15 digits") << 123456.789012345 << "123456.789012345";
        QTest::newRow("more digits rounded") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("large") << 1e20 << "1e+20";
    }

    void showsTheNumberInItsShortestForm() {
        QFETCH(double, value);
        QFETCH(QString, text);
        CDlgGetInput dlg;
        dlg.SetLabel(QStringLiteral("输入份数"));
        dlg.SetValue(value);
        QCOMPARE(Control<QLabel>(&dlg, CDlgGetInput::kIdLabel)->text(), QStringLiteral("输入份数"));
        QCOMPARE(Control<QLineEdit>(&dlg, CDlgGetInput::kIdValue)->text(), text);
    }

    void returnsTheEnteredNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("2.9") << "2.9" << 2.9;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-4" << -4.0;
        // Blanks around the number are accepted and do not become part of it.
        QTest::newRow("blanks") << " 7 " << 7.0;
    }

    void returnsTheEnteredNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        CDlgGetInput dlg;
        // No row expects 1, so a dialog that ignored the typed text would fail.
        dlg.SetValue(1);
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        auto* edit = Control<QLineEdit>(&dlg, CDlgGetInput::kIdValue);
        // With the old text selected, the first key replaces it; otherwise the digits would be
        // added to the "1" already there.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        MessageCapture messages;
        // Return is pressed in the edit itself, so this also checks that it confirms without a
        // click on OK.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Value(), value);
    }

    void refusesTextThatIsNotANumber() {
        CDlgGetInput dlg;
        dlg.SetValue(3);
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        auto* edit = Control<QLineEdit>(&dlg, CDlgGetInput::kIdValue);
        edit->setText(QStringLiteral("abc"));
        // The focus is moved away from the edit first, so finding it there afterwards proves that
        // the refusal brought it back.
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->setFocus();
        MessageCapture messages;
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("请输入一个数字。")});
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(dlg.Value(), 3.0);
    }

    void escapeCancels() {
        CDlgGetInput dlg;
        dlg.SetValue(5);
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        Control<QLineEdit>(&dlg, CDlgGetInput::kIdValue)->setText(QStringLiteral("9"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The 9 in the edit is dropped and the value set before opening remains.
        QCOMPARE(dlg.Value(), 5.0);
    }

    void screenshot() {
        CDlgGetInput dlg;
        dlg.SetLabel(QStringLiteral("输入份数"));
        dlg.SetValue(2.5);
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_get_input.png")));
    }
};

QTEST_MAIN(DlgGetInputTest)
#include "dlg_get_input_test.moc"
