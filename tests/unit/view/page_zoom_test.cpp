/*
 * Checks how a page's extent is measured, how it is judged small against the table, and how a view
 * is zoomed to a box or rescaled for a pixel ratio. Boxes and points are in plot units, 40 to the
 * millimetre. The zoom functions write scale and offsets into a ViewState, and the tests mostly
 * judge that state by mapping known points to pixels. Plot Y grows upwards and screen Y downwards,
 * so a box's minimum corner lands at the lower left.
 */
#include "core/view/page_zoom.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/view/view_geometry.h"

namespace quorlax {
namespace {

// A page of one curve through the given corners.
std::unique_ptr<COnePage> PageOf(std::initializer_list<PlotPoint> points) {
    auto page = std::make_unique<COnePage>();
    CCurve& curve = page->AppendNewCurve();
    for (const PlotPoint& p : points) {
        curve.AddPoint(p.x, p.y);
    }
    return page;
}

// Sizes are in millimetres. A call such as ZoomToBox(*Table(), ...) may use the temporary because
// it lives to the end of the full expression; a reference kept beyond that would dangle.
std::unique_ptr<CSetDisp> Table(int sizeX = 1200, int sizeY = 900) {
    auto disp = std::make_unique<CSetDisp>();
    disp->DispSizeX = sizeX;
    disp->DispSizeY = sizeY;
    return disp;
}

TEST(PageZoom, MeasuresThePointsNotTheStoredBounds) {
    auto page = PageOf({{400, 800}, {-40, 1200}, {2000, 100}});
    page->MinX = page->MinY = 0;
    page->MaxX = page->MaxY = 1;  // stale
    const PageBox box = MeasurePage(*page);
    EXPECT_EQ(box.minX, -40);
    EXPECT_EQ(box.minY, 100);
    EXPECT_EQ(box.maxX, 2000);
    EXPECT_EQ(box.maxY, 1200);
    EXPECT_TRUE(MeasurePage(COnePage()).Empty());
}

TEST(PageZoom, SmallMeansUnderAQuarterOfTheTableOnBothAxes) {
    // The table is 1200 x 900 mm: 48000 x 36000 plot units; a quarter is 12000 x 9000.
    const auto disp = Table();
    struct Case {
        int32_t w, h;
        bool small;
    } cases[] = {
        {2000, 2000, true},     // 50 x 50 mm
        {11999, 8999, true},    // just under on both
        {12000, 100, false},    // a quarter wide
        {100, 9000, false},     // a quarter high
        {48000, 36000, false},  // the whole table
        {0, 0, true},           // one point
    };
    for (const Case& c : cases) {
        const PageBox box{1000, 1000, 1000 + c.w, 1000 + c.h};
        EXPECT_EQ(IsSmallPage(*disp, box), c.small) << c.w << " x " << c.h;
    }
    // A default box holds no point and is not small, whereas the single-point box above, also zero
    // wide and high, is.
    EXPECT_FALSE(IsSmallPage(*disp, PageBox{}));
}

TEST(PageZoom, ZoomToBoxCentresTheBoxAndKeepsItInside) {
    for (const PageBox& box : {PageBox{1000, 2000, 3000, 3000}, PageBox{-500, 7000, 500, 9000},
                               PageBox{40000, 30000, 41000, 30100}}) {
        ViewState view;
        ZoomToBox(*Table(), view, box, 1000, 700);
        const ScreenPoint a = MapToScreen(view, box.minX, box.minY);
        const ScreenPoint b = MapToScreen(view, box.maxX, box.maxY);
        // Inside the window, one axis filling it but for the margin, centred within a pixel.
        EXPECT_GE(a.x, 0);
        EXPECT_LE(b.x, 1000);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(a.y, 700);
        const int spanX = b.x - a.x;
        const int spanY = a.y - b.y;
        // A 2000 x 1000 box is limited by width: with a tenth added, 960 / 2200 = 0.436, so it
        // spans about 872 pixels. The 1000 x 2000 box is limited by height and spans about 563.
        EXPECT_TRUE(spanX > 800 || spanY > 500) << spanX << " " << spanY;
        EXPECT_NEAR((a.x + b.x) / 2.0, 500, 1.5);
        EXPECT_NEAR((a.y + b.y) / 2.0, 350, 1.5);
        // Far larger than the fit of the whole table.
        ViewState fitted;
        FitToView(*Table(), fitted, 1000, 700);
        EXPECT_GT(view.ViewScale, 3 * fitted.ViewScale);
    }
}

TEST(PageZoom, ABoxBelowOneMillimetreCountsAsOne) {
    ViewState view;
    ZoomToBox(*Table(), view, PageBox{5000, 5000, 5000, 5000}, 1000, 700);
    // One millimetre is 40 units, and the factor 1.1 leaves a margin. The height decides: 620 / 44
    // = 14.09 is below the width's 960 / 44 = 21.8.
    EXPECT_DOUBLE_EQ(view.ViewScale, (700 - 80) / (40 * 1.1));
    const ScreenPoint c = MapToScreen(view, 5000, 5000);
    EXPECT_NEAR(c.x, 500, 1);
    EXPECT_NEAR(c.y, 350, 1);
}

TEST(PageZoom, ScaledMappingPutsEveryPointAtRatioTimesItsPlace) {
    ViewState view;
    FitToView(*Table(), view, 900, 600);
    // Zooming and panning first gives offsets other than those of a fresh fit, so their scaling is
    // tested too.
    ZoomAt(view, 300, 200, 1.25);
    view.ViewOffsetX += 37;
    view.ViewOffsetY -= 11;
    for (const double ratio : {1.0, 2.0, 3.0, 1.5}) {
        const ViewState scaled = ScaleForPixelRatio(view, ratio);
        EXPECT_EQ(scaled.ViewHeight, static_cast<int>(600 * ratio));
        for (const PlotPoint p :
             {PlotPoint{0, 0}, PlotPoint{12345, 6789}, PlotPoint{48000, 36000}}) {
            const ScreenPoint s = MapToPixel(view, p.x, p.y);
            const ScreenPoint t = MapToPixel(scaled, p.x, p.y);
            // Rounding to a whole view pixel can lose almost one pixel, which becomes almost ratio
            // pixels after scaling; the half allows for rounding on the scaled side.
            EXPECT_NEAR(t.x, ratio * s.x, ratio + 0.5) << ratio;
            EXPECT_NEAR(t.y, ratio * s.y, ratio + 0.5) << ratio;
        }
    }
    // A whole ratio of 1 changes nothing.
    const ViewState same = ScaleForPixelRatio(view, 1.0);
    EXPECT_EQ(same.ViewOffsetX, view.ViewOffsetX);
    EXPECT_EQ(same.ViewOffsetY, view.ViewOffsetY);
    EXPECT_DOUBLE_EQ(same.ViewScale, view.ViewScale);
}

}  // namespace
}  // namespace quorlax
