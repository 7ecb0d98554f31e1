#include "core/render/page_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/view/view_geometry.h"

namespace quorlax {
namespace {

constexpr uint32_t kUntouched = 0x12345678u;

// Default display settings and a view of width x height pixels fitted to them. CSetDisp is a
// process-wide record and cannot be copied; tests use their own instances.
struct Display {
    std::unique_ptr<CSetDisp> settings = std::make_unique<CSetDisp>();
    ViewState view;
};
Display FittedDisp(int width, int height) {
    Display d;
    FitToView(*d.settings, d.view, width, height);
    return d;
}

struct Image {
    Image(int w, int h) : pixels(static_cast<size_t>(w) * h, kUntouched), width(w), height(h) {}
    PixelImage View() { return PixelImage{pixels.data(), width, height, width}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    std::vector<uint32_t> pixels;
    int width;
    int height;
};

std::unique_ptr<COnePage> PageOf(const std::vector<std::vector<PlotPoint>>& curves, int32_t tool) {
    auto page = std::make_unique<COnePage>();
    for (const auto& points : curves) {
        auto curve = std::make_unique<CCurve>();
        curve->Points.assign(points.begin(), points.end());
        curve->ToolType = tool;
        curve->ComputeBounds();
        page->AppendCurve(std::move(curve));
    }
    page->ComputeBounds();
    return page;
}

// Many short cut strokes criss-crossing, so that the two halves overlap and numbers are drawn.
std::unique_ptr<COnePage> BusyPage(int count) {
    std::vector<std::vector<PlotPoint>> curves;
    for (int i = 0; i < count; ++i) {
        const int32_t x = 2000 + (i * 7919) % 40000;
        const int32_t y = 2000 + (i * 104729) % 30000;
        curves.push_back({{x, y}, {x + 3000 - (i % 7) * 900, y + (i % 5) * 700}, {x, y + 1500}});
    }
    return PageOf(curves, ToolHalfCut);
}

DigitMasks Bars() {
    // Digit d is a vertical bar d+1 pixels high at x = 0, advancing 3 pixels.
    std::array<DigitMasks::Glyph, 10> digits;
    for (int d = 0; d < 10; ++d) {
        digits[d].advance = 3;
        for (int y = 0; y <= d; ++y) {
            digits[d].pixels.emplace_back(0, static_cast<int16_t>(y));
        }
    }
    DigitMasks masks;
    masks.SetDigits(10, std::move(digits));
    return masks;
}

TEST(PageRenderer, AnEmptyListFillsTheClipWithTheBackgroundAndNothingElse) {
    const Display disp = FittedDisp(200, 100);
    CPageRenderer renderer;
    Image image(200, 100);
    renderer.Render(image.View(), PixelRect{10, 20, 250, 60}, *disp.settings, disp.view, nullptr,
                    DrawOptions{});
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x >= 10 && y >= 20 && y < 60;
            ASSERT_EQ(image.At(x, y), inside ? PixelOf(disp.settings->BGColor) : kUntouched)
                << x << "," << y;
        }
    }
    // A clip wholly outside the image draws nothing.
    Image untouched(20, 20);
    renderer.Render(untouched.View(), PixelRect{30, 0, 40, 10}, *disp.settings, disp.view, nullptr,
                    DrawOptions{});
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(400, kUntouched));
}

TEST(PageRenderer, AHorizontalCurveSetsTheRowBetweenItsMappedEnds) {
    const Display disp = FittedDisp(400, 300);
    const auto page = PageOf({{{4000, 10000}, {20000, 10000}}}, ToolPen);
    const ScreenPoint a = MapToPixel(disp.view, 4000, 10000);
    const ScreenPoint b = MapToPixel(disp.view, 20000, 10000);
    ASSERT_EQ(a.y, b.y);
    ASSERT_LT(a.x + 10, b.x);
    const uint32_t ink = PixelOf(CurveColor(*disp.settings, ToolPen));
    CPageRenderer renderer;
    Image image(400, 300);
    renderer.Render(image.View(), PixelRect{0, 0, 400, 300}, *disp.settings, disp.view, page.get(),
                    DrawOptions{});
    for (int x = a.x - 3; x <= b.x + 3; ++x) {
        EXPECT_EQ(image.At(x, a.y) == ink, x >= a.x && x < b.x) << x;
    }
    EXPECT_NE(image.At(a.x + 5, a.y - 1), ink);
    EXPECT_NE(image.At(a.x + 5, a.y + 1), ink);
}

// Whole, the drawing is split over the caller and the worker; in pieces below the split's
// threshold it is drawn on one thread. Repeated renders reuse the worker and its layer.
TEST(PageRenderer, TwoThreadsGiveThePixelsOfOne) {
    const Display disp = FittedDisp(800, 600);
    CPageRenderer renderer;
    // Cutting-order numbers on every curve: each half must number on from where the other ends.
    renderer.SetGlyphs(Bars(), Bars());
    for (int count : {2400, 3001}) {
        const auto page = BusyPage(count);
        const std::vector<CurveBox> boxes = MeasureCurves(*page);
        for (const std::vector<CurveBox>* b :
             {static_cast<const std::vector<CurveBox>*>(nullptr), &boxes}) {
            Image whole(800, 600);
            renderer.Render(whole.View(), PixelRect{0, 0, 800, 600}, *disp.settings, disp.view,
                            page.get(), DrawOptions{}, b);
            Image pieces(800, 600);
            for (int left = 0; left < 800; left += 200) {
                renderer.Render(pieces.View(), PixelRect{left, 0, left + 200, 600}, *disp.settings,
                                disp.view, page.get(), DrawOptions{}, b);
            }
            EXPECT_EQ(whole.pixels, pieces.pixels) << count;
        }
    }
    // Another image size takes a layer of its own size.
    const auto page = BusyPage(2400);
    Image larger(1000, 700);
    renderer.Render(larger.View(), PixelRect{0, 0, 1000, 700}, *disp.settings, disp.view,
                    page.get(), DrawOptions{});
    Image pieces(1000, 700);
    for (int top = 0; top < 700; top += 100) {
        renderer.Render(pieces.View(), PixelRect{0, top, 1000, top + 100}, *disp.settings,
                        disp.view, page.get(), DrawOptions{});
    }
    EXPECT_EQ(larger.pixels, pieces.pixels);
}

TEST(PageRenderer, DigitsAreDrawnFromTheirMasksAndClipped) {
    const DigitMasks masks = Bars();
    EXPECT_EQ(masks.Width("12"), 6);
    std::vector<uint32_t> pixels(10 * 10, 0u);
    Canvas cv{pixels.data(), 10, 0, 0, 10, 10};
    masks.Draw(cv, 2, 3, "29", 7u);
    Canvas clipped{pixels.data(), 10, 0, 0, 10, 10};
    masks.Draw(clipped, 8, 5, "34", 9u);  // the 4 lies beyond the right edge
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            uint32_t expected = 0;
            if (x == 2 && y >= 3 && y <= 5) {
                expected = 7;
            } else if (x == 5 && y >= 3) {
                expected = 7;  // the 9 is cut at the bottom edge
            } else if (x == 8 && y >= 5 && y <= 8) {
                expected = 9;
            }
            EXPECT_EQ(pixels[y * 10 + x], expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace quorlax
