/*
 * Draws lines and rectangles into small pixel buffers and compares the set of inked pixels with
 * the expected one. Buffer hands out canvases that point into its own pixels, so it has to outlive
 * them, and Inked reads the result back as coordinates. Clipping of lines is checked by comparison
 * too: a line drawn in a window or in pieces must have the pixels of the same line drawn whole.
 */
#include "core/render/page_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace quorlax {
namespace {

constexpr uint32_t kInk = 0xFF123456u;
constexpr uint32_t kPaper = 0xFF000000u;

// A buffer of width x height pixels with a clip inside it; what lies outside the clip must
// stay paper.
struct Buffer {
    Buffer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kPaper) {}
    Canvas Clipped(int left, int top, int right, int bottom) {
        // The stride stays the full width while the clip narrows; right and bottom lie one past
        // the last pixel that may be set.
        return Canvas{pixels.data(), width, left, top, right, bottom};
    }
    Canvas Whole() { return Clipped(0, 0, width, height); }
    std::set<std::pair<int, int>> Inked() const {
        std::set<std::pair<int, int>> set;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixels[static_cast<size_t>(y) * width + x] == kInk) {
                    set.insert({x, y});
                }
            }
        }
        return set;
    }
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

// Both ends are included: Row(5, 2, 7) holds six pixels.
std::set<std::pair<int, int>> Row(int y, int fromX, int toX) {
    std::set<std::pair<int, int>> set;
    for (int x = fromX; x <= toX; ++x) {
        set.insert({x, y});
    }
    return set;
}

TEST(PageRaster, LinesSetExactlyTheirPixelsLeavingOutTheEnd) {
    struct Case {
        ScreenPoint a, b;
        std::set<std::pair<int, int>> pixels;
    } cases[] = {
        {{2, 5}, {8, 5}, Row(5, 2, 7)},
        {{8, 5}, {2, 5}, Row(5, 3, 8)},
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        // Halves round away from the start: 4 across, 1 down.
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{3, 3}, {3, 3}, {}},
        {{3, 3}, {4, 4}, {{3, 3}}},
    };
    for (const Case& c : cases) {
        Buffer buffer(12, 8);
        Canvas cv = buffer.Whole();
        // Direction matters, as the start is set and the end is not: from 2 to 8 inks 2 to 7, from
        // 8 to 2 inks 3 to 8.
        DrawLine(cv, c.a, c.b, kInk);
        EXPECT_EQ(buffer.Inked(), c.pixels)
            << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

TEST(PageRaster, LinesAreClippedAtTheBufferEdgeAndDrawInPiecesAsAtOnce) {
    struct Case {
        ScreenPoint a, b;
    } cases[] = {
        {{-5, 3}, {20, 3}},
        {{20, 3}, {-5, 3}},
        {{-40, -17}, {50, 30}},
        {{6, -100}, {7, 100}},
        {{-3, 9}, {15, -2}},
        {{100000, 4}, {-100000, 5}},
        {{-2147483647, 0}, {2147483647, 7}},
    };
    for (const Case& c : cases) {
        // Moving the line by 10 would overflow an int at 2147483647, so the cases with far x are
        // checked only in quarters below.
        if (c.a.x > -1000 && c.a.x < 1000 && c.b.x > -1000 && c.b.x < 1000) {
            // The whole line in a large buffer, cut to the 12x8 window at (10, 10).
            Buffer large(32, 28);
            Canvas all = large.Whole();
            DrawLine(all, {c.a.x + 10, c.a.y + 10}, {c.b.x + 10, c.b.y + 10}, kInk);
            std::set<std::pair<int, int>> expected;
            for (const auto& [x, y] : large.Inked()) {
                if (x >= 10 && x < 22 && y >= 10 && y < 18) {
                    expected.insert({x - 10, y - 10});
                }
            }
            Buffer window(12, 8);
            Canvas cv = window.Whole();
            DrawLine(cv, c.a, c.b, kInk);
            EXPECT_EQ(window.Inked(), expected) << c.a.x << "," << c.a.y;
        }
        // Four quarters of a buffer clipped one at a time give the line drawn at once.
        Buffer whole(12, 8);
        Canvas wholeCanvas = whole.Whole();
        DrawLine(wholeCanvas, c.a, c.b, kInk);
        Buffer pieces(12, 8);
        // The quarters meet at x = 5 and y = 3 without overlap. A line that restarted its rounding
        // where it enters a clip would shift at these seams.
        for (const auto& [l, t, r, b] : {std::array{0, 0, 5, 3}, std::array{5, 0, 12, 3},
                                         std::array{0, 3, 5, 8}, std::array{5, 3, 12, 8}}) {
            Canvas piece = pieces.Clipped(l, t, r, b);
            DrawLine(piece, c.a, c.b, kInk);
        }
        EXPECT_EQ(pieces.Inked(), whole.Inked()) << c.a.x << "," << c.a.y;
    }
}

TEST(PageRaster, RectanglesStayInsideTheClip) {
    Buffer buffer(10, 10);
    Canvas cv = buffer.Clipped(2, 2, 8, 8);
    // Only rows 4 and 5 are filled, as the bottom is left out, and the clip cuts the columns to 2
    // to 7.
    FillRect(cv, -100, 4, 100, 6, kInk);
    EXPECT_EQ(buffer.Inked(), [] {
        auto s = Row(4, 2, 7);
        s.merge(Row(5, 2, 7));
        return s;
    }());

    Buffer outline(10, 10);
    Canvas whole = outline.Whole();
    // Corners in any order; right and bottom edges at right-1 and bottom-1.
    DrawRectOutline(whole, {6, 5}, {1, 1}, kInk);
    // The corners span columns 1 to 5 and rows 1 to 4, so the sides add only rows 2 and 3.
    std::set<std::pair<int, int>> expected = Row(1, 1, 5);
    expected.merge(Row(4, 1, 5));
    expected.insert({{1, 2}, {1, 3}, {5, 2}, {5, 3}});
    EXPECT_EQ(outline.Inked(), expected);
}

}  // namespace
}  // namespace quorlax
