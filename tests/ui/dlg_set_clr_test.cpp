/*
 * Checks the display settings dialog, which edits five colours, two check boxes and a display
 * size. Its controls work on a copy: it reads the settings when it opens and writes them only when
 * OK accepts the whole input, so restoring defaults or typing a bad size changes nothing by
 * itself. The cases compare what the buttons show with what is stored, using arrays in one fixed
 * colour order. The settings are global, so they must be prepared before the dialog is built and
 * are reset around every case.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <array>

#include "core/app/settings.h"
#include "dialog_test_util.h"
#include "ui/dialogs/dlg_set_clr.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/widgets/colour_button.h"

using quorlax::CColourButton;
using quorlax::CDlgSetClr;
using quorlax::uitest::Control;
using quorlax::uitest::MessageCapture;

namespace {

using Colours = std::array<uint32_t, 5>;  // background, frame, pen, full cut, half cut

// Keeps the order of the Colours type, so the result can be compared as a whole with the constant
// tables.
Colours StoredColours() {
    const quorlax::CSetDisp& d = quorlax::SetDisp();
    return {d.BGColor, d.FRColor, d.PenColor, d.FcColor, d.HcColor};
}

// Colours that differ from every default, so a stored default shows.
constexpr Colours kOwnColours = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};

// What "恢复默认" gives, spelled out rather than taken from the dialog.
constexpr Colours kDefaults = {0x000000, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FFFF};

// Writes straight to the settings without the dialog. It has to run before a dialog is built,
// because the buttons take their colours on opening.
void SetOwnColours() {
    quorlax::CSetDisp& d = quorlax::SetDisp();
    d.BGColor = kOwnColours[0];
    d.FRColor = kOwnColours[1];
    d.PenColor = kOwnColours[2];
    d.FcColor = kOwnColours[3];
    d.HcColor = kOwnColours[4];
}

Colours ButtonColours(const CDlgSetClr& dlg) {
    Colours c{};
    // The order must match Colours, and there must be one number for each of its elements, since
    // the loop below indexes both with i.
    const int ids[] = {CDlgSetClr::kIdBackground, CDlgSetClr::kIdFrame, CDlgSetClr::kIdPen,
                       CDlgSetClr::kIdFullCut, CDlgSetClr::kIdHalfCut};
    for (size_t i = 0; i < c.size(); ++i) {
        c[i] = Control<CColourButton>(&dlg, ids[i])->Colour();
    }
    return c;
}

void Click(const CDlgSetClr& dlg, int id) {
    Control<QPushButton>(&dlg, id)->click();
}

}  // namespace

class DlgSetClrTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { quorlax::ResetSettings(); }
    void cleanup() { quorlax::ResetSettings(); }

    void opensWithTheSettings() {
        SetOwnColours();
        // The two flags get opposite values, so check boxes wired to the wrong setting would be
        // noticed. The two sizes differ for the same reason.
        quorlax::Settings().DisplayStartAndDir = 0;
        quorlax::Settings().DisplaySequence = 1;
        quorlax::SetDisp().DispSizeX = 2500;
        quorlax::SetDisp().DispSizeY = 600;
        CDlgSetClr dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("显示设置"));
        QVERIFY(ButtonColours(dlg) == kOwnColours);
        QVERIFY(!Control<QCheckBox>(&dlg, CDlgSetClr::kIdShowStartAndDir)->isChecked());
        QVERIFY(Control<QCheckBox>(&dlg, CDlgSetClr::kIdShowSequence)->isChecked());
        QCOMPARE(Control<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->text(), QStringLiteral("2500"));
        QCOMPARE(Control<QLineEdit>(&dlg, CDlgSetClr::kIdSizeY)->text(), QStringLiteral("600"));
    }

    void restoreDefaultsThenCancelKeepsEverything() {
        SetOwnColours();
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // One check box is changed too, so Cancel is tested on more than the colours.
        Control<QCheckBox>(&dlg, CDlgSetClr::kIdShowSequence)->setChecked(false);
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        // The defaults have reached the buttons at this point, but the settings still hold the
        // test's own colours, as the check after Cancel shows.
        QVERIFY(ButtonColours(dlg) == kDefaults);
        Click(dlg, quorlax::OkCancelRow::kIdCancel);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(StoredColours() == kOwnColours);
        QCOMPARE(quorlax::Settings().DisplaySequence.load(), 1);
    }

    void restoreDefaultsThenOkStoresAllFive() {
        SetOwnColours();
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        Control<QCheckBox>(&dlg, CDlgSetClr::kIdShowStartAndDir)->setChecked(false);
        Control<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->setText(QStringLiteral("3000"));
        MessageCapture messages;
        Click(dlg, quorlax::OkCancelRow::kIdOk);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QVERIFY(StoredColours() == kDefaults);
        const quorlax::CSetDisp& d = quorlax::SetDisp();
        QCOMPARE(d.DispSizeX, 3000);
        // The height was not touched, so it keeps the 900 it had after the reset.
        QCOMPARE(d.DispSizeY, 900);
        QCOMPARE(quorlax::Settings().DisplayStartAndDir.load(), 0);
        QCOMPARE(quorlax::Settings().DisplaySequence.load(), 1);
    }

    void checksTheDisplaySize_data() {
        QTest::addColumn<QString>("sizeX");
        QTest::addColumn<QString>("sizeY");
        QTest::addColumn<int>("refusedId");  // 0: accepted
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("请输入一个 500 至 10000 之间的整数。");
        // The rows test both ends of the range: 499 and 10001 are refused, 500 and 10000 accepted.
        QTest::newRow("499") << "499"
                             << "900" << CDlgSetClr::kIdSizeX << range;
        QTest::newRow("10001 in Y") << "1200"
                                    << "10001" << CDlgSetClr::kIdSizeY << range;
        // Both fields are wrong here, but only the first is reported: X is checked before Y and
        // the check stops there.
        QTest::newRow("X before Y")
            << "abc"
            << "1" << CDlgSetClr::kIdSizeX << QStringLiteral("请输入一个正整数。");
        // 600 is within the range, but the plus sign makes the text unacceptable, so the message
        // is the one about whole numbers and not the one about the range.
        QTest::newRow("signed") << "+600"
                                << "900" << CDlgSetClr::kIdSizeX
                                << QStringLiteral("请输入一个正整数。");
        QTest::newRow("500 and 10000") << "500"
                                       << "10000" << 0 << QString();
        QTest::newRow("10000 and 500") << "10000"
                                       << " 500 " << 0 << QString();
    }

    void checksTheDisplaySize() {
        QFETCH(QString, sizeX);
        QFETCH(QString, sizeY);
        QFETCH(int, refusedId);
        QFETCH(QString, message);
        SetOwnColours();
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // Makes the buttons differ from the stored colours, so an OK that stored colours before
        // checking the sizes would be caught.
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        Control<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->setText(sizeX);
        Control<QLineEdit>(&dlg, CDlgSetClr::kIdSizeY)->setText(sizeY);
        MessageCapture messages;
        Click(dlg, quorlax::OkCancelRow::kIdOk);
        const quorlax::CSetDisp& d = quorlax::SetDisp();
        if (refusedId != 0) {
            QCOMPARE(messages.Texts(), QStringList{message});
            QVERIFY(dlg.isVisible());
            // The focus goes to the refused field, so the operator can correct it at once.
            QCOMPARE(QApplication::focusWidget(), Control<QWidget>(&dlg, refusedId));
            // Nothing at all is stored, the colours included.
            QCOMPARE(d.DispSizeX, 1200);
            QCOMPARE(d.DispSizeY, 900);
            QVERIFY(StoredColours() == kOwnColours);
        } else {
            QVERIFY(messages.Texts().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // One row types " 500 " with blanks, which are accepted but not part of the stored
            // number.
            QCOMPARE(QString::number(d.DispSizeX), sizeX.trimmed());
            QCOMPARE(QString::number(d.DispSizeY), sizeY.trimmed());
        }
    }

    void tabFollowsTheScreen() {
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // The dialog opens with the focus on OK, so Enter confirms at once.
        QCOMPARE(QApplication::focusWidget()->property(quorlax::kCommandIdProperty).toInt(), 1);
        // The walk needs a known start, because the dialog opens with the focus on OK.
        Control<QWidget>(&dlg, CDlgSetClr::kIdBackground)->setFocus();
        // Twelve controls, then the first one again to show that the chain closes. TabWalk notes
        // the focus before its first key press, so 13 entries take 12 presses.
        const QList<int> order = {253, 254, 278, 279, 251, 252, 204, 205, 610, 611, 1, 2, 253};
        QCOMPARE(quorlax::uitest::TabWalk(&dlg, order.size() - 1), order);
    }

    void screenshot() {
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // Only the writing of the picture is checked; its content is left for a person to look at.
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_set_clr.png")));
    }
};

QTEST_MAIN(DlgSetClrTest)
#include "dlg_set_clr_test.moc"
