#include <QPaintEvent>
#include <QRegion>
#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/job/job_track.h"
#include "core/view/view_geometry.h"
#include "ui/views/head_overlay.h"
#include "ui/views/quorlax_view.h"

using namespace quorlax;

namespace {

std::unique_ptr<COnePage> Page(const std::vector<std::pair<PointList, int32_t>>& curves) {
    auto page = std::make_unique<COnePage>();
    for (const auto& [points, tool] : curves) {
        auto curve = std::make_unique<CCurve>();
        curve->Points = points;
        curve->ToolType = tool;
        // Bounds are worked out from the inside out: each curve's before it is appended, the
        // page's once it has all its curves.
        curve->ComputeBounds();
        page->AppendCurve(std::move(curve));
    }
    page->ComputeBounds();
    return page;
}

// 100 pulses per millimetre, the job's origin away from the machine's zero, both knives offset.
HeadMapping Mapping(int32_t shift = 0) {
    HeadMapping m;
    m.originX = 2000;
    m.originY = 1000;
    // These are pulses per page unit: at 40 units to the millimetre, 2.5 gives the 100 pulses per
    // millimetre. The origin and the offsets differ between X and Y, so swapped axes would show up
    // as a wrong position.
    m.xScale = 2.5;
    m.yScale = 2.5;
    m.halfCutX = 400;
    m.halfCutY = -300;
    m.fullCutX = -250;
    m.fullCutY = 500;
    m.pageShiftY = shift;
    return m;
}

// Head pulses over a page point for a tool, worked out here from the stream's rule.
QPoint HeadOver(const HeadMapping& m, double px, double py, int32_t tool) {
    double ox = 0;
    double oy = 0;
    m.Offset(tool, ox, oy);
    // The page shift is in page units and is added before scaling. Leaving out the tool's offset,
    // point (6000, 2000) gives X = 2000 + 6000 * 2.5 = 17000 and Y = 1000 + 2000 * 2.5 = 6000; a
    // shift of 1600 raises Y to 1000 + 3600 * 2.5 = 10000.
    return QPoint(static_cast<int>(std::lround(m.originX + ox + px * m.xScale)),
                  static_cast<int>(std::lround(m.originY + oy + (py + m.pageShiftY) * m.yScale)));
}

QPoint Pixel(const ViewState& view, double px, double py) {
    const ScreenPoint s = MapToPixel(view, std::llround(px), std::llround(py));
    return {s.x, s.y};
}

// Collects the regions the view is asked to paint.
class PaintSpy : public QObject {
  public:
    QRegion painted;
    // Returning false lets the event go on to the view, which paints as usual while its regions
    // are added up.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// The image must have 32 bits per pixel, because its rows are read as QRgb and compared whole,
// alpha byte included. Grabs are therefore converted to Format_RGB32 first.
int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            n += row[x] == colour ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

class HeadOverlayTest : public QObject {
    Q_OBJECT
  private:
    // Declared before view_, which is built on it, so that the document outlives the view.
    CQuorlaxDoc doc_;
    std::unique_ptr<CQuorlaxView> view_;
    bool exposed_ = false;

    // The document needs its first page before this call, since page 0 is shown here. A window
    // that is not exposed in time gives a warning, not a failure.
    CQuorlaxView& ShowView() {
        view_ = std::make_unique<CQuorlaxView>(doc_);
        view_->resize(1000, 600);
        view_->show();
        exposed_ = QTest::qWaitForWindowExposed(view_.get());
        view_->ShowPage(0);
        if (!exposed_) {
            qWarning("view not exposed");
        }
        return *view_;
    }

    // Pen square, then a half cut and a full cut, in page order full cut first.
    void AddMixedPage() {
        PageList pages;
        // The page order differs from the order of work (pen, half cut, full cut), so a mix-up of
        // curve index and stream order would be noticed.
        pages.push_back(Page({
            {{{30000, 4000}, {38000, 4000}, {38000, 12000}}, ToolFullCut},
            {{{2000, 2000}, {10000, 2000}, {10000, 10000}, {2000, 10000}}, ToolPen},
            {{{14000, 2000}, {24000, 2000}, {24000, 12000}}, ToolHalfCut},
        }));
        doc_.AppendPages(std::move(pages));
    }

  private slots:
    // Qt Test runs this before each test function and cleanup after each, so settings and pages do
    // not carry over.
    void init() {
        ResetSettings();
        doc_.DeleteAllPages();
    }
    void cleanup() {
        // The view goes before the pages it shows are deleted.
        view_.reset();
        doc_.DeleteAllPages();
        ResetSettings();
    }

    void markerIsDrawnAtTheMappedPositionForEachTool() {
        AddMixedPage();
        CQuorlaxView& view = ShowView();
        struct Case {
            bool job;
            int32_t shift;
            int32_t tool;  // of the curve the head is on (the pen without a job)
            double px;
            double py;
        };
        const Case cases[] = {
            {false, 0, ToolPen, 20000, 15000},   {false, 1600, ToolPen, 20000, 15000},
            {true, 0, ToolPen, 6000, 2000},      {true, 1600, ToolHalfCut, 24000, 7000},
            {true, 0, ToolFullCut, 38000, 8000},
        };
        for (const Case& c : cases) {
            const HeadMapping m = Mapping(c.shift);
            std::shared_ptr<CJobTrack> track;
            if (c.job) {
                // The page worked lies shift above the page shown.
                COnePage worked;
                worked.CopyFrom(*doc_.pages[0]);
                for (auto& curve : worked.Curves) {
                    curve->MoveBy(0, c.shift);
                }
                track = std::make_shared<CJobTrack>(worked, m);
            }
            view.Overlay().SetIdleMapping(m);
            view.Overlay().SetTrack(track);
            view.Redraw();
            const QPoint head = HeadOver(m, c.px, c.py, c.tool);
            if (track) {
                QVERIFY(track->Update(head.x(), head.y()));
                QCOMPARE(track->CurrentTool(), c.tool);
            }
            view.ShowHead(true, head.x(), head.y());
            const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint at = Pixel(view.View(), c.px, c.py);
            const QRgb marker = CHeadOverlay::kMarkerPixel;
            QCOMPARE(view.Overlay().MarkerRect(view.View()).center(), at);
            for (const QPoint d :
                 {QPoint(0, 0), QPoint(-CHeadOverlay::kArm, 0), QPoint(CHeadOverlay::kArm, 0),
                  QPoint(0, CHeadOverlay::kArm), QPoint(0, -CHeadOverlay::kArm)}) {
                QCOMPARE(shot.pixel(at + d), marker);
            }
            // One pixel wide, nothing beyond the arms.
            QVERIFY(shot.pixel(at + QPoint(1, 1)) != marker);
            QVERIFY(shot.pixel(at + QPoint(CHeadOverlay::kArm + 1, 0)) != marker);
            QCOMPARE(CountPixels(shot, marker), 4 * CHeadOverlay::kArm + 1);
        }
        // Link down or switched off: no marker.
        view.ShowHead(false, 0, 0);
        QCOMPARE(CountPixels(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                             CHeadOverlay::kMarkerPixel),
                 0);
        view.Overlay().SetEnabled(false);
        view.ShowHead(true, 3000, 3000);
        QVERIFY(view.Overlay().MarkerRect(view.View()).isEmpty());
    }

    // During a job the head is shown on the page being worked, the first: an operator looking
    // at a later page does not see the head over drawings the machine is not cutting.
    void duringAJobTheMarkerStaysOnTheWorkedPage() {
        AddMixedPage();
        AddMixedPage();
        CQuorlaxView& view = ShowView();
        const HeadMapping m = Mapping();
        // The mapping has no page shift, so the document's page can serve as the worked page
        // without a moved copy.
        auto track = std::make_shared<CJobTrack>(*doc_.pages[0], m);
        view.Overlay().SetIdleMapping(m);
        view.Overlay().SetTrack(track);
        const QPoint head = HeadOver(m, 6000, 2000, ToolPen);
        QVERIFY(track->Update(head.x(), head.y()));
        auto markers = [&view] {
            return CountPixels(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                               CHeadOverlay::kMarkerPixel);
        };
        view.ShowPage(1);
        view.Redraw();
        view.ShowHead(true, head.x(), head.y());
        QCOMPARE(markers(), 0);
        // ShowHead is not called again: the position reported while page 1 was shown must be kept
        // and appear once the worked page is back.
        view.ShowPage(0);
        view.Redraw();
        QCOMPARE(markers(), 4 * CHeadOverlay::kArm + 1);
        // Without a job the head is shown over whatever page is shown.
        view.Overlay().SetTrack(nullptr);
        view.ShowPage(1);
        view.Redraw();
        QCOMPARE(markers(), 4 * CHeadOverlay::kArm + 1);
    }

    void onlyTheMarkerStripsAreRepaintedBetweenTwoPositions() {
        AddMixedPage();
        CQuorlaxView& view = ShowView();
        const HeadMapping m = Mapping();
        view.Overlay().SetIdleMapping(m);
        const QPoint first = HeadOver(m, 20000, 15000, ToolPen);
        view.ShowHead(true, first.x(), first.y());
        QTest::qWait(20);
        PaintSpy spy;
        view.installEventFilter(&spy);
        const QRect before = view.Overlay().MarkerRect(view.View());
        const QImage buffer = view.Buffer();
        const QPoint second = HeadOver(m, 26000, 13000, ToolPen);
        view.ShowHead(true, second.x(), second.y());
        const QRect after = view.Overlay().MarkerRect(view.View());
        QTRY_VERIFY(!spy.painted.isEmpty());
        QTest::qWait(20);
        QCOMPARE(spy.painted, QRegion(before) + QRegion(after));
        QVERIFY(view.Buffer() == buffer);  // nothing drawn anew
        view.removeEventFilter(&spy);
    }

    // The knives sit apart from the pen: when the head passes from a pen stroke to a cut, the
    // cross-hair jumps by the offset, and the place it was painted at must be repainted.
    void aChangeOfToolRepaintsWhereTheMarkerWasDrawn() {
        AddMixedPage();
        CQuorlaxView& view = ShowView();
        HeadMapping m = Mapping();
        m.halfCutX = 20000;  // some 30 pixels at this zoom
        auto track = std::make_shared<CJobTrack>(*doc_.pages[0], m);
        view.Overlay().SetTrack(track);
        view.Redraw();
        const QPoint onPen = HeadOver(m, 4000, 10000, ToolPen);
        QVERIFY(track->Update(onPen.x(), onPen.y()));
        view.ShowHead(true, onPen.x(), onPen.y());
        // Off the path (a lift, a move the stream does not draw): the marker moves, nothing is
        // worked.
        const QPoint off = HeadOver(m, 6000, 16000, ToolPen);
        QVERIFY(!track->Update(off.x(), off.y()));
        view.ShowHead(true, off.x(), off.y());
        QTest::qWait(20);
        const QRect drawn = view.Overlay().MarkerRect(view.View());
        QVERIFY(!drawn.isEmpty());
        PaintSpy spy;
        view.installEventFilter(&spy);
        const QPoint onHalfCut = HeadOver(m, 18000, 2000, ToolHalfCut);
        QVERIFY(track->Update(onHalfCut.x(), onHalfCut.y()));
        QCOMPARE(track->CurrentTool(), ToolHalfCut);
        view.ShowHead(true, onHalfCut.x(), onHalfCut.y());
        QTRY_VERIFY(!spy.painted.isEmpty());
        QTest::qWait(20);
        view.removeEventFilter(&spy);
        QVERIFY(spy.painted.contains(drawn));
        QVERIFY(spy.painted.contains(view.Overlay().MarkerRect(view.View())));
    }

    void workedPartFollowsTheHeadAndNeverGoesBack() {
        AddMixedPage();
        CQuorlaxView& view = ShowView();
        const HeadMapping m = Mapping(800);
        COnePage worked;
        worked.CopyFrom(*doc_.pages[0]);
        for (auto& curve : worked.Curves) {
            curve->MoveBy(0, m.pageShiftY);
        }
        auto track = std::make_shared<CJobTrack>(worked, m);
        view.Overlay().SetTrack(track);
        view.Redraw();
        const QRgb dim = CHeadOverlay::kWorkedPixel;
        // The head's way in stream order (pen, half cut, full cut), positions between points.
        struct Stop {
            int32_t tool;
            double px;
            double py;
        };
        const Stop stops[] = {
            {ToolPen, 2000, 2000},       {ToolPen, 5100, 2000},      {ToolPen, 10000, 6300},
            {ToolPen, 4000, 10000},      {ToolHalfCut, 14000, 2000}, {ToolHalfCut, 20500, 2000},
            {ToolHalfCut, 24000, 9000},  {ToolFullCut, 30000, 4000}, {ToolFullCut, 38000, 4000},
            {ToolFullCut, 38000, 12000},
        };
        int previous = 0;
        for (const Stop& s : stops) {
            const QPoint head = HeadOver(m, s.px, s.py, s.tool);
            QVERIFY(track->Update(head.x(), head.y()));
            view.ShowHead(true, head.x(), head.y());
            const int dimmed = CountPixels(view.Buffer(), dim);
            QVERIFY(dimmed >= previous);
            previous = dimmed;
        }
        // Passed points are dimmed whatever curve or tool they belong to.
        for (const QPoint p : {Pixel(view.View(), 6000, 2000), Pixel(view.View(), 10000, 8000),
                               Pixel(view.View(), 18000, 2000), Pixel(view.View(), 24000, 5000),
                               Pixel(view.View(), 38000, 8000)}) {
            QCOMPARE(view.Buffer().pixel(p), dim);
        }
        // A jump back to the first stroke changes nothing.
        const QImage done = view.Buffer();
        const QPoint back = HeadOver(m, 3000, 2000, ToolPen);
        QVERIFY(!track->Update(back.x(), back.y()));
        view.ShowHead(true, back.x(), back.y());
        QVERIFY(view.Buffer() == done);
        // A full redraw shows the same worked part as the drawing made piece by piece.
        view.Redraw();
        QCOMPARE(CountPixels(view.Buffer(), dim), CountPixels(done, dim));
    }

    void partOfAStrokeIsDimmedUpToTheHead() {
        PageList pages;
        pages.push_back(Page({{{{2000, 2000}, {30000, 2000}}, ToolPen}}));
        doc_.AppendPages(std::move(pages));
        CQuorlaxView& view = ShowView();
        const HeadMapping m = Mapping();
        auto track = std::make_shared<CJobTrack>(*doc_.pages[0], m);
        view.Overlay().SetTrack(track);
        view.Redraw();
        const QPoint head = HeadOver(m, 16000, 2000, ToolPen);
        QVERIFY(track->Update(head.x(), head.y()));
        view.ShowHead(true, head.x(), head.y());
        QCOMPARE(view.Buffer().pixel(Pixel(view.View(), 9000, 2000)), CHeadOverlay::kWorkedPixel);
        QVERIFY(view.Buffer().pixel(Pixel(view.View(), 23000, 2000)) != CHeadOverlay::kWorkedPixel);
        // Another page shown: no worked part on it.
        PageList more;
        more.push_back(Page({{{{2000, 2000}, {30000, 2000}}, ToolPen}}));
        doc_.AppendPages(std::move(more));
        view.ShowPage(1);
        QCOMPARE(CountPixels(view.Buffer(), CHeadOverlay::kWorkedPixel), 0);
    }
};

QTEST_MAIN(HeadOverlayTest)
#include "head_overlay_test.moc"
