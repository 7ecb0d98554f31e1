#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/settings.h"
#include "dialog_test_util.h"
#include "dialogs/dlg_set_clr.h"
#include "widgets/colour_button.h"

using quorlax::CColourButton;
using quorlax::CDlgSetClr;
using quorlax::FindControl;
using quorlax::uitest::MessageCapture;

namespace {

// Colours that differ from every default, so a stored default shows.
void SetOwnColours() {
    quorlax::CSetDisp& d = quorlax::SetDisp();
    d.BGColor = 0x101010;
    d.FRColor = 0x202020;
    d.PenColor = 0x303030;
    d.FcColor = 0x404040;
    d.HcColor = 0x505050;
}

uint32_t ButtonColour(const CDlgSetClr& dlg, int id) {
    return FindControl<CColourButton>(&dlg, id)->Colour();
}

void Click(const CDlgSetClr& dlg, int id) {
    FindControl<QPushButton>(&dlg, id)->click();
}

}  // namespace

class DlgSetClrTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { quorlax::ResetSettings(); }
    void cleanup() { quorlax::ResetSettings(); }

    void opensWithTheSettings() {
        SetOwnColours();
        quorlax::Settings().DisplayStartAndDir = 0;
        quorlax::Settings().DisplaySequence = 1;
        quorlax::SetDisp().DispSizeX = 2500;
        quorlax::SetDisp().DispSizeY = 600;
        CDlgSetClr dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("显示设置"));
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdBackground), 0x101010u);
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdFrame), 0x202020u);
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdPen), 0x303030u);
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdFullCut), 0x404040u);
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdHalfCut), 0x505050u);
        QVERIFY(!FindControl<QCheckBox>(&dlg, CDlgSetClr::kIdShowStartAndDir)->isChecked());
        QVERIFY(FindControl<QCheckBox>(&dlg, CDlgSetClr::kIdShowSequence)->isChecked());
        QCOMPARE(FindControl<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->text(),
                 QStringLiteral("2500"));
        QCOMPARE(FindControl<QLineEdit>(&dlg, CDlgSetClr::kIdSizeY)->text(), QStringLiteral("600"));
    }

    void restoreDefaultsThenCancelKeepsEverything() {
        SetOwnColours();
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        FindControl<QCheckBox>(&dlg, CDlgSetClr::kIdShowSequence)->setChecked(false);
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        QCOMPARE(ButtonColour(dlg, CDlgSetClr::kIdFrame), 0x00FF00u);
        Click(dlg, CDlgSetClr::kIdCancel);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        const quorlax::CSetDisp& d = quorlax::SetDisp();
        QCOMPARE(d.BGColor, 0x101010u);
        QCOMPARE(d.FRColor, 0x202020u);
        QCOMPARE(d.PenColor, 0x303030u);
        QCOMPARE(d.FcColor, 0x404040u);
        QCOMPARE(d.HcColor, 0x505050u);
        QCOMPARE(quorlax::Settings().DisplaySequence.load(), 1);
    }

    void restoreDefaultsThenOkStoresAllFive() {
        SetOwnColours();
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        FindControl<QCheckBox>(&dlg, CDlgSetClr::kIdShowStartAndDir)->setChecked(false);
        FindControl<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->setText(QStringLiteral("3000"));
        MessageCapture messages;
        Click(dlg, CDlgSetClr::kIdOk);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        const quorlax::CSetDisp& d = quorlax::SetDisp();
        QCOMPARE(d.BGColor, 0x000000u);
        QCOMPARE(d.FRColor, 0x00FF00u);
        QCOMPARE(d.PenColor, 0xFF0000u);
        QCOMPARE(d.FcColor, 0x0000FFu);
        QCOMPARE(d.HcColor, 0x00FFFFu);
        QCOMPARE(d.DispSizeX, 3000);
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
        QTest::newRow("499") << "499"
                             << "900" << CDlgSetClr::kIdSizeX << range;
        QTest::newRow("10001 in Y") << "1200"
                                    << "10001" << CDlgSetClr::kIdSizeY << range;
        QTest::newRow("X before Y")
            << "abc"
            << "1" << CDlgSetClr::kIdSizeX << QStringLiteral("请输入一个正整数。");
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
        Click(dlg, CDlgSetClr::kIdRestoreDefaults);
        FindControl<QLineEdit>(&dlg, CDlgSetClr::kIdSizeX)->setText(sizeX);
        FindControl<QLineEdit>(&dlg, CDlgSetClr::kIdSizeY)->setText(sizeY);
        MessageCapture messages;
        Click(dlg, CDlgSetClr::kIdOk);
        const quorlax::CSetDisp& d = quorlax::SetDisp();
        if (refusedId != 0) {
            QCOMPARE(messages.Texts(), QStringList{message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget(), FindControl<QWidget>(&dlg, refusedId));
            // Nothing at all is stored, the colours included.
            QCOMPARE(d.DispSizeX, 1200);
            QCOMPARE(d.DispSizeY, 900);
            QCOMPARE(d.FcColor, 0x404040u);
        } else {
            QVERIFY(messages.Texts().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(QString::number(d.DispSizeX), sizeX.trimmed());
            QCOMPARE(QString::number(d.DispSizeY), sizeY.trimmed());
        }
    }

    void tabFollowsTheScreen() {
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        // The dialog opens with the focus on OK, so Enter confirms at once.
        QCOMPARE(QApplication::focusWidget()->property(quorlax::kControlIdProperty).toInt(), 1);
        FindControl<QWidget>(&dlg, CDlgSetClr::kIdBackground)->setFocus();
        const QList<int> order = {253, 254, 278, 279, 251, 252, 204, 205, 610, 611, 1, 2, 253};
        QCOMPARE(quorlax::uitest::TabWalk(&dlg, order.size() - 1), order);
    }

    void screenshot() {
        CDlgSetClr dlg;
        QVERIFY(quorlax::uitest::ShowActive(&dlg));
        QVERIFY(quorlax::uitest::SaveScreenshot(&dlg, QStringLiteral("dlg_set_clr.png")));
    }
};

QTEST_MAIN(DlgSetClrTest)
#include "dlg_set_clr_test.moc"
