/*
 * Drives a view on pages built in memory and checks what it draws, selects and tells the document.
 * The drawing tests call the renderer or polygon routines directly and compare pixels with values
 * computed separately or drawn in another way. The interaction tests send mouse, wheel and key
 * events or trigger commands, then read selection flags, view state, the pixel buffer or the
 * document's change notices. The tests share one document and the global settings, so both are
 * reset around each test. Positions are given in plot units and turned into pixels through the
 * view's current state, so they hold until the view is zoomed or moved.
 */
#include <QAction>
#include <QMenu>
#include <QPolygon>
#include <QRegion>
#include <QWheelEvent>
#include <QtTest>
#include <limits>
#include <memory>
#include <vector>

#include "change_counter.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/render/page_raster.h"
#include "core/view/view_geometry.h"
#include "core/view/view_selection.h"
#include "ui/views/quorlax_view.h"
#include "ui/views/view_renderer.h"

using namespace quorlax;

namespace {

// The points are assigned directly, so the bounds have to be computed afterwards. The order number
// test takes its label positions from MinX to MaxY.
CCurve Curve(PointList points, int32_t tool, int32_t selected = 0) {
    CCurve curve;
    curve.Points = std::move(points);
    curve.ToolType = tool;
    curve.Selected = selected;
    curve.ComputeBounds();
    return curve;
}

// Each curve moves into an object of its own, which the page then owns. The page's bounds come
// last because they depend on the curves it holds.
std::unique_ptr<COnePage> Page(std::vector<CCurve> curves) {
    auto page = std::make_unique<COnePage>();
    for (auto& c : curves) {
        page->AppendCurve(std::make_unique<CCurve>(std::move(c)));
    }
    page->ComputeBounds();
    return page;
}

// The drawing of the view state with the display settings.
QImage Render(const ViewState& view, const COnePage* page, DrawOptions options = {}) {
    // One renderer serves every call in the program, so a drawing that depended on what the
    // renderer kept from an earlier one would show up as a difference.
    static CViewRenderer renderer;
    QImage image(view.ViewWidth, view.ViewHeight, QImage::Format_RGB32);
    // The settings are read at the time of the call, so a test changes SetDisp() first and renders
    // after.
    renderer.Render(image, image.rect(), SetDisp(), view, page, options);
    return image;
}

// For an RGB32 image the alpha byte reads as FF, which is why black background is compared as
// 0xFF000000 and not as 0.
uint32_t At(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

// Grows a null rectangle by each differing pixel, so an empty result means the images are equal.
// The loops follow the size of a, so b must be at least as large.
QRect DiffBox(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// QVERIFY returns from this helper alone: a failed save marks the test as failed, but the calling
// test goes on with its next line.
void SaveArtefact(const QImage& image, const QString& name) {
    const QString dir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artefacts");
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QLatin1Char('/') + name));
}

// Sends one wheel event with the given vertical and horizontal delta at pos.
void Wheel(QWidget* w, QPoint pos, int dy, int dx = 0) {
    // The movement goes in as the angle delta and the pixel delta stays empty. QPoint takes the
    // horizontal part first, the reverse of this function's parameters.
    QWheelEvent event(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(dx, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so callers can read the new scale on the
    // next line.
    QApplication::sendEvent(w, &event);
}

}  // namespace

// The view works on doc_ by reference, so doc_ is declared first and outlives it. The helpers read
// the document's flags and tools directly, which shows what a gesture did to the data and not just
// to the picture.
class QuorlaxViewTest : public QObject {
    Q_OBJECT
  private:
    CQuorlaxDoc doc_;
    std::unique_ptr<CQuorlaxView> view_;

    // A view of 1000 x 600 pixels showing page 0 of the document, fitted.
    CQuorlaxView& ShowView() {
        view_ = std::make_unique<CQuorlaxView>(doc_);
        view_->resize(1000, 600);
        view_->show();
        // One pass of the event loop delivers the pending resize and show events, so the page
        // shown next is fitted to the final window size.
        QTest::qWait(0);
        view_->ShowPage(0);
        return *view_;
    }

    // Pixel of plot point p in the shown view's current state.
    QPoint Px(PlotPoint p) const {
        // The mapping uses the view state of this moment. A pixel kept from before a zoom or a pan
        // no longer lies on the same plot point.
        const ScreenPoint s = MapToScreen(view_->View(), p.x, p.y);
        return {s.x, s.y};
    }

    std::vector<int32_t> Flags(int page = 0) const {
        std::vector<int32_t> flags;
        for (const auto& c : doc_.pages[page]->Curves) {
            flags.push_back(c->Selected);
        }
        return flags;
    }
    // Looks at page 0 alone and counts flags equal to 1.
    long SelectedCount() const {
        const std::vector<int32_t> flags = Flags();
        return std::count(flags.begin(), flags.end(), 1);
    }
    std::vector<int32_t> Tools(int page = 0) const {
        std::vector<int32_t> tools;
        for (const auto& c : doc_.pages[page]->Curves) {
            tools.push_back(c->ToolType);
        }
        return tools;
    }

  private slots:
    // The settings are global and some tests change the display size or frame colour, so each test
    // starts from the defaults and an empty list.
    void init() {
        ResetSettings();
        doc_.DeleteAllPages();
    }
    // The view goes first because it refers to the document whose pages are deleted next.
    void cleanup() {
        view_.reset();
        doc_.DeleteAllPages();
        ResetSettings();
    }

    // Checks three answers to the same question, pixel by pixel: the hit test's own odd-even rule,
    // Qt's region and the drawing's polygon fill. The segments cover level, upright and slanted
    // lines, one a single pixel long, one of no length and one reaching negative coordinates.
    void hitQuadMatchesOddEvenRegion() {
        const ScreenPoint segments[][2] = {
            {{100, 100}, {200, 100}}, {{100, 100}, {100, 40}}, {{10, 10}, {40, 33}},
            {{50, 50}, {47, 90}},     {{80, 20}, {20, 80}},    {{5, 5}, {6, 5}},
            {{30, 30}, {30, 30}},     {{0, 0}, {-13, 29}},
        };
        for (const auto& seg : segments) {
            const auto quad = HitQuad(seg[0], seg[1]);
            QPolygon polygon;
            for (const ScreenPoint& c : quad) {
                polygon << QPoint(c.x, c.y);
            }
            const QRegion region(polygon, Qt::OddEvenFill);
            // The margin of three pixels brings in points outside the shape, so a rule that takes
            // in too much fails as well as one that takes in too little.
            const QRect box = polygon.boundingRect().adjusted(-3, -3, 3, 3);
            // A canvas filled by the drawing's polygon routine must agree as well.
            QImage image(box.width(), box.height(), QImage::Format_RGB32);
            image.fill(0u);
            // The canvas counts its row length in pixels, hence the bytes per line divided by the
            // four bytes of a pixel.
            Canvas cv{reinterpret_cast<uint32_t*>(image.bits()),
                      image.bytesPerLine() / 4,
                      0,
                      0,
                      image.width(),
                      image.height()};
            // The image starts at 0,0 but the box can start at a negative coordinate, so the
            // corners are moved by the box's origin. The pixel lookup below subtracts the same
            // origin.
            std::array<ScreenPoint, 4> shifted = quad;
            for (ScreenPoint& c : shifted) {
                c = {c.x - box.left(), c.y - box.top()};
            }
            FillPolygon(cv, shifted.data(), 4, 0xFFFFFFFFu);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const bool mine = PointInPolygonOddEven(quad, x, y);
                    // The message names the pixel, since the loops pass over many and the failing
                    // line alone would not tell which one disagreed.
                    QVERIFY2(mine == region.contains(QPoint(x, y)),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    QCOMPARE(image.pixel(x - box.left(), y - box.top()) == 0xFFFFFFFFu, mine);
                }
            }
        }
    }

    // Without a page the frame and the grid are left out too: every pixel has to be background.
    void emptyListIsAllBackground() {
        CSetDisp& disp = SetDisp();
        ViewState view;
        FitToView(disp, view, 300, 200);
        const QImage image = Render(view, nullptr);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QCOMPARE(At(image, x, y), 0xFF000000u);
            }
        }
    }

    void frameGridAndToolColours() {
        CSetDisp& disp = SetDisp();
        ViewState view;
        FitToView(disp, view, 1000, 600);
        // The colour holds red in its low byte: 0x123456 is red 0x56, green 0x34 and blue 0x12,
        // which is how the expected value below is put together.
        disp.FRColor = 0x123456;
        // A horizontal fill-cut curve (tool 3) and a pen curve (tool 0), both unselected.
        auto page = Page(
            {Curve({{4000, 20000}, {20000, 20000}}, 3), Curve({{4000, 10000}, {20000, 10000}}, 0)});
        const QImage image = Render(view, page.get());
        // Plot Y grows upwards and screen Y downwards, so this point is the bottom-left corner of
        // the display area and b the top-right one. At 40 units to the millimetre, 48000 by 36000
        // is 1200 by 900 mm.
        const ScreenPoint a = MapToScreen(view, 0, 0);
        const ScreenPoint b = MapToScreen(view, 48000, 36000);
        const uint32_t frame = qRgb(0x56, 0x34, 0x12);
        // Outline from the top-left corner to one pixel inside the bottom-right one.
        QCOMPARE(At(image, a.x - 4, b.y - 4), frame);
        // The right and bottom edges lie at plus 3 while the left and top lie at minus 4, because
        // the far edge of the outline is exclusive.
        QCOMPARE(At(image, b.x + 3, a.y + 3), frame);
        QCOMPARE(At(image, a.x - 4, a.y + 3), frame);
        QCOMPARE(At(image, b.x + 3, b.y - 4), frame);
        // One pixel outside the right edge, then one pixel inside the top-left corner: both are
        // background, so the outline is a single pixel thick there.
        QCOMPARE(At(image, b.x + 4, a.y + 3), 0xFF000000u);
        QCOMPARE(At(image, a.x - 3, b.y - 3), 0xFF000000u);
        // Grid: 50 mm step; the line at Y 50 mm, away from labels and curves.
        const ScreenPoint g = MapToScreen(view, 30000, 2000);
        // Y 2000 is 50 mm at 40 units to the millimetre, so this point lies on the first
        // horizontal grid line above the origin.
        QCOMPARE(At(image, g.x, g.y), qRgb(20, 60, 60));
        // Tool colours: 3 is a cut (red), 0 a pen (blue).
        const ScreenPoint cut = MapToScreen(view, 12000, 20000);
        const ScreenPoint pen = MapToScreen(view, 12000, 10000);
        QCOMPARE(At(image, cut.x, cut.y), qRgb(255, 0, 0));
        QCOMPARE(At(image, pen.x, pen.y), qRgb(0, 0, 255));
    }

    void hugeDisplaySizesDrawOnlyTheVisibleGrid() {
        // A hand-edited settings file may hold any size; hundreds of millions of grid lines
        // must not be walked one by one.
        auto page = Page({Curve({{0, 0}, {4000, 4000}}, 1)});
        CSetDisp& disp = SetDisp();
        ViewState view;
        disp.DispSizeX = std::numeric_limits<int>::max();
        disp.DispSizeY = std::numeric_limits<int>::max();
        // Zero stands for the scale that FitToView chose. The other values replace it after the
        // fit.
        for (double scale : {0.0, 1e-9, 0.1, 0.5}) {
            FitToView(disp, view, 400, 300);
            if (scale > 0.0) {
                view.ViewScale = scale;
            }
            const QImage image = Render(view, page.get());
            // Some grid pixel inside the display area, right of the labels.
            bool grid = false;
            // Both loops stop at the first grid pixel, since one is enough to show that the
            // visible part of the grid was drawn.
            for (int x = 100; x < 400 && !grid; ++x) {
                for (int y = 0; y < 250 && !grid; ++y) {
                    grid = At(image, x, y) == qRgb(20, 60, 60);
                }
            }
            // At the fitted scale no grid pixel is demanded; there the test asks just that the
            // drawing comes to an end.
            QVERIFY2(grid || scale == 0.0, qPrintable(QString::number(scale)));
        }
    }

    void arrowOnSelectedCutCurvesOnly() {
        CSetDisp& disp = SetDisp();
        ViewState view;
        FitToView(disp, view, 1000, 600);
        DrawOptions options;
        // Order numbers are switched off so that the pixels read below come from the curve and its
        // start marks.
        options.displaySequence = false;
        struct Case {
            int32_t tool;
            int32_t selected;
            bool squares;
            bool arrow;
        } cases[] = {
            {4, 1, true, true}, {2, 1, true, true}, {1, 1, true, false}, {4, 0, false, false}};
        // A selected curve gets its squares whatever its tool, while the arrow also needs a
        // cutting tool: the selected pen, tool 1, has squares and no arrow. The unselected cut has
        // neither.
        for (const Case& c : cases) {
            auto page = Page({Curve({{10000, 10000}, {30000, 10000}}, c.tool, c.selected)});
            const QImage image = Render(view, page.get(), options);
            // The first point is the start, and the curve runs to the right from it, so the arrow
            // is looked for at larger X.
            const ScreenPoint s = MapToScreen(view, 10000, 10000);
            // Inside the arrow, a few pixels ahead of the start and off the line.
            QCOMPARE(At(image, s.x + 6, s.y + 1) == 0xFFFFFFFFu, c.arrow);
            // The square's top edge, three pixels above the start point.
            const uint32_t colour = PixelOf(CurveColor(disp, c.tool));
            QCOMPARE(At(image, s.x - 3, s.y - 3) == colour, c.squares);
            options.displayStartAndDir = false;
            const QImage without = Render(view, page.get(), options);
            QCOMPARE(At(without, s.x + 6, s.y + 1) == 0xFFFFFFFFu, false);
            // The cases share one options object, so the marks are switched on again for the next
            // one.
            options.displayStartAndDir = true;
        }
    }

    // Paints the digits onto the drawing without numbers and demands the very same image as the
    // drawing with them. This catches a wrong digit or place and also a number on a pen curve.
    void orderNumbersOnCutCurvesInListOrder() {
        CSetDisp& disp = SetDisp();
        ViewState view;
        FitToView(disp, view, 1000, 600);
        // Three cut curves and two pen curves, pens first and between.
        auto page = Page(
            {Curve({{2000, 2000}, {6000, 2000}}, 1), Curve({{8000, 8000}, {12000, 8000}}, 4),
             Curve({{2000, 20000}, {6000, 20000}}, 1), Curve({{20000, 8000}, {24000, 8000}}, 2),
             Curve({{30000, 24000}, {34000, 28000}}, 4)});
        DrawOptions on;
        DrawOptions off;
        off.displaySequence = false;
        const QImage with = Render(view, page.get(), on);
        const QImage without = Render(view, page.get(), off);

        CViewRenderer reference;
        // List positions of the cut curves. The pens at 0 and 2 use up no number, so the curve at
        // position 3 is 02 and not 04.
        const int cutIndices[] = {1, 3, 4};
        QImage expected = without.copy();
        for (int n = 0; n < 3; ++n) {
            const CCurve& c = page->CurveAt(cutIndices[n]);
            // The label starts from the middle of the curve's bounds: for the first cut, X from
            // 8000 to 12000 and Y 8000 give the plot point 10000, 8000.
            const ScreenPoint p = MapToScreen(view, (c.MaxX + c.MinX) / 2, (c.MaxY + c.MinY) / 2);
            // Only around the curve's centre...
            const QImage near = with.copy(p.x - 10, p.y - 10, 60, 40);
            // The cut-out reaches further right and down than left and up, as the digits extend
            // from the centre point in that direction.
            const QImage nearWithout = without.copy(p.x - 10, p.y - 10, 60, 40);
            QVERIFY(!DiffBox(near, nearWithout).isEmpty());
            // ...and showing 01, 02, 03.
            DigitGlyphs glyphs;
            // Font, size and colour have to match those of the view's numbers, because whole
            // images are compared at the end.
            glyphs.Build(QFont(QStringLiteral("Arial"), 16));
            Canvas cv{reinterpret_cast<uint32_t*>(expected.bits()),
                      expected.bytesPerLine() / 4,
                      0,
                      0,
                      expected.width(),
                      expected.height()};
            const char* text[] = {"01", "02", "03"};
            glyphs.Draw(cv, p.x, p.y, text[n], qRgb(160, 222, 150));
        }
        QCOMPARE(with, expected);
    }

    void piecesAndPanningEqualAFullDrawing() {
        std::vector<CCurve> curves;
        // A fixed seed gives the same 3000 curves on each run, so a failure can be repeated. The
        // unsigned arithmetic wraps round by definition.
        uint32_t seed = 7;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat in short cycles, so eight are dropped before
            // the remainder is taken. The result lies between 0 and n - 1.
            return static_cast<int32_t>((seed >> 8) % n);
        };
        for (int i = 0; i < 3000; ++i) {
            PointList pts;
            int32_t x = next(48000);
            int32_t y = next(36000);
            for (int k = 0; k < 6; ++k) {
                pts.push_back({x, y});
                // The step lies between -3000 and 3000, so a curve starting near the edge can
                // leave the display area.
                x += next(6001) - 3000;
                y += next(6001) - 3000;
            }
            curves.push_back(Curve(pts, 1 + next(4), i % 3 == 0));
        }
        doc_.AppendPage(Page(std::move(curves)));
        CQuorlaxView& view = ShowView();
        view.resize(700, 500);
        // The new size has to arrive before FitToView works with it.
        QTest::qWait(0);
        view.FitToView();
        // Zoomed in so that curves leave the window on every side.
        Wheel(&view, QPoint(300, 250), 120);
        Wheel(&view, QPoint(300, 250), 120);
        const QPoint start(350, 250);
        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, start);
        // Moves in all directions and of very different lengths. From 420,300 to 100,50 the
        // picture shifts by 320 and 250 pixels, leaving 380 by 250 of the 700 by 500 window to
        // reuse; the last move is a single pixel each way.
        const QPoint steps[] = {{353, 250}, {340, 262}, {329, 231},
                                {420, 300}, {100, 50},  {101, 49}};
        for (const QPoint& p : steps) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)),
                             Qt::NoButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
            // Compared after every move, because a strip drawn wrongly could be pushed out of the
            // window by a later one.
            QCOMPARE(view.Buffer(), Render(view.View(), doc_.pages[0]));
        }
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, steps[5]);
        // Drawing in pieces on one thread gives the pixels of the whole drawn on two.
        const QImage whole = Render(view.View(), doc_.pages[0]);
        // A new image has undefined pixels, so a piece that left some of its rectangle unpainted
        // would show up in the comparison too.
        QImage pieces(whole.size(), QImage::Format_RGB32);
        CViewRenderer renderer;
        // The rectangles tile the window without gap or overlap: 137 + 363 is 500 high and 311 +
        // 389 is 700 wide. Curves cross the seams.
        for (const QRect& r :
             {QRect(0, 0, 700, 137), QRect(0, 137, 311, 363), QRect(311, 137, 389, 363)}) {
            renderer.Render(pieces, r, SetDisp(), view.View(), doc_.pages[0], DrawOptions{});
        }
        QCOMPARE(pieces, whole);
        SaveArtefact(whole, QStringLiteral("quorlax_view_panned.png"));
    }

    void clickVersusRectangleAtTenPixels() {
        // A vertical pen curve; drags go to the left so that only whole curves count.
        doc_.AppendPage(Page({Curve({{20000, 10000}, {20000, 30000}}, 1)}));
        CQuorlaxView& view = ShowView();
        const QPoint on = Px({20000, 20000});
        struct Case {
            int length;
            int32_t selected;
        } cases[] = {{10, 1}, {11, 0}};
        // Ten pixels still count as a click and select the curve. Eleven make a rectangle, drawn
        // leftwards, that does not hold the curve whole, so nothing is selected.
        for (const Case& c : cases) {
            doc_.pages[0]->CurveAt(0).Selected = 0;
            const QPoint press = on + QPoint(c.length, 0);
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, press);
            QTest::mouseMove(&view, on);
            QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, on);
            QCOMPARE(doc_.pages[0]->CurveAt(0).Selected, c.selected);
            // The same lengths upwards.
            doc_.pages[0]->CurveAt(0).Selected = 0;
            // This drag has no width at all, so the limit must hold for the height by itself.
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, on + QPoint(0, c.length));
            QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, on);
            QCOMPARE(doc_.pages[0]->CurveAt(0).Selected, c.selected);
        }
    }

    // The steps build on each other: a plain click replaces the selection, Ctrl adds to it and
    // Shift takes away, so each expected list depends on the one before.
    void clickSelectionWithAndWithoutModifiers() {
        doc_.AppendPage(Page({Curve({{4000, 4000}, {12000, 4000}}, 1),
                              Curve({{4000, 20000}, {12000, 20000}}, 4),
                              Curve({{20000, 20000}, {30000, 20000}}, 2)}));
        CQuorlaxView& view = ShowView();
        const QPoint first = Px({8000, 4000});
        const QPoint second = Px({8000, 20000});
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, first);
        QCOMPARE(Flags(), (std::vector<int32_t>{1, 0, 0}));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, second);
        QCOMPARE(Flags(), (std::vector<int32_t>{1, 1, 0}));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, first);
        QCOMPARE(Flags(), (std::vector<int32_t>{0, 1, 0}));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, first);
        QCOMPARE(Flags(), (std::vector<int32_t>{1, 0, 0}));
        // Empty space without a modifier clears everything.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Px({40000, 30000}));
        QCOMPARE(Flags(), (std::vector<int32_t>{0, 0, 0}));
    }

    void rectangleSelectionByDirection() {
        doc_.AppendPage(Page({Curve({{10000, 10000}, {14000, 12000}}, 1),
                              Curve({{12000, 11000}, {30000, 11000}}, 4)}));
        CQuorlaxView& view = ShowView();
        // The two points span X 8000 to 16000 and Y 8000 to 14000. The first curve lies wholly
        // inside; the second starts inside at X 12000 and leaves on the right, so it tells the two
        // directions apart.
        const QPoint a = Px({8000, 14000});
        const QPoint b = Px({16000, 8000});
        // Right to left: whole curves only.
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, b);
        QTest::mouseMove(&view, a);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, a);
        QCOMPARE(Flags(), (std::vector<int32_t>{1, 0}));
        // Left to right: crossing curves too.
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(&view, b);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, b);
        QCOMPARE(Flags(), (std::vector<int32_t>{1, 1}));
    }

    void rubberBandIsVisibleOverTheBuffer() {
        doc_.AppendPage(Page({Curve({{10000, 10000}, {14000, 12000}}, 1)}));
        CQuorlaxView& view = ShowView();
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 100));
        QTest::mouseMove(&view, QPoint(800, 300));
        QTest::qWait(0);
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int lit = 0;
        for (int x = 600; x <= 800; ++x) {
            // The band's top edge is 201 pixels long, and more than 50 lit ones are enough, which
            // leaves room for a dashed line.
            lit += shot.pixel(x, 100) != 0xFF000000u ? 1 : 0;
        }
        QVERIFY(lit > 50);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(800, 300));
        // The band leaves no trace once released (the legend is painted over the buffer, away
        // from the band).
        const QImage after = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect band(600, 100, 201, 201);
        // A condition of the comparison below: the grab includes the legend and the buffer does
        // not, so an overlap would make them differ for another reason.
        QVERIFY(!band.intersects(view.LegendRect()));
        QCOMPARE(after.copy(band), view.Buffer().copy(band));
    }

    void rightClickOpensTheMenuAndRightDragPans() {
        doc_.AppendPage(Page({Curve({{10000, 10000}, {14000, 12000}}, 1)}));
        CQuorlaxView& view = ShowView();
        // The order matters as well as the set: the entries are compared by position, and each has
        // to be the very action that CommandAction returns for its number.
        const int expected[] = {1123, 1110, 1106, 1107, 1108, 1109, 1111, 1112, 1114, 1122};
        const QList<QAction*> items = view.ContextMenu()->actions();
        QCOMPARE(items.size(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(items[i]->property("commandId").toInt(), expected[i]);
            QCOMPARE(view.CommandAction(expected[i]), items[i]);
        }
        QCOMPARE(items[0]->text(), QStringLiteral("优化方向\t(&O)"));
        QCOMPARE(items[9]->text(), QStringLiteral("使用平滑算法平滑曲线"));
        // Command 1119 has an action but no text and no place among the ten menu entries, while a
        // number the view does not know gives null.
        QVERIFY(view.CommandAction(1119) != nullptr);
        QVERIFY(view.CommandAction(1119)->text().isEmpty());
        QCOMPARE(view.CommandAction(264), nullptr);

        // A drag of two pixels pans and opens nothing.
        const int offsetX = view.View().ViewOffsetX;
        const int offsetY = view.View().ViewOffsetY;
        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
        QMouseEvent move(QEvent::MouseMove, QPointF(402, 295),
                         QPointF(view.mapToGlobal(QPoint(402, 295))), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(402, 295));
        // The offsets run against the pointer: it moved by 2 to the right and 5 up, so X falls by
        // 2 and Y grows by 5, and the drawing follows the hand.
        QCOMPARE(view.View().ViewOffsetX, offsetX - 2);
        QCOMPARE(view.View().ViewOffsetY, offsetY + 5);
        QVERIFY(!view.ContextMenu()->isVisible());
        // Press and release within one pixel opens it.
        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(401, 301));
        // The menu has to open without waiting for a choice, otherwise the release above would not
        // return to this line.
        QVERIFY(view.ContextMenu()->isVisible());
        view.ContextMenu()->hide();
    }

    void wheelStepsZoomAroundTheCursor() {
        doc_.AppendPage(Page({Curve({{10000, 10000}, {14000, 12000}}, 1)}));
        CQuorlaxView& view = ShowView();
        // From the whole table (the small page alone is shown zoomed to it).
        view.FitToView();
        const QPoint cursor(612, 217);
        // Taken once, before the first wheel event. The loop then checks that this same plot point
        // stays under the cursor through all four events.
        const PlotPoint under = MapToPlot(view.View(), cursor.x(), cursor.y());
        struct Case {
            int dy;
            int dx;
            // One event is one step whatever its size: a delta of 1 enlarges as much as 120, and
            // -360 shrinks once, by 0.8, not three times. A purely horizontal turn leaves the
            // scale alone.
            double factor;
        } cases[] = {{120, 0, 1.25}, {1, 0, 1.25}, {-360, 0, 0.8}, {0, 120, 1.0}};
        for (const Case& c : cases) {
            const double before = view.View().ViewScale;
            Wheel(&view, cursor, c.dy, c.dx);
            QCOMPARE(view.View().ViewScale, before * c.factor);
            const ScreenPoint s = MapToScreen(view.View(), under.x, under.y);
            // Screen positions are whole pixels, so rounding may put the point one pixel off.
            QVERIFY(std::abs(s.x - cursor.x()) <= 1 && std::abs(s.y - cursor.y()) <= 1);
        }
    }

    void deleteKeyAndEditingCommands() {
        doc_.AppendPage(Page({Curve({{1000, 1000}, {5000, 1000}}, 4, 1),
                              Curve({{1000, 3000}, {5000, 3000}}, 1, 0),
                              Curve({{1000, 5000}, {5000, 5000}}, 2, 1),
                              Curve({{1000, 7000}, {5000, 7000}}, 4, 0)}));
        CQuorlaxView& view = ShowView();
        // Created after the page was added, so the count covers the edits alone.
        test::ChangeCounter edited(doc_);
        // 1106 on the selection: pens first.
        view.CommandAction(1106)->trigger();
        // The selected curves, tools 4 and 2, become pens and join the unselected pen in front.
        // The unselected cut at Y 7000 ends up last with its tool unchanged.
        QCOMPARE(Tools(), (std::vector<int32_t>{1, 1, 1, 4}));
        QCOMPARE(doc_.pages[0]->CurveAt(3).Points[0].y, 7000);
        QCOMPARE(edited.count, 1);
        // 1107 turns the selection into full cuts, cuts first.
        view.CommandAction(1107)->trigger();
        QCOMPARE(Tools()[0], 4);
        // 1114 makes every curve a pen and keeps the order.
        std::vector<int32_t> order;
        // Each line has a Y of its own and is level, so this value identifies the curve even if
        // its direction was turned round.
        for (const auto& c : doc_.pages[0]->Curves) {
            order.push_back(c->Points[0].y);
        }
        view.CommandAction(1114)->trigger();
        QCOMPARE(Tools(), (std::vector<int32_t>{1, 1, 1, 1}));
        for (size_t i = 0; i < order.size(); ++i) {
            QCOMPARE(doc_.pages[0]->CurveAt(i).Points[0].y, order[i]);
        }
        // The key-up of Delete removes the selected curves.
        const long selected = SelectedCount();
        // Without a selection the check after the key would hold even if Delete did nothing.
        QVERIFY(selected > 0);
        view.setFocus();
        QTest::keyRelease(&view, Qt::Key_Delete);
        QCOMPARE(static_cast<long>(doc_.pages[0]->GetCount()), 4 - selected);
        QCOMPARE(SelectedCount(), 0L);
    }

    void splitAtCornersWorksOnTheFirstPage() {
        // Three points with one right angle: a split at the corner leaves two curves. Each page
        // needs its own copy because it takes the curve over.
        auto corner = [] { return Curve({{0, 0}, {10000, 0}, {10000, 10000}}, 4, 1); };
        doc_.AppendPage(Page({corner()}));
        doc_.AppendPage(Page({corner()}));
        CQuorlaxView& view = ShowView();
        view.ShowPage(1);
        QCOMPARE(view.CurrentPage(), 1);
        // The second page is on view, yet the command works on page 0: that page goes from one
        // curve to two and the page shown keeps its one.
        view.CommandAction(1119)->trigger();
        QCOMPARE(doc_.pages[0]->GetCount(), size_t{2});
        QCOMPARE(doc_.pages[1]->GetCount(), size_t{1});
    }

    // Every command of menu 152 and 1119 changes the page through the document: the list and
    // the recovery copy hear of it once, after the change.
    void everyEditReachesTheDocumentsChangeNotice() {
        CQuorlaxView& view = ShowView();
        for (int id : {1123, 1110, 1106, 1107, 1108, 1109, 1111, 1112, 1114, 1122, 1119}) {
            doc_.DeleteAllPages();
            // A mix that gives the commands something to act on: a selected cut with a corner, a
            // selected pen and an unselected cut running from right to left.
            doc_.AppendPage(Page({Curve({{1000, 1000}, {5000, 1000}, {5000, 4000}}, 4, 1),
                                  Curve({{1000, 3000}, {5000, 3000}}, 1, 1),
                                  Curve({{5000, 5000}, {1000, 5000}}, 2, 0)}));
            view.ShowPage(0);
            // Tools and points are copied, since the command may change the curves in place and a
            // reference would show the new state twice.
            std::vector<std::pair<int32_t, PointList>> before;
            for (const auto& c : doc_.pages[0]->Curves) {
                before.emplace_back(c->ToolType, c->Points);
            }
            test::ChangeCounter notices(doc_);
            view.CommandAction(id)->trigger();
            std::vector<std::pair<int32_t, PointList>> after;
            for (const auto& c : doc_.pages[0]->Curves) {
                after.emplace_back(c->ToolType, c->Points);
            }
            // A command that finds nothing to change may stay silent, but even then more than one
            // notice is wrong. Once the page differs, exactly one is required.
            QVERIFY2(notices.count <= 1, qPrintable(QString::number(id)));
            if (after != before) {
                QVERIFY2(notices.count == 1, qPrintable(QString::number(id)));
                QCOMPARE(notices.last.kind, JobListChange::Kind::Edited);
            }
        }
    }

    void emptyListAndOutOfRangePages() {
        CQuorlaxView& view = ShowView();
        // With no page in the list each command has to return without touching one.
        for (int id : {1123, 1110, 1106, 1107, 1108, 1109, 1111, 1112, 1114, 1122, 1119}) {
            view.CommandAction(id)->trigger();
        }
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        // Indexes beyond the end, below zero and, further down, equal to the page count all leave
        // the view on page 0, also while the list is empty.
        view.ShowPage(5);
        QCOMPARE(view.CurrentPage(), 0);
        doc_.AppendPage(Page({Curve({{1000, 1000}, {5000, 1000}}, 4)}));
        view.ShowPage(-3);
        QCOMPARE(view.CurrentPage(), 0);
        view.ShowPage(1);
        QCOMPARE(view.CurrentPage(), 0);
        // Once the list is empty again, the removed page no longer shows (the small page is
        // zoomed to, its line across the view's middle).
        auto lineShown = [&view] {
            // The view is 600 pixels high, so its middle is row 300; three rows either way allow
            // for rounding. Column 500 is the middle of its width.
            for (int y = 297; y <= 303; ++y) {
                if (view.Buffer().pixel(500, y) != 0xFF000000u) {
                    return true;
                }
            }
            return false;
        };
        // Proves that the probe finds the line while the page exists. Otherwise the opposite check
        // below would prove nothing.
        QVERIFY(lineShown());
        doc_.DeleteAllPages();
        view.ShowPage(0);
        QVERIFY(!lineShown());
        QCOMPARE(view.Buffer().pixel(300, 200), 0xFF000000u);
        QCOMPARE(view.Buffer().pixel(36, 574), 0xFF000000u);
    }

    void screenshotOfATestPlot() {
        QVERIFY(doc_.AddPlotFile(QUORLAX_TEST_DATA_DIR "/../../resources/TestPlt/50x50.plt",
                                 AfterRead::Keep) == 0);
        CQuorlaxView& view = ShowView();
        view.resize(1000, 600);
        QTest::qWait(0);
        view.ShowPage(0);
        // Select the middle square (a half cut) and the pen square by a crossing drag.
        const COnePage& page = *doc_.pages[0];
        QVERIFY(page.GetCount() > 2);
        // The drag runs from left to right, so curves that merely cross the rectangle are selected
        // too.
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, Px({10000, 30000}));
        QTest::mouseMove(&view, Px({30000, 15000}));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, Px({30000, 15000}));
        QVERIFY(SelectedCount() > 0);
        SaveArtefact(view.grab().toImage(), QStringLiteral("quorlax_view.png"));
        // And zoomed in two steps on the selection.
        Wheel(&view, Px({20000, 10000}), 120);
        // The pixel is worked out again because the first step has changed the view.
        Wheel(&view, Px({20000, 10000}), 120);
        SaveArtefact(view.grab().toImage(), QStringLiteral("quorlax_view_zoomed.png"));
    }
};

// The test class with Q_OBJECT stands in this source file, so the code that moc generates for it
// has to be included here, after the class.
QTEST_MAIN(QuorlaxViewTest)
#include "quorlax_view_test.moc"
