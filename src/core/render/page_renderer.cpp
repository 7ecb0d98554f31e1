/*
 * Draws a page into a pixel buffer within a clip rectangle: background, frame and grid first, then
 * the curves in page order with their numbers, handles and arrows. Render fits the clip to the
 * image and picks one of two ways to draw the curves. Small jobs run on the calling thread. In
 * large ones a worker draws the later half of the curves into a separate layer, which is merged
 * over the earlier half once both are done, so the stacking order stays that of the page. Boxes
 * from MeasureCurves, when passed in, let curves away from the clip be skipped.
 */
#include "core/render/page_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "core/view/view_geometry.h"

namespace quorlax {

namespace {

// The top byte stays 0xFF, so that even black would differ from the 0 that DrawCurvesInTwo reads
// as an untouched pixel.
constexpr uint32_t kGridPixel = 0xFF000000u | (20u << 16) | (60u << 8) | 60u;
constexpr uint32_t kLabelPixel = 0xFF00FF00u;
constexpr uint32_t kOrderPixel = 0xFF000000u | (160u << 16) | (222u << 8) | 150u;
constexpr uint32_t kArrowFillPixel = 0xFFFFFFFFu;
constexpr int kSquareHalf = 3;
constexpr int kArrowReach = 16;
// Below this many pixels or curves a second thread costs more than it saves.
constexpr int64_t kParallelArea = 200000;
constexpr size_t kParallelCurves = 2000;

// Calls fn(k) for the indices k of [first, last] whose position pos(k) falls into [lo, hi),
// one index per position; positions move by about step pixels per index. Only the indices
// near the clip are visited, so a huge display size costs no more than a small one.
template <class Pos, class Fn>
void ForVisibleIndices(int64_t first, int64_t last, double step, Pos pos, int lo, int hi, Fn fn) {
    // Happens for the inner grid lines when there are none, as with last = ny - 1 = 0 against
    // first = 1.
    if (first > last) {
        return;
    }
    // With no usable step the indices are taken to share one position, so the first stands for
    // them all. The negated comparison catches NaN as well as steps close to zero.
    if (!(std::fabs(step) > 1e-12) || !std::isfinite(step)) {
        const int p = pos(first);
        if (p >= lo && p < hi) {
            fn(first, p);
        }
        return;
    }
    const double p0 = pos(first);
    // Solves the position for the index at both ends of the clip. With first = 0, p0 = 5, step =
    // 10, lo = 95 and hi = 130 this gives 9 and 12.5, widened to 7 and 15. The margin of 2 absorbs
    // the rounding to whole pixels, and min and max put the ends in order when step is negative.
    const double ka = (lo - p0) / step;
    const double kb = (hi - p0) / step;
    const double kLoD = std::floor(std::min(ka, kb)) - 2 + static_cast<double>(first);
    const double kHiD = std::ceil(std::max(ka, kb)) + 2 + static_cast<double>(first);
    const int64_t kLo = kLoD <= static_cast<double>(first) ? first : static_cast<int64_t>(kLoD);
    const int64_t kHi = kHiD >= static_cast<double>(last) ? last : static_cast<int64_t>(kHiD);
    if (kLo > kHi) {
        return;
    }
    const int64_t span = static_cast<int64_t>(hi) - lo;
    // A plain walk while the indices are at most about four per pixel: a span of 100 pixels allows
    // kHi - kLo up to 416. Beyond that, one bisection per pixel is cheaper.
    if (kHi - kLo <= 4 * span + 16) {
        int previous = 0;
        bool havePrevious = false;
        for (int64_t k = kLo; k <= kHi; ++k) {
            const int p = pos(k);
            // Of several indices on one pixel only the first is passed on. Comparing with just the
            // previous position is enough because equal positions are neighbours.
            if (havePrevious && p == previous) {
                continue;
            }
            previous = p;
            havePrevious = true;
            if (p >= lo && p < hi) {
                fn(k, p);
            }
        }
        return;
    }
    // Denser than the pixels: positions are monotonic in k, so the first index reaching each
    // pixel position is found by bisection.
    const bool rising = step > 0;
    for (int r = lo; r < hi; ++r) {
        int64_t l = kLo;
        // kHi + 1 stands for "no index gets this far"; the test after the search checks for it
        // before it calls pos again.
        int64_t h = kHi + 1;
        while (l < h) {
            const int64_t m = l + (h - l) / 2;
            const int p = pos(m);
            if (rising ? p >= r : p <= r) {
                h = m;
            } else {
                l = m + 1;
            }
        }
        // The index found may already lie past r, when no index falls on r itself; then nothing is
        // drawn for r.
        if (l <= kHi && pos(l) == r) {
            fn(l, r);
        }
    }
}

// The decimal digits of a non-negative number, zero-padded to minDigits ("%0*lld"); out holds
// at least 24 characters. Called for every number drawn, so without the printf machinery.
void FormatNumber(int64_t value, int minDigits, char* out) {
    // The digits are collected lowest first and reversed at the end. For 7 with minDigits 3 the
    // buffer holds 7, 0, 0 and out becomes "007". The do loop gives 0 its one digit, and a
    // negative value is written as 0.
    char digits[24];
    int n = 0;
    uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 20);
    while (n < minDigits && n < 20) {
        digits[n++] = '0';
    }
    for (int i = 0; i < n; ++i) {
        out[i] = digits[n - 1 - i];
    }
    out[n] = '\0';
}

}  // namespace

// Takes the ten masks and measures how far their pixels reach. left_, top_ and bottom_ are shared
// by all digits and start from the plain cell of the given height, so they only ever widen it.
// Draw relies on these bounds when it writes without a clip test.
void DigitMasks::SetDigits(int height, std::array<Glyph, 10> digits) {
    height_ = height;
    left_ = 0;
    top_ = 0;
    bottom_ = height_;
    for (int d = 0; d < 10; ++d) {
        Mask& m = digits_[d];
        m.glyph = std::move(digits[d]);
        m.right = 0;
        for (const auto& [x, y] : m.glyph.pixels) {
            m.right = std::max<int16_t>(m.right, static_cast<int16_t>(x + 1));
            left_ = std::min<int>(left_, x);
            top_ = std::min<int>(top_, y);
            bottom_ = std::max<int>(bottom_, y + 1);
        }
    }
}

// The larger of the summed advances and the rightmost pixel, since a glyph may reach past its own
// advance: two advances of 7 with a last glyph 9 wide give 16, not 14. The text must consist of
// digits, as each character indexes digits_ directly.
int DigitMasks::Width(const char* text) const {
    int width = 0;
    int right = 0;
    for (const char* c = text; *c; ++c) {
        const Mask& m = digits_[*c - '0'];
        right = std::max(right, width + m.right);
        width += m.glyph.advance;
    }
    return std::max(width, right);
}

void DigitMasks::Draw(Canvas& cv, int x, int y, const char* text, uint32_t colour) const {
    // The pixels of the text lie in [x + left_, x + Width) x [y + top_, y + bottom_).
    const int64_t left = static_cast<int64_t>(x) + left_;
    // Summed in 64 bits, because at a large zoom the position may lie so close to the int limit
    // that adding the width would overflow.
    const int64_t right = static_cast<int64_t>(x) + Width(text);
    const int64_t top = static_cast<int64_t>(y) + top_;
    const int64_t bottom = static_cast<int64_t>(y) + bottom_;
    if (bottom <= cv.clipTop || top >= cv.clipBottom || left >= cv.clipRight ||
        right <= cv.clipLeft) {
        return;
    }
    int64_t penX = x;
    // One test for the whole text replaces a test per pixel. It holds for each glyph because the
    // bounds enclose the pixels of all the digits.
    const bool inside = left >= cv.clipLeft && top >= cv.clipTop && right <= cv.clipRight &&
                        bottom <= cv.clipBottom;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') {
            continue;
        }
        const Glyph& g = digits_[*c - '0'].glyph;
        if (inside) {
            for (const auto& [dx, dy] : g.pixels) {
                cv.Put(static_cast<int>(penX + dx), y + dy, colour);
            }
            penX += g.advance;
            continue;
        }
        for (const auto& [dx, dy] : g.pixels) {
            const int64_t px = penX + dx;
            const int64_t py = static_cast<int64_t>(y) + dy;
            if (px >= cv.clipLeft && px < cv.clipRight && py >= cv.clipTop && py < cv.clipBottom) {
                cv.Put(static_cast<int>(px), static_cast<int>(py), colour);
            }
        }
        penX += g.advance;
    }
}

// Gives one box per curve at the curve's own index; a curve without points keeps a default box.
// Measure again whenever points change: DrawCurves compares only the number of boxes with the
// number of curves and cannot notice outdated ones.
std::vector<CurveBox> MeasureCurves(const COnePage& page) {
    std::vector<CurveBox> boxes(page.GetCount());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& pts = page.CurveAt(i).Points;
        if (pts.empty()) {
            continue;
        }
        CurveBox box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
        for (const PlotPoint& p : pts) {
            box.minX = std::min(box.minX, p.x);
            box.maxX = std::max(box.maxX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxY = std::max(box.maxY, p.y);
        }
        boxes[i] = box;
    }
    return boxes;
}

void CPageRenderer::SetGlyphs(const DigitMasks& labelGlyphs, const DigitMasks& orderGlyphs) {
    labelGlyphs_ = labelGlyphs;
    orderGlyphs_ = orderGlyphs;
}

void CPageRenderer::Render(const PixelImage& image, PixelRect clip, const CSetDisp& disp,
                           const ViewState& view, const COnePage* page, const DrawOptions& options,
                           const std::vector<CurveBox>* boxes) {
    // Canvas::Put writes without any check, so the clip must lie inside the image before a Canvas
    // is made from it. If nothing is left of it, not even the background is drawn.
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, image.width);
    clip.bottom = std::min(clip.bottom, image.height);
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    Canvas cv{image.bits, image.stride, clip.left, clip.top, clip.right, clip.bottom};
    DrawBase(cv, disp, view, page, options.pixelRatio);
    if (page == nullptr) {
        return;
    }
    const size_t count = page->GetCount();
    const int64_t pixels = static_cast<int64_t>(clip.right - clip.left) * (clip.bottom - clip.top);
    // Both thresholds must be reached: a clip of 500 x 400 pixels with 2000 curves just qualifies.
    // hardware_concurrency may return 0 when the count is unknown, which also keeps the work on
    // one thread.
    if (pixels < kParallelArea || count < kParallelCurves ||
        std::thread::hardware_concurrency() < 2) {
        DrawCurves(cv, disp, view, *page, options, boxes, 0, count, 1);
        return;
    }
    DrawCurvesInTwo(cv, image, disp, view, *page, options, boxes);
}

void CPageRenderer::DrawCurvesInTwo(Canvas& cv, const PixelImage& image, const CSetDisp& disp,
                                    const ViewState& view, const COnePage& page,
                                    const DrawOptions& options,
                                    const std::vector<CurveBox>* boxes) {
    // Left unfilled here: the worker clears just the clip before it draws.
    if (layerWidth_ != image.width || layerHeight_ != image.height) {
        // The layer is kept from frame to frame and replaced only when the image size changes. The
        // new size is recorded after the allocation, so if that throws, the old buffer and its
        // size still match.
        layer_ = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(image.width) *
                                                            static_cast<size_t>(image.height));
        layerWidth_ = image.width;
        layerHeight_ = image.height;
    }
    // The layer has the image's size and the same clip, so both halves use the same pixel
    // coordinates; only the stride differs, as the layer's rows carry no padding.
    Canvas top{layer_.get(), layerWidth_, cv.clipLeft, cv.clipTop, cv.clipRight, cv.clipBottom};
    const size_t count = page.GetCount();
    const size_t split = count / 2;
    // The lambda holds references to top, split and the arguments, so this function must not be
    // left before the worker has finished.
    worker_.Start([&] {
        // Every colour drawn is opaque, so 0 marks what the worker left untouched.
        FillRect(top, top.clipLeft, top.clipTop, top.clipRight, top.clipBottom, 0u);
        // The later half continues the cutting order, so the cut curves before it are counted
        // first, by the same test DrawCurves uses. With 700 of them in the first half, the worker
        // starts at 701.
        int number = 1;
        for (size_t i = 0; i < split; ++i) {
            number += IsCutClass(page.CurveAt(i).ToolType) ? 1 : 0;
        }
        DrawCurves(top, disp, view, page, options, boxes, split, count, number);
    });
    try {
        DrawCurves(cv, disp, view, page, options, boxes, 0, split, 1);
    } catch (...) {
        // The worker draws on this frame's data: it must be done before the data goes.
        try {
            // A second exception from the worker is dropped here, so that the one already caught
            // is the one passed on.
            worker_.Wait();
        } catch (...) {
        }
        throw;
    }
    worker_.Wait();
    // Merging must wait for both threads. Where the layer has a pixel it wins, just as later
    // curves paint over earlier ones on a single thread.
    for (int y = cv.clipTop; y < cv.clipBottom; ++y) {
        const uint32_t* src = top.bits + y * top.stride;
        uint32_t* dst = cv.bits + y * cv.stride;
        for (int x = cv.clipLeft; x < cv.clipRight; ++x) {
            if (src[x] != 0u) {
                dst[x] = src[x];
            }
        }
    }
}

// Scales a size meant for ratio 1 to the display: 3 pixels at ratio 1.5 give 4.5, rounded to 5.
// Ratios up to 1, NaN and infinity leave the size as it is, and anything above 16 counts as 16.
int MarkPixels(int pixels, double ratio) {
    if (!(ratio > 1.0) || !std::isfinite(ratio)) {
        return pixels;
    }
    return static_cast<int>(std::lround(pixels * std::min(ratio, 16.0)));
}

void CPageRenderer::DrawBase(Canvas& cv, const CSetDisp& disp, const ViewState& view,
                             const COnePage* page, double ratio) const {
    // Filled before the page is looked at, so that a view without a page still gets its
    // background.
    FillRect(cv, cv.clipLeft, cv.clipTop, cv.clipRight, cv.clipBottom, PixelOf(disp.BGColor));
    if (page == nullptr) {
        return;
    }
    const ScreenPoint a = MapToPixel(view, 0, 0);
    const ScreenPoint b = MapToPixel(view, DisplayUnitsX(disp), DisplayUnitsY(disp));
    const int gap = MarkPixels(4, ratio);
    // Screen rows grow downwards while plot units grow upwards, so a is the lower left corner;
    // adding the gap to a.y and taking it from b.y moves the frame outwards on all sides.
    DrawRectOutline(cv, ScreenPoint{a.x - gap, a.y + gap}, ScreenPoint{b.x + gap, b.y - gap},
                    PixelOf(disp.FRColor));
    DrawGrid(cv, disp, view, ratio);
}

// Draws the curves [first, last); number is the one given to the first cut curve among them. Two
// threads may be in here at once, each with its own canvas, so the scratch buffers are locals and
// not members.
void CPageRenderer::DrawCurves(Canvas& cv, const CSetDisp& disp, const ViewState& view,
                               const COnePage& page, const DrawOptions& options,
                               const std::vector<CurveBox>* boxes, size_t first, size_t last,
                               int number) const {
    const auto& curves = page.Curves;
    // Boxes that do not match the page are ignored: that costs time but loses no curve.
    if (boxes != nullptr && boxes->size() != curves.size()) {
        boxes = nullptr;
    }
    // Boxes can only be tested on a scale that keeps the order of coordinates. The clip,
    // widened by what a curve draws around its points (the arrow reaches 15 pixels), is taken
    // into plot units once, generously, so that each box costs four comparisons.
    const bool skipByBox =
        boxes != nullptr && view.ViewScale > 0.0 && std::isfinite(view.ViewScale);
    const int kReach = MarkPixels(18, options.pixelRatio);
    double windowMinX = 0, windowMaxX = 0, windowMinY = 0, windowMaxY = 0;
    if (skipByBox) {
        const double scale = view.ViewScale;
        // Undoes the view's mapping, in which x starts 20 pixels in. With clipLeft 0, kReach 18,
        // offset 0 and scale 0.5 this is -38 / 0.5 = -76, then -78 with the slack.
        windowMinX = std::floor((cv.clipLeft - kReach - 20.0 + view.ViewOffsetX) / scale) - 2;
        windowMaxX = std::ceil((cv.clipRight + kReach - 20.0 + view.ViewOffsetX) / scale) + 2;
        // The vertical axis is reversed, so the clip's bottom gives the smallest y. With base 600,
        // clipBottom 400, kReach 18 and scale 0.5 windowMinY is 182 / 0.5 - 2 = 362.
        const double base = view.ViewHeight - 30.0 - view.ViewOffsetY;
        windowMinY = std::floor((base - cv.clipBottom - kReach) / scale) - 2;
        windowMaxY = std::ceil((base - cv.clipTop + kReach) / scale) + 2;
    }
    const int textHeight = orderGlyphs_.Height();
    const int textMargin = MarkPixels(8, options.pixelRatio);
    const int textReach = MarkPixels(320, options.pixelRatio);
    std::vector<ScreenPoint> points;
    int n = number;
    char text[24];
    for (size_t i = first; i < last; ++i) {
        // Curves and their points lie scattered in memory; ask for the next ones early.
        if (i + 8 < last) {
            __builtin_prefetch(curves[i + 8].get());
        }
        if (i + 4 < last) {
            // Reading the Points pointer touches the curve object itself, which is why that object
            // was asked for four rounds earlier.
            __builtin_prefetch(curves[i + 4]->Points.data());
        }
        const CCurve& curve = *curves[i];
        bool visible = true;
        if (skipByBox) {
            const CurveBox& box = (*boxes)[i];
            visible = box.maxX >= windowMinX && box.minX <= windowMaxX && box.maxY >= windowMinY &&
                      box.minY <= windowMaxY;
        }
        if (visible) {
            DrawCurve(cv, disp, view, curve, options, points);
        }
        // Not tied to visible: a number extends right and down from the curve's centre and may
        // reach the clip when the curve does not. n also advances for numbers that are not drawn,
        // so a curve's number does not depend on the clip.
        if (options.displaySequence && IsCutClass(curve.ToolType)) {
            const ScreenPoint c =
                MapToPixel(view, (static_cast<int64_t>(curve.MaxX) + curve.MinX) / 2,
                           (static_cast<int64_t>(curve.MaxY) + curve.MinY) / 2);
            // Format only numbers that may reach the clip (at most 10 digits of ~30 pixels).
            if (c.x - textMargin < cv.clipRight &&
                static_cast<int64_t>(c.x) + textReach >= cv.clipLeft &&
                c.y - textMargin < cv.clipBottom &&
                static_cast<int64_t>(c.y) + textHeight + textMargin >= cv.clipTop) {
                FormatNumber(n, 2, text);
                orderGlyphs_.Draw(cv, c.x, c.y, text, kOrderPixel);
            }
            ++n;
        }
    }
}

void CPageRenderer::DrawGrid(Canvas& cv, const CSetDisp& disp, const ViewState& view,
                             double ratio) const {
    auto mark = [ratio](int pixels) { return MarkPixels(pixels, ratio); };
    const GridLayout grid = ComputeGridLayout(disp, view);
    // One grid line per grid.step * 40 plot units, labelled in multiples of grid.step: with a step
    // of 10 the third line lies at 1200 units and reads "030".
    const int64_t unit = static_cast<int64_t>(grid.step) * 40;
    const double step = static_cast<double>(unit) * view.ViewScale;
    const int labelHeight = labelGlyphs_.Height();
    char text[24];

    // Y labels and horizontal lines: positions run upwards with k.
    auto rowOf = [&](int64_t k) { return MapToPixel(view, 0, k * unit).y; };
    const int x0 = MapToPixel(view, 0, 0).x;
    // A label starts mark(8) above its line and is labelHeight tall, so lines somewhat outside the
    // clip still count; the second mark(8) at either end is slack for glyph pixels outside their
    // cell. The step is negative because rows shrink as k grows.
    ForVisibleIndices(0, grid.ny, -step, rowOf, cv.clipTop + mark(8) - labelHeight - mark(8),
                      cv.clipBottom + mark(8) + mark(8), [&](int64_t k, int row) {
                          FormatNumber(k * grid.step, 3, text);
                          labelGlyphs_.Draw(cv, x0 - mark(36), row - mark(8), text, kLabelPixel);
                      });
    // X labels on every second line.
    auto columnOf = [&](int64_t k) { return MapToPixel(view, 2 * k * unit, 0).x; };
    const int y0 = MapToPixel(view, 0, 0).y;
    ForVisibleIndices(0, grid.nx / 2, 2 * step, columnOf, cv.clipLeft - mark(200),
                      cv.clipRight + mark(20), [&](int64_t k, int column) {
                          FormatNumber(2 * k * grid.step, 3, text);
                          labelGlyphs_.Draw(cv, column - mark(12), y0 + mark(6), text, kLabelPixel);
                      });

    // Lines: all horizontal ones share their ends, all vertical ones theirs.
    const int right = MapToPixel(view, DisplayUnitsX(disp), 0).x;
    const int top = MapToPixel(view, 0, DisplayUnitsY(disp)).y;
    auto hline = [&](int64_t, int row) {
        DrawLine(cv, ScreenPoint{x0, row}, ScreenPoint{right, row}, kGridPixel);
    };
    auto vline = [&](int64_t, int column) {
        DrawLine(cv, ScreenPoint{column, y0}, ScreenPoint{column, top}, kGridPixel);
    };
    auto lineColumn = [&](int64_t k) { return MapToPixel(view, k * unit, 0).x; };
    // Runs from 1 to n - 1, so the lines at both ends of the grid are left out, although the
    // labels start at 0.
    ForVisibleIndices(1, grid.ny - 1, -step, rowOf, cv.clipTop, cv.clipBottom, hline);
    ForVisibleIndices(1, grid.nx - 1, step, lineColumn, cv.clipLeft, cv.clipRight, vline);
}

void CPageRenderer::DrawCurve(Canvas& cv, const CSetDisp& disp, const ViewState& view,
                              const CCurve& curve, const DrawOptions& options,
                              std::vector<ScreenPoint>& points) const {
    const auto& pts = curve.Points;
    if (pts.empty()) {
        return;
    }
    const uint32_t colour = PixelOf(CurveColor(disp, curve.ToolType));
    // The buffer is reused from curve to curve and only grows, so it may hold leftovers of a
    // longer one; the loops below must stop at pts.size(), not points.size().
    if (points.size() < pts.size()) {
        points.resize(pts.size());
    }
    MapToPixels(view, pts.data(), pts.size(), points.data());
    ScreenPoint previous = points[0];
    // Each step leaves out its end pixel, which the next step then sets. The last pixel of an open
    // curve therefore stays unset, and a curve whose points all share one pixel shows no line at
    // all.
    for (size_t i = 1; i < pts.size(); ++i) {
        const ScreenPoint s = points[i];
        // Points on the pixel of the one before draw nothing.
        if (s == previous) {
            continue;
        }
        // A step to a neighbouring pixel sets just the pixel it starts from.
        if (std::abs(s.x - previous.x) <= 1 && std::abs(s.y - previous.y) <= 1) {
            if (cv.InClip(previous.x, previous.y)) {
                cv.Put(previous.x, previous.y, colour);
            }
            previous = s;
            continue;
        }
        DrawLine(cv, previous, s, colour);
        previous = s;
    }
    // The rest, the direction arrow included, is for selected curves only.
    if (!curve.Selected) {
        return;
    }
    const int half = MarkPixels(kSquareHalf, options.pixelRatio);
    auto square = [&](ScreenPoint s) {
        if (s.x + half < cv.clipLeft || s.x - half >= cv.clipRight || s.y + half < cv.clipTop ||
            s.y - half >= cv.clipBottom) {
            return;
        }
        // The right and bottom tests allow equality because the outline ends one pixel before s +
        // half.
        if (s.x - half >= cv.clipLeft && s.x + half <= cv.clipRight && s.y - half >= cv.clipTop &&
            s.y + half <= cv.clipBottom) {
            // Wholly inside: the outline of [x-half, x+half-1] x [y-half, y+half-1] written
            // directly.
            uint32_t* topRow = cv.bits + (s.y - half) * cv.stride + (s.x - half);
            // With half = 3 the outline is 6 pixels wide and high, so the bottom row is 5 rows
            // below the top one. The loop over the sides skips the first and last row, already
            // complete.
            uint32_t* bottomRow = topRow + (2 * half - 1) * cv.stride;
            for (int k = 0; k < 2 * half; ++k) {
                topRow[k] = colour;
                bottomRow[k] = colour;
            }
            for (int k = 1; k < 2 * half - 1; ++k) {
                topRow[k * cv.stride] = colour;
                topRow[k * cv.stride + 2 * half - 1] = colour;
            }
            return;
        }
        DrawRectOutline(cv, ScreenPoint{s.x - half, s.y - half},
                        ScreenPoint{s.x + half, s.y + half}, colour);
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        square(points[i]);
    }
    for (size_t i = 1; i < pts.size(); ++i) {
        // A smaller hint of the shape: one square at the middle of each segment. The middle is
        // taken in plot units, with a 64-bit sum because two large coordinates together may exceed
        // an int.
        square(MapToPixel(view, (static_cast<int64_t>(pts[i - 1].x) + pts[i].x) / 2,
                          (static_cast<int64_t>(pts[i - 1].y) + pts[i].y) / 2));
    }
    // The arrow takes its direction from the first two points, so a curve with a single point has
    // none.
    if (options.displayStartAndDir && IsCutClass(curve.ToolType) && pts.size() >= 2) {
        const ScreenPoint s = points[0];
        const int reach = MarkPixels(kArrowReach, options.pixelRatio);
        if (s.x + reach < cv.clipLeft || s.x - reach >= cv.clipRight || s.y + reach < cv.clipTop ||
            s.y - reach >= cv.clipBottom) {
            return;
        }
        const auto corners = ArrowCorners(s, pts[0], pts[1], true, options.pixelRatio);
        // Filled first, as the fill would otherwise cover parts of the outline. Each of the three
        // lines omits its end corner, which the next one draws as its start, and the modulo closes
        // the triangle.
        FillPolygon(cv, corners.data(), 3, kArrowFillPixel);
        for (int i = 0; i < 3; ++i) {
            DrawLine(cv, corners[i], corners[(i + 1) % 3], colour);
        }
    }
}

}  // namespace quorlax
