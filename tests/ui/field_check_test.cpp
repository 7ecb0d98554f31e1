/*
 * Checks the functions that read a number from an edit field, and with them how the dialogs refuse
 * bad input. A refusal gives one message, moves the focus to the field, selects its text and
 * leaves the caller's variable alone; an accepted value is stored without a message. The table of
 * refusals runs in Chinese, the language of the source texts. The last test installs a translator
 * and expects the same messages, dialog titles and a button in English.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include "dialog_test_util.h"
#include "ui/dialogs/dlg_get_input.h"
#include "ui/dialogs/dlg_set_clr.h"
#include "ui/dialogs/dlg_set_dir.h"
#include "ui/dialogs/field_check.h"
#include "ui/dialogs/ok_cancel_row.h"

using quorlax::uitest::Control;
using quorlax::uitest::MessageCapture;

class FieldCheckTest : public QObject {
    Q_OBJECT
  private slots:
    void refusesWithTheStandardMessageAndTheFocus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");  // 0 integer, 1 unsigned, 2 number
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer") << "x1" << 0 << 0LL << 10LL << QStringLiteral("请输入一个整数。");
        // The sign alone is enough for the refusal, so the message asks for a positive integer and
        // does not mention the range.
        QTest::newRow("unsigned with sign")
            << "-3" << 1 << 0LL << 10LL << QStringLiteral("请输入一个正整数。");
        // Number fields have no limits, so the two zeros are placeholders that the test does not
        // pass on.
        QTest::newRow("number") << "abc" << 2 << 0LL << 0LL << QStringLiteral("请输入一个数字。");
        QTest::newRow("range") << "1200" << 0 << 900LL << 1100LL
                               << QStringLiteral("请输入一个 900 至 1100 之间的整数。");
        // Zero lies above the upper limit of -10. The row also shows that negative limits keep
        // their signs in the message.
        QTest::newRow("negative range")
            << "0" << 0 << -20LL << -10LL << QStringLiteral("请输入一个 -20 至 -10 之间的整数。");
    }

    void refusesWithTheStandardMessageAndTheFocus() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(QString, message);
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* field = new QLineEdit(text, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(field);
        QVERIFY(quorlax::uitest::ShowActive(&window));
        // The focus starts on the other field. If it started on the checked one, the test could
        // not tell whether the refusal had moved it.
        other->setFocus();

        MessageCapture messages;
        // Values that no row contains, so that a write to either variable during a refusal would
        // be seen in the last two comparisons.
        qint64 integer = 77;
        double number = 7.5;
        bool ok = true;
        if (kind == 2) {
            ok = quorlax::CheckNumberField(field, &number);
        } else {
            ok = quorlax::CheckIntegerField(field, kind == 1, min, max, &integer);
        }
        QVERIFY(!ok);
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), field);
        // The whole text is selected, so the user's next keystroke replaces the wrong entry.
        QCOMPARE(field->selectedText(), text);
        QCOMPARE(integer, qint64{77});
        QCOMPARE(number, 7.5);
    }

    void acceptsSilently() {
        // Spaces around the number are ignored. The field has no window and is not shown, which is
        // enough here because an accepted value needs no focus change.
        QLineEdit field(QStringLiteral(" 1016 "));
        MessageCapture messages;
        qint64 integer = 0;
        QVERIFY(quorlax::CheckIntegerField(&field, false, 900, 1100, &integer));
        QCOMPARE(integer, qint64{1016});
        double number = 0;
        field.setText(QStringLiteral("2.9"));
        QVERIFY(quorlax::CheckNumberField(&field, &number));
        QCOMPARE(number, 2.9);
        QVERIFY(messages.Texts().isEmpty());
    }

    void englishTextsComeFromTheTranslation() {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(QUORLAX_DIALOGS_QM)));
        // Must come before the checks and before the dialogs below are built, since the texts are
        // looked up when they are needed.
        QCoreApplication::installTranslator(&english);
        QLineEdit field(QStringLiteral("1200"));
        MessageCapture messages;
        qint64 value = 0;
        QVERIFY(!quorlax::CheckIntegerField(&field, false, 900, 1100, &value));
        field.setText(QStringLiteral("x"));
        // The three refusals take one path each: 1200 is above 1100, x is not an unsigned integer,
        // and the same x is not a number. The messages are compared together, in this order.
        QVERIFY(!quorlax::CheckIntegerField(&field, true, 0, 9, &value));
        double number = 0;
        QVERIFY(!quorlax::CheckNumberField(&field, &number));
        QCOMPARE(messages.Texts(),
                 (QStringList{QStringLiteral("Please enter an integer between 900 and 1100."),
                              QStringLiteral("Please enter a positive integer."),
                              QStringLiteral("Please enter a number.")}));
        QCOMPARE(quorlax::CDlgSetClr().windowTitle(), QStringLiteral("Display Settings"));
        QCOMPARE(quorlax::CDlgSetDir().windowTitle(), QStringLiteral("Software Settings"));
        QCOMPARE(quorlax::CDlgGetInput().windowTitle(), QStringLiteral("Input"));
        quorlax::CDlgSetDir dlg;
        QCOMPARE(Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdCancel)->text(),
                 QStringLiteral("Cancel"));
        // If a comparison above fails, the function returns before this line, and the translator's
        // destructor then takes it out of the application.
        QCoreApplication::removeTranslator(&english);
    }
};

QTEST_MAIN(FieldCheckTest)
#include "field_check_test.moc"
