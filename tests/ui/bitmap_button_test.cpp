/*
 * Drives a real button widget with simulated mouse events and checks the press reports it sends,
 * each made of the command number and 1 for down or 0 for up. A spy records only what is emitted
 * after it is connected, so the spies are built before the first press. The last case leaves the
 * mouse out and compares size hints with and without a caption.
 */
#include <QSignalSpy>
#include <QtTest>

#include "ui/widgets/bitmap_button.h"

using quorlax::CBitmapButton;

class BitmapButtonTest : public QObject {
    Q_OBJECT
  private slots:
    void reportsPressAndReleaseBesidesTheClick() {
        CBitmapButton button(273, QIcon(QStringLiteral(":/icons/panel/arrow_left.svg")));
        button.show();
        QSignalSpy reports(&button, &CBitmapButton::PressReport);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        // Counted while the button is still held, so a report sent only on release would fail
        // here.
        QCOMPARE(reports.count(), 1);
        QVERIFY(button.isDown());
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(reports.count(), 2);
        QCOMPARE(reports.at(0), (QList<QVariant>{273, 1}));
        QCOMPARE(reports.at(1), (QList<QVariant>{273, 0}));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(button.property("commandId").toInt(), 273);
    }

    void otherMouseButtonsReportNothing() {
        CBitmapButton button(271, QIcon());
        button.show();
        QSignalSpy reports(&button, &CBitmapButton::PressReport);
        QTest::mousePress(&button, Qt::RightButton);
        QTest::mouseRelease(&button, Qt::RightButton);
        QCOMPARE(reports.count(), 0);
    }

    // A held button that can no longer receive its release still reports it, exactly once.
    void releaseIsReportedWhenDisabledOrHiddenWhileHeld_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("disabled") << false;
        QTest::newRow("hidden") << true;
    }
    void releaseIsReportedWhenDisabledOrHiddenWhileHeld() {
        QFETCH(bool, hide);
        CBitmapButton button(272, QIcon());
        button.show();
        QSignalSpy reports(&button, &CBitmapButton::PressReport);
        QTest::mousePress(&button, Qt::LeftButton);
        if (hide) {
            button.hide();
        } else {
            button.setEnabled(false);
        }
        QCOMPARE(reports.count(), 2);
        QCOMPARE(reports.at(1), (QList<QVariant>{272, 0}));
        // Enabled and shown again so that the late release can reach the button. The count staying
        // at 2 proves that the hold had already ended.
        button.setEnabled(true);
        button.show();
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(reports.count(), 2);
    }

    void captionAddsItsLineBelowTheIcon() {
        CBitmapButton plain(268, QIcon());
        CBitmapButton captioned(268, QIcon(), QStringLiteral("设起点"));
        QVERIFY(plain.sizeHint().height() >= CBitmapButton::kIconSize);
        // Both buttons have the same number and an empty icon, so the extra height can only come
        // from the caption.
        QVERIFY(captioned.sizeHint().height() > plain.sizeHint().height());
        QCOMPARE(captioned.text(), QStringLiteral("设起点"));
    }
};

QTEST_MAIN(BitmapButtonTest)
#include "bitmap_button_test.moc"
