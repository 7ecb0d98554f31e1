/*
 * Pins down the arithmetic between plot units and pixels: fitting, zooming and panning a view,
 * mapping points both ways, and the grid steps, arrows and colours used in drawing. The tests
 * build a ViewState by fitting it to a table or setting its fields, then compare mapped points
 * with values worked out by hand. Screen X is x * scale + 20 - ViewOffsetX, and screen Y is
 * ViewHeight - y * scale - 30 - ViewOffsetY. Out-of-range results are expected to stop at fixed
 * limits instead of overflowing.
 */
#include "core/view/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace quorlax {
namespace {

// The display settings of a table of sizeX x sizeY mm. CSetDisp is a process-wide record and
// cannot be copied; tests use their own instances.
std::unique_ptr<CSetDisp> Table(int sizeX = 1200, int sizeY = 900) {
    auto disp = std::make_unique<CSetDisp>();
    disp->DispSizeX = sizeX;
    disp->DispSizeY = sizeY;
    return disp;
}

// The view of width x height pixels fitted to that table.
ViewState Fitted(int width, int height, int sizeX = 1200, int sizeY = 900) {
    ViewState view;
    FitToView(*Table(sizeX, sizeY), view, width, height);
    return view;
}

// The fit leaves 40 pixels of the width and 80 of the height unused. For 1000 x 600 on 1200 x 900
// mm the candidates are 960 / 48000 = 0.02 and 520 / 36000 = 0.0144, and the smaller wins so that
// both axes fit.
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
        const ViewState view = Fitted(c.width, c.height, c.sizeX, c.sizeY);
        EXPECT_EQ(view.ViewWidth, c.width);
        EXPECT_EQ(view.ViewHeight, c.height);
        EXPECT_EQ(view.ViewOffsetX, -20);
        EXPECT_EQ(view.ViewOffsetY, 0);
        EXPECT_DOUBLE_EQ(view.ViewScale, c.scale) << c.width << "x" << c.height;
        // Grid counts are whole steps in millimetres, rounded down: a 500 mm width at step 200
        // gives 2, not 2.5.
        const GridLayout grid = ComputeGridLayout(*Table(c.sizeX, c.sizeY), view);
        EXPECT_EQ(grid.step, c.step) << c.width << "x" << c.height;
        EXPECT_EQ(grid.nx, c.nx);
        EXPECT_EQ(grid.ny, c.ny);
    }
}

TEST(ViewGeometry, PlotOriginLands40PixelsInAnd30Up) {
    // With the fitted offsets of -20 and 0, the origin is at X 0 + 20 + 20 = 40 and Y 600 - 30 =
    // 570.
    const ViewState view = Fitted(1000, 600);
    EXPECT_EQ(MapToScreen(view, 0, 0), (ScreenPoint{40, 570}));
    // The display area's far corner: 48000 * 0.01444 = 693.33, 36000 * 0.01444 = 520.
    EXPECT_EQ(MapToScreen(view, 48000, 36000), (ScreenPoint{733, 50}));
}

// Each threshold belongs to the finer step: 0.005 already gives 100 while 0.0049 gives 200. Zero
// and negative scales fall into the coarsest step.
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

// With these fields X is x / 2 - 5 and Y is -y / 2 - 10. For (-3, 3) that is -6.5 and -11.5, which
// become -6 and -11; rounding down would give -7 and -12.
TEST(ViewGeometry, MapToScreenTruncatesTowardZero) {
    ViewState view;
    view.ViewScale = 0.5;
    view.ViewHeight = 100;
    view.ViewOffsetX = 25;
    view.ViewOffsetY = 80;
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
        EXPECT_EQ(MapToScreen(view, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST(ViewGeometry, MapToPlotUndoesMapToScreenWithinOnePixelOfUnits) {
    for (double scale : {0.0144444, 0.1, 0.005, 0.77, 3.5}) {
        ViewState view = Fitted(1000, 600);
        view.ViewScale = scale;
        view.ViewOffsetX = -37;
        view.ViewOffsetY = 12;
        // Truncating to a pixel loses less than one pixel, or 1 / scale units, and the way back
        // rounds to a whole unit. At scale 0.005 that allows 201 units.
        const double tolerance = 1.0 / scale + 1.0;
        for (int32_t x = -50000; x <= 50000; x += 3917) {
            for (int32_t y = -40000; y <= 40000; y += 4111) {
                const ScreenPoint s = MapToScreen(view, x, y);
                const PlotPoint back = MapToPlot(view, s.x, s.y);
                EXPECT_LE(std::abs(back.x - x), tolerance) << scale << " " << x;
                EXPECT_LE(std::abs(back.y - y), tolerance) << scale << " " << y;
            }
        }
    }
}

// MapToPixel behaves as rounding down, so panning by whole pixels shifts a point by exactly that
// many. Truncation would break this around zero, where -0.5 and 0.5 both give 0.
TEST(ViewGeometry, DrawingMappingAgreesInTheWindowAndShiftsExactly) {
    ViewState view = Fitted(1000, 600);
    view.ViewScale = 0.0377;
    ViewState panned = Fitted(1000, 600);
    panned.ViewScale = view.ViewScale;
    panned.ViewOffsetX = view.ViewOffsetX + 13;
    panned.ViewOffsetY = view.ViewOffsetY - 7;
    for (int32_t x = -20000; x <= 60000; x += 333) {
        for (int32_t y = -20000; y <= 50000; y += 517) {
            const ScreenPoint s = MapToScreen(view, x, y);
            const ScreenPoint p = MapToPixel(view, x, y);
            // The two mappings are compared just where the unrounded position is not negative;
            // below zero, truncation and rounding down differ for fractions.
            if (x * view.ViewScale + 20.0 - view.ViewOffsetX >= 0.0) {
                EXPECT_EQ(p.x, s.x);
            }
            if (view.ViewHeight - y * view.ViewScale - 30.0 - view.ViewOffsetY >= 0.0) {
                EXPECT_EQ(p.y, s.y);
            }
            const ScreenPoint q = MapToPixel(panned, x, y);
            EXPECT_EQ(q.x, p.x - 13);
            EXPECT_EQ(q.y, p.y + 7);
        }
    }
}

TEST(ViewGeometry, MappingManyPointsEqualsMappingEachOne) {
    ViewState view = Fitted(1000, 600);
    PointList points;
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int, and
    // a list of mixed types would not compile here.
    for (int32_t v :
         {0, 1, -1, 17, -17, 4999, -4999, 123456, -123456, 2147483647, -2147483647 - 1}) {
        for (int32_t w : {0, 3, -3, 77777, -88888, 2147483647}) {
            points.push_back({v, w});
        }
    }
    // MapToPixels writes into the caller's buffer, so it must already have room for as many
    // entries as there are points.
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
    // The single-point mapping is the reference, so the batch must match it even for negative,
    // zero and infinite scales. An infinite scale times a zero coordinate is not a number, and
    // both must still agree on the result.
    for (const Case& c : cases) {
        view.ViewScale = c.scale;
        view.ViewOffsetX = c.offsetX;
        view.ViewOffsetY = c.offsetY;
        MapToPixels(view, points.data(), points.size(), out.data());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(out[i], MapToPixel(view, points[i].x, points[i].y))
                << c.scale << " " << points[i].x << "," << points[i].y;
        }
    }
}

TEST(ViewGeometry, ExtremeScalesAndSizesStayDefined) {
    ViewState view = Fitted(1000, 600);
    view.ViewScale = 1e300;
    // Plot Y is negated on the way to the screen, so -100 runs to the positive limit, just as X
    // 100 does.
    EXPECT_EQ(MapToScreen(view, 100, -100), (ScreenPoint{kPixelLimit, kPixelLimit}));
    EXPECT_EQ(MapToPixel(view, -100, 100), (ScreenPoint{-kPixelLimit, -kPixelLimit}));
    view.ViewScale = 0.0;
    // The numerator is 500 - 20 - 20 = 460, and dividing it by a zero scale would be infinite; the
    // result stops at the largest int32_t.
    const PlotPoint p = MapToPlot(view, 500, 300);
    EXPECT_EQ(p.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MapToPlot(view, 0, view.ViewHeight - 30).y, 0);  // 0 / 0 gives 0

    // A display size of 0 mm (a hand-edited settings file) must not divide by zero.
    const ViewState zero = Fitted(1000, 600, 0, 0);
    EXPECT_TRUE(std::isfinite(zero.ViewScale));
    EXPECT_GT(zero.ViewScale, 0.0);
    // The far corner of the largest display area does not overflow.
    const auto table = Table(std::numeric_limits<int>::max(), 900);
    const ViewState huge = Fitted(1000, 600, std::numeric_limits<int>::max(), 900);
    EXPECT_GT(huge.ViewScale, 0.0);
    // The far edge is 2147483647 * 40 = 85899345880 units, beyond 32 bits, so the unit type and
    // the mapping must both be wider. At the fitted scale it lands near pixel 1000.
    EXPECT_GT(MapToScreen(huge, DisplayUnitsX(*table), 0).x, 900);
}

TEST(ViewGeometry, ZoomKeepsThePlotPointUnderTheCursor) {
    for (double factor : {1.25, 0.8}) {
        for (ScreenPoint cursor :
             {ScreenPoint{500, 300}, ScreenPoint{41, 569}, ScreenPoint{977, 12}}) {
            ViewState view = Fitted(1000, 600);
            const double before = view.ViewScale;
            // The plot point must be read before ZoomAt changes the view. Offsets are whole
            // pixels, so afterwards it may sit one pixel away from the cursor.
            const PlotPoint m = MapToPlot(view, cursor.x, cursor.y);
            ZoomAt(view, cursor.x, cursor.y, factor);
            EXPECT_DOUBLE_EQ(view.ViewScale, before * factor);
            const ScreenPoint s = MapToScreen(view, m.x, m.y);
            EXPECT_LE(std::abs(s.x - cursor.x), 1) << factor;
            EXPECT_LE(std::abs(s.y - cursor.y), 1) << factor;
        }
    }
}

// A drag moves the drawing with the mouse, pixel for pixel, however far it goes.
TEST(ViewGeometry, PanningMovesTheDrawingWithTheMouse) {
    ViewState view = Fitted(1000, 600);
    const ScreenPoint before = MapToPixel(view, 12000, 8000);
    PanBy(view, 37, -12);
    EXPECT_EQ(MapToPixel(view, 12000, 8000), (ScreenPoint{before.x + 37, before.y - 12}));
    // Offsets move against the drag: a huge drag to the right drives ViewOffsetX to the smallest
    // int, and a huge upward one drives ViewOffsetY to the largest. Both must stop there instead
    // of wrapping.
    PanBy(view, std::numeric_limits<int64_t>::max() / 2, std::numeric_limits<int64_t>::min() / 2);
    EXPECT_EQ(view.ViewOffsetX, std::numeric_limits<int>::min());
    EXPECT_EQ(view.ViewOffsetY, std::numeric_limits<int>::max());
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
        // The second point gives just the direction; the arrow's size does not follow the
        // segment's length. A 10-unit segment still gets a tip 15 pixels away.
        EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, c.p1), c.corners) << c.p1.x << "," << c.p1.y;
    }
    // At two buffer pixels per view pixel the arrow is twice as large; sizes below one, and
    // beyond reason, are bounded.
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 2.0),
              (std::array<ScreenPoint, 3>{ScreenPoint{130, 200}, ScreenPoint{99, 212},
                                          ScreenPoint{99, 188}}));
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 0.5),
              ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}));
    // The size factor is capped at 16, so the tip stops at 100 + 240 = 340.
    EXPECT_EQ(ArrowCorners(s, PlotPoint{0, 0}, PlotPoint{10, 0}, false, 1e300)[0].x, 100 + 15 * 16);
}

// Codes below 2 take the pen colour, 2 the half-cut colour, and 3 and above the full-cut colour,
// so codes outside 1 to 4 still get one. Expected values are read from the instance, so the test
// does not depend on particular default colours.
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
