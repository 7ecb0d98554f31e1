// The graphic view on a screen of two device pixels per pixel (run with QT_SCALE_FACTOR=2):
// drawn at the device pixels, not doubled.
#include <QDir>
#include <QtTest>

#include "core/document/quorlax_doc.h"
#include "core/render/page_renderer.h"
#include "core/view/view_geometry.h"
#include "ui/views/quorlax_view.h"

using namespace quorlax;

namespace {

std::unique_ptr<COnePage> LinePage(int32_t tool) {
    auto page = std::make_unique<COnePage>();
    CCurve& c = page->AppendNewCurve();
    c.ToolType = tool;
    c.AddPoint(2000, 20000);
    c.AddPoint(40000, 20000);
    page->ComputeBounds();
    return page;
}

// The rows of column x of the image in the colour.
QList<int> RowsIn(const QImage& image, int x, uint32_t pixel) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == pixel) {
            rows << y;
        }
    }
    return rows;
}

}  // namespace

class ViewHiDpiTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { ResetSettings(); }
    void cleanup() { ResetSettings(); }

    void drawsAtTheDevicePixelRatio() {
        CQuorlaxDoc doc;
        doc.AppendPage(LinePage(ToolPen));
        CQuorlaxView view(doc);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (view.devicePixelRatioF() != 2.0) {
            QSKIP("the screen is not at two device pixels per pixel (QT_SCALE_FACTOR=2)");
        }
        view.ShowPage(0);
        const QImage& buffer = view.Buffer();
        QCOMPARE(buffer.size(), QSize(1000, 600));
        QCOMPARE(buffer.devicePixelRatio(), 2.0);
        // One device pixel thin, where the view pixel lies.
        const uint32_t pen = PixelOf(SetDisp().PenColor);
        const ScreenPoint at = MapToScreen(view.View(), 20000, 20000);
        const QList<int> rows = RowsIn(buffer, 2 * at.x, pen);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(std::abs(rows.first() - 2 * at.y) <= 2, qPrintable(QString::number(rows.first())));
        // The widget shows the buffer pixel for pixel.
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), buffer.size());
        QCOMPARE(RowsIn(shot, 2 * at.x, pen), rows);

        const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
        QDir().mkpath(dir);
        QVERIFY(view.grab().save(dir + QStringLiteral("/view_dpr2.png")));

        // Panned by dragging, the shifted buffer equals a drawing anew.
        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
        QMouseEvent move(QEvent::MouseMove, QPointF(237, 131),
                         QPointF(view.mapToGlobal(QPoint(237, 131))), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(237, 131));
        const QImage panned = view.Buffer().copy();
        view.Redraw();
        QCOMPARE(panned, view.Buffer());
        const ScreenPoint moved = MapToScreen(view.View(), 20000, 20000);
        QCOMPARE(moved.x, at.x + 37);

        // A click picks the curve under the cursor, in view pixels.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(moved.x, moved.y));
        QCOMPARE(doc.pages[0]->Curves[0]->Selected, 1);
        // Its selection squares keep their size on the screen: 12 device pixels high, not 6.
        const ScreenPoint first = MapToPixel(view.View(), 2000, 20000);
        int tallest = 0;
        for (int x = 2 * first.x - 9; x <= 2 * first.x - 3; ++x) {
            tallest = std::max<int>(tallest, RowsIn(view.Buffer(), x, pen).size());
        }
        QVERIFY2(tallest >= 11 && tallest <= 14, qPrintable(QString::number(tallest)));
    }
};

QTEST_MAIN(ViewHiDpiTest)
#include "view_hidpi_test.moc"
