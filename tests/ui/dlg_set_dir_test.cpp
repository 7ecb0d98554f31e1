/*
 * Drives the settings dialog as a user would, through its controls, and compares what then stands
 * in the global settings. The helpers read and write the eleven settings as one value, so a test
 * can take a copy before a dialog is built and compare after it closes. Settings are reset around
 * each test, since all of them share the same global object. Message boxes are caught by a capture
 * object, and the modal file chooser is answered by a timer armed before the button is clicked.
 */
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <map>

#include "core/app/settings.h"
#include "dialog_test_util.h"
#include "ui/dialogs/dlg_set_dir.h"
#include "ui/dialogs/ok_cancel_row.h"

using quorlax::CDlgSetDir;
using quorlax::uitest::Control;
using quorlax::uitest::MessageCapture;

namespace {

// Controls are looked up by numeric id, so the data rows below can name a field by its number
// alone.
QLineEdit* Edit(const CDlgSetDir& dlg, int id) {
    return Control<QLineEdit>(&dlg, id);
}

QCheckBox* Box(const CDlgSetDir& dlg, int id) {
    return Control<QCheckBox>(&dlg, id);
}

// The eleven settings, in the dialog's own order of controls.
struct Eleven {
    // The order of the fields counts: kOwn and Stored() fill this struct by position, and a field
    // moved here without them would compare the wrong settings without a compile error.
    int pltScale, pageLen, fcPen, hcPen, moveToLeft, moveToBottom, findOutline, autoDel,
        firstConfirm, xScale, yScale;
    // The defaulted comparison covers all the fields, so a setting added to the struct is compared
    // with no further change here.
    bool operator==(const Eleven&) const = default;
};

// Takes a plain copy of the current settings. A test keeps it as the state before, and later
// changes to the settings do not alter it.
Eleven Stored() {
    const quorlax::CSettings& s = quorlax::Settings();
    return {s.PLTSCALE,         s.PLTFilePageLen,   s.FCPenNumber,    s.HCPenNumber,
            s.AutoMoveToLeft,   s.AutoMoveToBottom, s.FindOutline,    s.AutoDelPlt,
            s.FirstPageConfirm, s.XPltExportScale,  s.YPltExportScale};
}

// The reverse of Stored(), assigning by name. A new field has to be added in both, or a round trip
// through them would lose it.
void Store(const Eleven& e) {
    quorlax::CSettings& s = quorlax::Settings();
    s.PLTSCALE = e.pltScale;
    s.PLTFilePageLen = e.pageLen;
    s.FCPenNumber = e.fcPen;
    s.HCPenNumber = e.hcPen;
    s.AutoMoveToLeft = e.moveToLeft;
    s.AutoMoveToBottom = e.moveToBottom;
    s.FindOutline = e.findOutline;
    s.AutoDelPlt = e.autoDel;
    s.FirstPageConfirm = e.firstConfirm;
    s.XPltExportScale = e.xScale;
    s.YPltExportScale = e.yScale;
}

// The six numbers all differ, so two edit fields that were swapped would show. The five flags mix
// 0 and 1, so a dialog that ticks all of its boxes or none of them fails.
constexpr Eleven kOwn{1016, 500, 3, 5, 0, 1, 1, 0, 1, 2000, 3000};

// Puts the answer into the file chooser that the analysis button opens.
void AnswerFileChooser(const QString& path, QStringList* filters) {
    // The chooser is modal and blocks the click that opens it, so the answer has to be queued
    // first. The zero timer fires inside the chooser's own event loop, when it is the active modal
    // widget. The filters pointer is written at that moment, so the list it points to must still
    // exist then.
    QTimer::singleShot(0, [path, filters] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A failure here records the error and leaves this lambda only; the test function that
        // armed the timer goes on.
        QVERIFY(chooser != nullptr);
        *filters = chooser->nameFilters();
        // An empty path stands for the user cancelling the chooser. The name filters have been
        // copied by then, so they are filled in both cases.
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(path);
        static_cast<QDialog*>(chooser)->accept();  // QFileDialog hides its override
    });
}

}  // namespace

class DlgSetDirTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init and cleanup around each data row too, so a row that stores settings does
    // not change the starting point of the next one.
    void init() { quorlax::ResetSettings(); }
    void cleanup() { quorlax::ResetSettings(); }

    void opensWithTheSettings() {
        Store(kOwn);
        CDlgSetDir dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("软件设置"));
        // Each id is paired with the text expected from kOwn, for example kOwn.pageLen = 500 with
        // "500" in the page length field.
        const std::map<int, QString> texts = {
            {CDlgSetDir::kIdPltScale, "1016"},     {CDlgSetDir::kIdPageLen, "500"},
            {CDlgSetDir::kIdFcPen, "3"},           {CDlgSetDir::kIdHcPen, "5"},
            {CDlgSetDir::kIdXExportScale, "2000"}, {CDlgSetDir::kIdYExportScale, "3000"}};
        for (const auto& [id, text] : texts) {
            QCOMPARE(Edit(dlg, id)->text(), text);
        }
        // The five boxes follow the flags of kOwn in order: 0, 1, 1, 0, 1.
        QVERIFY(!Box(dlg, CDlgSetDir::kIdMoveToLeft)->isChecked());
        QVERIFY(Box(dlg, CDlgSetDir::kIdMoveToBottom)->isChecked());
        QVERIFY(Box(dlg, CDlgSetDir::kIdFindOutline)->isChecked());
        QVERIFY(!Box(dlg, CDlgSetDir::kIdAutoDelPlt)->isChecked());
        QVERIFY(Box(dlg, CDlgSetDir::kIdFirstPageConfirm)->isChecked());
        QCOMPARE(Box(dlg, CDlgSetDir::kIdFirstPageConfirm)->text(),
                 QStringLiteral("自动工作时第一页也要按面板上的\"确定\"按钮"));
    }

    void okStoresAllElevenAndCancelNone() {
        // The same entries are made twice, first confirmed and then cancelled. The reset at the
        // top of the loop matters for the second pass: without it the settings would still hold
        // kOwn from the first, and a Cancel that stored them would go unnoticed.
        for (const bool ok : {true, false}) {
            quorlax::ResetSettings();
            const Eleven before = Stored();
            CDlgSetDir dlg;
            QVERIFY(quorlax::uitest::ShowActive(&dlg));
            // The entries from here to the last box repeat kOwn value for value, which is why the
            // settings can be compared with kOwn after OK.
            Edit(dlg, CDlgSetDir::kIdPltScale)->setText(QStringLiteral("1016"));
            Edit(dlg, CDlgSetDir::kIdPageLen)->setText(QStringLiteral("500"));
            Edit(dlg, CDlgSetDir::kIdFcPen)->setText(QStringLiteral("3"));
            Edit(dlg, CDlgSetDir::kIdHcPen)->setText(QStringLiteral("5"));
            Edit(dlg, CDlgSetDir::kIdXExportScale)->setText(QStringLiteral("2000"));
            Edit(dlg, CDlgSetDir::kIdYExportScale)->setText(QStringLiteral("3000"));
            Box(dlg, CDlgSetDir::kIdMoveToLeft)->setChecked(false);
            Box(dlg, CDlgSetDir::kIdMoveToBottom)->setChecked(true);
            Box(dlg, CDlgSetDir::kIdFindOutline)->setChecked(true);
            Box(dlg, CDlgSetDir::kIdAutoDelPlt)->setChecked(false);
            Box(dlg, CDlgSetDir::kIdFirstPageConfirm)->setChecked(true);
            // The capture has to exist before the click, because a message would be given during
            // it.
            MessageCapture messages;
            Control<QPushButton>(&dlg,
                                 ok ? quorlax::OkCancelRow::kIdOk : quorlax::OkCancelRow::kIdCancel)
                ->click();
            QVERIFY(messages.Texts().isEmpty());
            QVERIFY(!dlg.isVisible());
            QVERIFY(Stored() == (ok ? kOwn : before));
        }
    }

    void validatesInTheDialogsOrder_data() {
        QTest::addColumn<QStringList>("entries");  // "id=text" pairs
        QTest::addColumn<int>("refusedId");        // 0: accepted
        QTest::addColumn<QString>("message");
        // Builds the expected range message from its limits, so range(900, 1100) gives the
        // sentence with 900 and 1100 filled in.
        auto range = [](int min, int max) {
            return QStringLiteral("请输入一个 %1 至 %2 之间的整数。").arg(min).arg(max);
        };
        const QString integer = QStringLiteral("请输入一个整数。");
        const QString positive = QStringLiteral("请输入一个正整数。");
        QTest::newRow("unit 1016") << QStringList{"606=1016"} << 0 << QString();
        QTest::newRow("unit 1200") << QStringList{"606=1200"} << 606 << range(900, 1100);
        // This field takes a sign, so -1000 is read as an integer and fails on the range. The
        // length field below refuses -1 for its sign, with a different message.
        QTest::newRow("unit -1000") << QStringList{"606=-1000"} << 606 << range(900, 1100);
        // Exponent notation is not an integer here: 1e3 is refused as text and not read as 1000,
        // which would be in range.
        QTest::newRow("unit text") << QStringList{"606=1e3"} << 606 << integer;
        // Both entries are wrong, 4000 being above 3000 and 899 below 900. They are set in the
        // opposite order to show that the dialog's order decides which one is reported, not the
        // order of typing.
        QTest::newRow("unit before length")
            << QStringList{"625=4000", "606=899"} << 606 << range(900, 1100);
        QTest::newRow("length") << QStringList{"625=3001"} << 625 << range(0, 3000);
        QTest::newRow("length signed") << QStringList{"625=-1"} << 625 << positive;
        // Field 633 is checked before 632: the 10 above the limit of 9 is reported, and the x is
        // not reached.
        QTest::newRow("full cut pen") << QStringList{"633=10", "632=x"} << 633 << range(0, 9);
        QTest::newRow("half cut pen") << QStringList{"632=x", "630=1"} << 632 << positive;
        // 99 is just below the lower limit and 10001 just above the upper one. The refusal of 630
        // shows that it is checked before 629, although Tab reaches 629 first.
        QTest::newRow("Y scale before X scale")
            << QStringList{"629=99", "630=10001"} << 630 << range(100, 10000);
        QTest::newRow("X scale") << QStringList{"629=99"} << 629 << range(100, 10000);
        // The two pens may have the same number; no check compares them.
        QTest::newRow("equal pens") << QStringList{"633=4", "632=4"} << 0 << QString();
        // Both ends of a range are allowed, shown here with a lower or an upper limit in each of
        // the six fields.
        QTest::newRow("limits") << QStringList{"606=900", "625=0",   "633=0",
                                               "632=9",   "629=100", "630=10000"}
                                << 0 << QString();
    }

    void validatesInTheDialogsOrder() {
        QFETCH(QStringList, entries);
        QFETCH(int, refusedId);
        QFETCH(QString, message);
        const Eleven before = Stored();
        CDlgSetDir dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // A changed option shows whether anything was stored.
        Box(dlg, CDlgSetDir::kIdAutoDelPlt)->setChecked(true);
        for (const QString& entry : entries) {
            // "606=1200" splits into the id 606 and the text 1200. Fields not named in a row keep
            // the text the dialog opened with, so an accepted row also relies on the default
            // settings being valid.
            const QStringList parts = entry.split(QLatin1Char('='));
            Edit(dlg, parts[0].toInt())->setText(parts[1]);
        }
        MessageCapture messages;
        Control<QPushButton>(&dlg, quorlax::OkCancelRow::kIdOk)->click();
        if (refusedId != 0) {
            // Exactly one message is expected, even in rows with two wrong entries: checking stops
            // at the first refusal.
            QCOMPARE(messages.Texts(), QStringList{message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(dlg, refusedId)));
            // The box ticked above has not reached the settings either, so a refusal stores
            // nothing at all, not even the fields that passed.
            QVERIFY(Stored() == before);
        } else {
            QVERIFY(messages.Texts().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(quorlax::Settings().AutoDelPlt.load(), 1);
        }
    }

    void analysesTheChosenFile() {
        const Eleven before = Stored();
        CDlgSetDir dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        auto* button = Control<QPushButton>(&dlg, CDlgSetDir::kIdAnalysePens);
        QCOMPARE(button->text(), QStringLiteral("plt文件笔号分析"));
        QStringList filters;
        MessageCapture messages;
        // Armed before the click, because click() does not return until the chooser has closed.
        AnswerFileChooser(QStringLiteral(QUORLAX_TEST_DATA_DIR "/plt/pens_1_4_1_9.plt"), &filters);
        button->click();
        QCOMPARE(filters, (QStringList{"HP-GL(*.plt)", "All file(*.*)"}));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Find  SP1, SP4, SP9, SP0,")});

        // Cancelling the chooser shows nothing; a missing file says so.
        messages.Clear();
        AnswerFileChooser(QString(), &filters);
        button->click();
        QVERIFY(messages.Texts().isEmpty());
        // Called directly with a path, without the chooser, so a file that does not exist can be
        // given.
        CDlgSetDir::AnalysePens(QStringLiteral("/nonexistent/pens.plt"));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("File open failed!")});
        QVERIFY(dlg.isVisible());
        QVERIFY(Stored() == before);
    }

    void tabFollowsTheScreen() {
        CDlgSetDir dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // Fifteen controls, with the first repeated at the end. The walk takes fifteen steps, one
        // fewer than the list has entries, and must come back to 606, which shows that the chain
        // is closed.
        const QList<int> order = {606, 625, 633, 632, 1014, 1015, 214, 215,
                                  216, 207, 206, 629, 630,  1,    2,   606};
        QCOMPARE(quorlax::uitest::TabWalk(&dlg, order.size() - 1), order);
    }

    void screenshot() {
        CDlgSetDir dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // Nothing is compared with an earlier picture; the test fails if the dialog does not show
        // or the image cannot be written.
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_set_dir.png")));
    }
};

QTEST_MAIN(DlgSetDirTest)
#include "dlg_set_dir_test.moc"
