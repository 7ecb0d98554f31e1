#include "core/view/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace quorlax {
namespace {

// CSetDisp is a process-wide record and cannot be copied; tests use their own instances.
std::unique_ptr<CSetDisp> FittedDisp(int width, int height, int sizeX = 1200, int sizeY = 900) {
    auto disp = std::make_unique<CSetDisp>();
    disp->DispSizeX = sizeX;
    disp->DispSizeY = sizeY;
    FitToView(*disp, width, height);
    return disp;
}

TEST(ViewGeometry, FitToViewTakesTheSmallerScaleAndResetsOffsets) {
    struct Case {
        int width, height, sizeX, sizeY;
        double scale;
        int step;
        int64_t nx, ny;
    } cases[] = {
        {1000, 600, 1200, 900, 520.0 / 36000.0, 50, 24, 18},
        {1000, 2000, 1200, 900, 960.0 / 48000.0, 20, 60, 45},
        {4040, 3680, 1000, 900, 0.1, 5, 200, 180},
        {240, 2000, 1000, 900, 0.005, 100, 10, 9},
        {200, 200, 500, 10000, 120.0 / 400000.0, 200, 2, 50},
    };
    for (const Case& c : cases) {
        const auto fitted = FittedDisp(c.width, c.height, c.sizeX, c.sizeY);
        const CSetDisp& disp = *fitted;
        EXPECT_EQ(disp.ViewWidth, c.width);
        EXPECT_EQ(disp.ViewHeight, c.height);
        EXPECT_EQ(disp.ViewOffsetX, -20);
        EXPECT_EQ(disp.ViewOffsetY, 0);
        EXPECT_DOUBLE_EQ(disp.ViewScale, c.scale) << c.width << "x" << c.height;
        const GridLayout grid = ComputeGridLayout(disp);
        EXPECT_EQ(grid.step, c.step) << c.width << "x" << c.height;
        EXPECT_EQ(grid.nx, c.nx);
        EXPECT_EQ(grid.ny, c.ny);
    }
}

TEST(ViewGeometry, PlotOriginLands40PixelsInAnd30Up) {
    const auto fitted = FittedDisp(1000, 600);
    const CSetDisp& disp = *fitted;
    EXPECT_EQ(MapToScreen(disp, 0, 0), (ScreenPoint{40, 570}));
    // The display area's far corner: 48000 * 0.01444 = 693.33, 36000 * 0.01444 = 520.
    EXPECT_EQ(MapToScreen(disp, 48000, 36000), (ScreenPoint{733, 50}));
}

TEST(ViewGeometry, GridStepBoundaries) {
    struct Case {
        double scale;
        int step;
    } cases[] = {{0.0049, 200}, {0.005, 100}, {0.0099, 100}, {0.01, 50},   {0.0199, 50},
                 {0.02, 20},    {0.0499, 20}, {0.05, 10},    {0.0999, 10}, {0.1, 5},
                 {3.0, 5},      {0.0, 200},   {-1.0, 200}};
    for (const Case& c : cases) {
        EXPECT_EQ(GridStep(c.scale), c.step) << c.scale;
    }
}

TEST(ViewGeometry, MapToScreenTruncatesTowardZero) {
    CSetDisp disp;
    disp.ViewScale = 0.5;
    disp.ViewHeight = 100;
    disp.ViewOffsetX = 25;
    disp.ViewOffsetY = 80;
    struct Case {
        int64_t x, y;
        ScreenPoint expected;
    } cases[] = {
        {0, 0, {-5, -10}},     // -5.0, -10.0
        {9, -19, {-0, 0}},     // -0.5 and -0.5 both truncate to 0
        {11, -21, {0, 0}},     // 0.5, 0.5
        {-3, 3, {-6, -11}},    // -6.5, -11.5
        {2001, 0, {995, -10}}  // 995.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapToScreen(disp, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST(ViewGeometry, MapToPlotUndoesMapToScreenWithinOnePixelOfUnits) {
    for (double scale : {0.0144444, 0.1, 0.005, 0.77, 3.5}) {
        const auto fitted = FittedDisp(1000, 600);
        CSetDisp& disp = *fitted;
        disp.ViewScale = scale;
        disp.ViewOffsetX = -37;
        disp.ViewOffsetY = 12;
        const double tolerance = 1.0 / scale + 1.0;
        for (int32_t x = -50000; x <= 50000; x += 3917) {
            for (int32_t y = -40000; y <= 40000; y += 4111) {
                const ScreenPoint s = MapToScreen(disp, x, y);
                const PlotPoint back = MapToPlot(disp, s.x, s.y);
                EXPECT_LE(std::abs(back.x - x), tolerance) << scale << " " << x;
                EXPECT_LE(std::abs(back.y - y), tolerance) << scale << " " << y;
            }
        }
    }
}

TEST(ViewGeometry, DrawingMappingAgreesInTheWindowAndShiftsExactly) {
    const auto fitted = FittedDisp(1000, 600);
    CSetDisp& disp = *fitted;
    disp.ViewScale = 0.0377;
    const auto panned = FittedDisp(1000, 600);
    panned->ViewScale = disp.ViewScale;
    panned->ViewOffsetX = disp.ViewOffsetX + 13;
    panned->ViewOffsetY = disp.ViewOffsetY - 7;
    for (int32_t x = -20000; x <= 60000; x += 333) {
        for (int32_t y = -20000; y <= 50000; y += 517) {
            const ScreenPoint s = MapToScreen(disp, x, y);
            const ScreenPoint p = MapToPixel(disp, x, y);
            if (x * disp.ViewScale + 20.0 - disp.ViewOffsetX >= 0.0) {
                EXPECT_EQ(p.x, s.x);
            }
            if (disp.ViewHeight - y * disp.ViewScale - 30.0 - disp.ViewOffsetY >= 0.0) {
                EXPECT_EQ(p.y, s.y);
            }
            const ScreenPoint q = MapToPixel(*panned, x, y);
            EXPECT_EQ(q.x, p.x - 13);
            EXPECT_EQ(q.y, p.y + 7);
        }
    }
}

TEST(ViewGeometry, MappingManyPointsEqualsMappingEachOne) {
    const auto fitted = FittedDisp(1000, 600);
    CSetDisp& disp = *fitted;
    PointList points;
    for (int32_t v :
         {0, 1, -1, 17, -17, 4999, -4999, 123456, -123456, 2147483647, -2147483647 - 1}) {
        for (int32_t w : {0, 3, -3, 77777, -88888, 2147483647}) {
            points.push_back({v, w});
        }
    }
    std::vector<ScreenPoint> out(points.size());
    struct Case {
        double scale;
        int offsetX, offsetY;
    } cases[] = {{0.0144, -20, 0},
                 {0.1, 5, -7},
                 {1.0, 0, 0},
                 {1e6, 123, -456},
                 {-0.5, 0, 0},
                 {0.0, 0, 0},
                 {1e300, 0, 0},
                 {0.02, kPixelLimit, 3},
                 {0.02, 2000000000, -2000000000},
                 {std::numeric_limits<double>::infinity(), 1, 1}};
    for (const Case& c : cases) {
        disp.ViewScale = c.scale;
        disp.ViewOffsetX = c.offsetX;
        disp.ViewOffsetY = c.offsetY;
        MapToPixels(disp, points.data(), points.size(), out.data());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(out[i], MapToPixel(disp, points[i].x, points[i].y))
                << c.scale << " " << points[i].x << "," << points[i].y;
        }
    }
}

TEST(ViewGeometry, ExtremeScalesAndSizesStayDefined) {
    const auto fitted = FittedDisp(1000, 600);
    CSetDisp& disp = *fitted;
    disp.ViewScale = 1e300;
    EXPECT_EQ(MapToScreen(disp, 100, -100), (ScreenPoint{kPixelLimit, kPixelLimit}));
    EXPECT_EQ(MapToPixel(disp, -100, 100), (ScreenPoint{-kPixelLimit, -kPixelLimit}));
    disp.ViewScale = 0.0;
    const PlotPoint p = MapToPlot(disp, 500, 300);
    EXPECT_EQ(p.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MapToPlot(disp, 0, disp.ViewHeight - 30).y, 0);  // 0 / 0 gives 0

    // A display size of 0 mm (a hand-edited settings file) must not divide by zero.
    const auto zero = FittedDisp(1000, 600, 0, 0);
    EXPECT_TRUE(std::isfinite(zero->ViewScale));
    EXPECT_GT(zero->ViewScale, 0.0);
    // The far corner of the largest display area does not overflow.
    const auto huge = FittedDisp(1000, 600, std::numeric_limits<int>::max(), 900);
    EXPECT_GT(huge->ViewScale, 0.0);
    EXPECT_GT(MapToScreen(*huge, DisplayUnitsX(*huge), 0).x, 900);
}

TEST(ViewGeometry, ZoomKeepsThePlotPointUnderTheCursor) {
    for (double factor : {1.25, 0.8}) {
        for (ScreenPoint cursor :
             {ScreenPoint{500, 300}, ScreenPoint{41, 569}, ScreenPoint{977, 12}}) {
            const auto fitted = FittedDisp(1000, 600);
            CSetDisp& disp = *fitted;
            const double before = disp.ViewScale;
            const PlotPoint m = MapToPlot(disp, cursor.x, cursor.y);
            ZoomAt(disp, cursor.x, cursor.y, factor);
            EXPECT_DOUBLE_EQ(disp.ViewScale, before * factor);
            const ScreenPoint s = MapToScreen(disp, m.x, m.y);
            EXPECT_LE(std::abs(s.x - cursor.x), 1) << factor;
            EXPECT_LE(std::abs(s.y - cursor.y), 1) << factor;
        }
    }
}

TEST(ViewGeometry, ArrowPointsAlongTheFirstSegment) {
    const ScreenPoint s{100, 200};
    struct Case {
        PlotPoint p1;
        std::array<ScreenPoint, 3> corners;
    } cases[] = {
        // Rightwards: tip 15 to the right, base 6 below and above; the quarter turn is a
        // shade above pi/2, so the base's X truncates to 99.
        {{10, 0}, {ScreenPoint{115, 200}, ScreenPoint{99, 206}, ScreenPoint{99, 194}}},
        // Upwards in plot units is upwards on the screen.
        {{0, 10}, {ScreenPoint{100, 185}, ScreenPoint{106, 200}, ScreenPoint{94, 200}}},
        // Down-left at 45 degrees: 15 * 0.7071 = 10.6, 6 * 1 = 6.
        {{-10, -10}, {ScreenPoint{89, 210}, ScreenPoint{95, 195}, ScreenPoint{104, 204}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, c.p1), c.corners) << c.p1.x << "," << c.p1.y;
    }
    // At two buffer pixels per view pixel the arrow is twice as large; sizes below one, and
    // beyond reason, are bounded.
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 2.0),
              (std::array<ScreenPoint, 3>{ScreenPoint{130, 200}, ScreenPoint{99, 212},
                                          ScreenPoint{99, 188}}));
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 0.5),
              ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}));
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 1e300)[0].x, 100 + 15 * 16);
}

TEST(ViewGeometry, CurveColourByTool) {
    CSetDisp disp;
    struct Case {
        int32_t tool;
        uint32_t colour;
    } cases[] = {{-1, disp.PenColor}, {0, disp.PenColor}, {1, disp.PenColor}, {2, disp.HcColor},
                 {3, disp.FcColor},   {4, disp.FcColor},  {9, disp.FcColor}};
    for (const Case& c : cases) {
        EXPECT_EQ(CurveColor(disp, c.tool), c.colour) << c.tool;
    }
}

}  // namespace
}  // namespace quorlax
