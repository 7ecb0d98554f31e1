/*
 * Checks a button that keeps its colour as an integer with red in the low byte: the conversion
 * both ways, the painted face and the choice made in a colour chooser. The chooser is modal, so a
 * click returns only after it has closed. AnswerChooser must therefore be called before the click,
 * leaving its answer waiting in the event loop.
 */
#include <QColorDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "dialog_test_util.h"
#include "ui/widgets/colour_button.h"

using quorlax::CColourButton;

namespace {

// Answers the colour chooser that a click opens; an invalid colour cancels it.
void AnswerChooser(const QColor& answer, QColor* shown) {
    // The zero timer fires once an event loop runs, which here is the chooser's own. The pointer
    // is written at that time, so its target must still be alive.
    QTimer::singleShot(0, [answer, shown] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser != nullptr);
        *shown = chooser->currentColor();
        if (!answer.isValid()) {
            chooser->reject();
            return;
        }
        chooser->setCurrentColor(answer);
        chooser->accept();
    });
}

}  // namespace

class ColourButtonTest : public QObject {
    Q_OBJECT
  private slots:
    void convertsTheStoredLayout_data() {
        QTest::addColumn<uint>("bgr");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red is the low byte") << 0x0000FFu << QColor(255, 0, 0);
        QTest::newRow("green") << 0x00FF00u << QColor(0, 255, 0);
        QTest::newRow("blue is the high byte") << 0xFF0000u << QColor(0, 0, 255);
        // Three different bytes expose a swapped channel: 0x56 is red, 0x34 green and 0x12 blue.
        QTest::newRow("mixed") << 0x123456u << QColor(0x56, 0x34, 0x12);
    }

    void convertsTheStoredLayout() {
        QFETCH(uint, bgr);
        QFETCH(QColor, colour);
        QCOMPARE(CColourButton::ToQColor(bgr), colour);
        QCOMPARE(CColourButton::FromQColor(colour), bgr);
    }

    void paintsItselfInItsColour() {
        CColourButton button;
        button.resize(80, 30);
        button.SetColour(0x00FFFF);  // yellow
        QVERIFY(quorlax::uitest::ShowActive(&button));
        const QImage image = button.grab().toImage();
        QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(255, 255, 0));
    }

    void clickChoosesAColour() {
        CColourButton button;
        button.SetColour(0x0000FF);
        QVERIFY(quorlax::uitest::ShowActive(&button));
        QSignalSpy changed(&button, &CColourButton::ColourChanged);
        QColor shown;
        AnswerChooser(QColor(0x10, 0x20, 0x30), &shown);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(shown, QColor(255, 0, 0));
        QCOMPARE(button.Colour(), 0x302010u);
        QCOMPARE(changed.count(), 1);

        // The chooser opens on the colour picked before, and cancelling it changes neither the
        // colour nor the signal count.
        AnswerChooser(QColor(), &shown);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(shown, QColor(0x10, 0x20, 0x30));
        QCOMPARE(button.Colour(), 0x302010u);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(ColourButtonTest)
#include "colour_button_test.moc"
