// The graphic view in the main window: a row click zooms to a small page, the zoom commands,
// and the legend of the tool colours.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/render/page_renderer.h"
#include "core/view/view_geometry.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A page of a pen, a half-cut and a full-cut rectangle side by side, w x h plot units from
// (x, y).
void AddPage(CQuorlaxDoc& doc, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto page = std::make_unique<COnePage>();
    page->Name = "zoom.plt";
    page->PageNumber = static_cast<int32_t>(doc.pages.size()) + 1;
    const int32_t tools[] = {ToolPen, ToolHalfCut, ToolFullCut};
    for (int i = 0; i < 3; ++i) {
        CCurve& c = page->AppendNewCurve();
        c.ToolType = tools[i];
        const int32_t left = x + i * w / 3;
        const int32_t right = x + (i + 1) * w / 3 - w / 30;
        for (const PlotPoint p : {PlotPoint{left, y}, PlotPoint{right, y}, PlotPoint{right, y + h},
                                  PlotPoint{left, y + h}, PlotPoint{left, y}}) {
            c.AddPoint(p.x, p.y);
        }
    }
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

void ClickRow(CMyListView& list, int row) {
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The scale of the whole table fitted into the view.
double FittedScale(const CQuorlaxView& view) {
    ViewState fitted;
    FitToView(SetDisp(), fitted, view.width(), view.height());
    return fitted.ViewScale;
}

bool HasColour(const QImage& image, const QRect& area, uint32_t pixel) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == pixel) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class ViewZoomTest : public QObject {
    Q_OBJECT
  private slots:
    void aRowClickZoomsToASmallPageOnly() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(1200, 800);
        // 50 x 50 mm, then 1000 x 800 mm on the table of 1200 x 900 mm.
        AddPage(frame.Doc(), 4000, 4000, 2000, 2000);
        AddPage(frame.Doc(), 0, 0, 40000, 32000);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CQuorlaxView& view = *frame.GraphicView();
        CMyListView& list = *frame.JobList();
        const double fitted = FittedScale(view);

        ClickRow(list, 0);
        QCOMPARE(view.CurrentPage(), 0);
        QVERIFY2(view.View().ViewScale > 8 * fitted,
                 qPrintable(QString::number(view.View().ViewScale)));
        // The page fills the view, centred.
        const ScreenPoint a = MapToScreen(view.View(), 4000, 4000);
        // The page's right edge: the last rectangle ends a thirtieth of the width short.
        const ScreenPoint b = MapToScreen(view.View(), 6000 - 2000 / 30, 6000);
        QVERIFY(a.x >= 0 && b.x < view.width() && b.y >= 0 && a.y < view.height());
        QVERIFY(std::abs((a.x + b.x) / 2 - view.width() / 2) <= 1);
        QVERIFY(std::abs((a.y + b.y) / 2 - view.height() / 2) <= 1);
        QVERIFY(a.y - b.y > view.height() * 3 / 4);
        // A resize keeps the zoom on the page.
        frame.resize(1100, 760);
        QTRY_VERIFY(view.View().ViewScale > 8 * FittedScale(view));

        ClickRow(list, 1);
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.View().ViewScale, FittedScale(view));
        QCOMPARE(view.View().ViewOffsetX, -20);
        QCOMPARE(view.View().ViewOffsetY, 0);

        // The commands: zoom to page on the big page, the whole table on the small one.
        frame.CommandAction(kCmdZoomToPage)->trigger();
        QVERIFY(view.View().ViewScale > FittedScale(view));
        ClickRow(list, 0);
        QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.View().ViewScale, FittedScale(view));
        QCOMPARE(frame.CommandAction(kCmdZoomToPage)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_9));
        QTest::keyClick(&view, Qt::Key_9, Qt::ControlModifier);
        QVERIFY(view.View().ViewScale > 8 * FittedScale(view));
    }

    void theLegendShowsTheToolColoursTheCurvesAreDrawnIn() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(1200, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CQuorlaxView& view = *frame.GraphicView();
        // No page, no legend.
        view.ShowPage(0);
        QVERIFY(view.LegendRect().isEmpty());

        AddPage(frame.Doc(), 4000, 4000, 2000, 2000);
        SetDisp().HcColor = 0x0080FF;  // a colour of the operator's choice
        view.ShowPage(0);
        const QRect legend = view.LegendRect();
        QVERIFY(!legend.isEmpty());
        // In the top-right corner.
        QVERIFY(view.rect().contains(legend));
        QVERIFY(legend.right() > view.width() - 20 && legend.top() < 20);
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = view.Buffer();
        for (const int32_t tool : {ToolPen, ToolHalfCut, ToolFullCut}) {
            const uint32_t pixel = PixelOf(CurveColor(SetDisp(), tool));
            QVERIFY2(HasColour(shot, legend, pixel), qPrintable(QString::number(tool)));
            // The curves of the page are drawn in that colour too.
            QVERIFY2(HasColour(drawn, drawn.rect(), pixel), qPrintable(QString::number(tool)));
        }
        // The drawing under the legend is left as it is.
        QVERIFY(!HasColour(drawn, legend, PixelOf(SetDisp().PenColor)));
        QCOMPARE(shot.copy(0, legend.bottom() + 1, view.width(), 50),
                 drawn.copy(0, legend.bottom() + 1, view.width(), 50));
    }

    // The main window after a click on the row of a small test plot: zoomed to it, the legend
    // in the view's corner.
    void screenshotOfASmallPageWithTheLegend() {
        uitest::CleanState clean;
        CMainFrame frame(CMainFrame::Options{false});
        frame.resize(1280, 800);
        // A label of 110 x 40 mm: a pen frame and text stroke, a half-cut and a full-cut shape.
        const QString plot = clean.appDir.filePath(QStringLiteral("label.plt"));
        {
            QFile file(plot);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "IN;SP1;PU0,0;PD4400,0,4400,1600,0,1600,0,0;PU300,1200;PD900,1200,600,1200,"
                "600,400;PU1100,400;PD1100,1200,1500,800,1900,1200,1900,400;"
                "SP9;PU2300,300;PD3000,300,3000,1300,2300,1300,2300,300;"
                "SP4;PU3200,300;PD4100,300,4100,1300,3200,1300,3200,300;PU0,0;SP0;");
        }
        frame.SetFileChooser([plot](int) { return plot; });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.RunCommand(kCmdAddPlotFile);
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QVERIFY(!frame.Doc().pages.empty());
        ClickRow(*frame.JobList(), 0);
        QVERIFY(frame.GraphicView()->View().ViewScale > 2 * FittedScale(*frame.GraphicView()));
        QTest::qWait(20);
        const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
        QDir().mkpath(dir);
        QVERIFY(frame.grab().save(dir + QStringLiteral("/view_zoom_to_page.png")));
        frame.RunCommand(kCmdFitToView);
        QVERIFY(frame.grab().save(dir + QStringLiteral("/view_fit_table.png")));
    }
};

QTEST_MAIN(ViewZoomTest)
#include "view_zoom_test.moc"
