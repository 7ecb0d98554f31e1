/*
 * Checks how the curves of a page become parts for nesting, and how placed parts become sheet
 * pages again. Curves go in as plot units, 40 to the millimetre, while part shapes and placements
 * are in millimetres, so the expected areas are in square millimetres. The first three tests look
 * at how outlines, inner curves and loose curves are grouped. The last takes a page through
 * PartsFromPage, NestParts and SheetPages in that order, and checks that each part's inner curves
 * moved with its outline.
 */
#include "core/layout/layout_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <utility>

#include "core/layout/nesting.h"
#include "core/platform/message.h"
#include "layout_check.h"

namespace quorlax {
namespace {

// A curve of points given in millimetres.
void AddCurve(COnePage& page, int32_t tool, std::initializer_list<std::pair<double, double>> mm) {
    CCurve& c = page.AppendNewCurve();
    c.ToolType = tool;
    for (const auto& [x, y] : mm) {
        // The cast drops any fraction of a plot unit, so coordinates should be multiples of 0.025
        // mm to land exactly.
        c.AddPoint(static_cast<int32_t>(x * 40), static_cast<int32_t>(y * 40));
    }
    c.ComputeBounds();
}

// The fifth point repeats the first, which closes the curve; an open cut would not be taken as an
// outline.
void AddSquare(COnePage& page, int32_t tool, double x, double y, double size) {
    AddCurve(page, tool, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
}

TEST(LayoutParts, EachOutermostOutlineIsAPartWithEverythingInsideIt) {
    COnePage page;
    page.Name = "a.plt";
    page.Copies = 3;
    AddSquare(page, ToolFullCut, 0, 0, 50);            // part one
    AddSquare(page, ToolFullCut, 10, 10, 10);          // its hole
    AddSquare(page, ToolFullCut, 12, 12, 4);           // a piece within the hole: goes with it
    AddCurve(page, ToolPen, {{30, 30}, {40, 40}});     // pen mark inside
    AddCurve(page, ToolHalfCut, {{5, 40}, {45, 40}});  // half cut inside
    AddSquare(page, ToolFullCut, 100, 0, 20);          // part two
    const PageParts got = PartsFromPage(page, 4, {0, 180});
    ASSERT_EQ(got.parts.size(), 2u);
    EXPECT_TRUE(got.notes.empty());
    const LayoutPart& one = got.parts[0];
    EXPECT_EQ(one.sourcePage, 4u);
    EXPECT_EQ(one.name, "a.plt");
    EXPECT_EQ(one.copies, 3);
    EXPECT_EQ(one.rotations, (std::vector<double>{0, 180}));
    EXPECT_EQ(one.outlineKind, PartOutline::CutOutline);
    // The outline, its hole, the piece within the hole, the pen mark and the half cut all travel
    // with part one. Only the hole shapes its area, 2500 - 100; the 4 mm piece inside the hole is
    // not added back.
    EXPECT_EQ(one.curves.size(), 5u);
    ASSERT_EQ(one.shapes.size(), 1u);
    EXPECT_EQ(one.shapes[0].holes.size(), 1u);
    EXPECT_NEAR(ShapeArea(one.shapes[0]), 2500.0 - 100.0, 0.01);
    EXPECT_EQ(got.parts[1].curves.size(), 1u);
    EXPECT_NEAR(ShapeArea(got.parts[1].shapes[0]), 400.0, 0.01);
}

TEST(LayoutParts, LooseCurvesArePartByTheirHullOrWidenedBounds) {
    COnePage pen;
    AddCurve(pen, ToolPen, {{0, 0}, {10, 0}});
    AddCurve(pen, ToolPen, {{0, 10}, {5, 20}});
    AddCurve(pen, ToolFullCut, {{20, 0}, {20, 5}});  // an open cut is no outline
    const PageParts hull = PartsFromPage(pen, 0, {0});
    ASSERT_EQ(hull.parts.size(), 1u);
    EXPECT_EQ(hull.parts[0].outlineKind, PartOutline::PenHull);
    EXPECT_EQ(hull.parts[0].curves.size(), 3u);
    // Hull of (0,0) (20,0) (20,5) (5,20) (0,10).
    EXPECT_NEAR(ShapeArea(hull.parts[0].shapes[0]), 262.5, 0.01);

    COnePage line;
    AddCurve(line, ToolPen, {{0, 0}, {30, 0}});
    const PageParts bounds = PartsFromPage(line, 0, {0});
    ASSERT_EQ(bounds.parts.size(), 1u);
    EXPECT_EQ(bounds.parts[0].outlineKind, PartOutline::Bounds);
    // A single level line encloses no area, so its bounds are widened to 0.2 mm in height to give
    // the part an outline.
    EXPECT_NEAR(ShapeArea(bounds.parts[0].shapes[0]), 30.0 * 0.2, 1e-6);
}

TEST(LayoutParts, OverlappingOutlinesMoveTogetherAndCrossingOnesAreSaid) {
    // The language source is handed over by address, so the value is static and outlives the calls
    // that read it. English is needed because the note's words are checked below.
    static const std::atomic<int> english{1};
    SetLanguageSource(&english);
    COnePage page;
    AddSquare(page, ToolFullCut, 0, 0, 20);
    AddSquare(page, ToolFullCut, 10, 10, 20);
    // A square whose side runs back across its bottom.
    AddCurve(page, ToolFullCut,
             {{50, 0}, {70, 0}, {70, 20}, {55, 20}, {55, -5}, {50, -5}, {50, 0}});
    const PageParts got = PartsFromPage(page, 1, {0});
    ASSERT_EQ(got.parts.size(), 2u);
    // The two squares share the area from 10 to 20 both ways, so they form one part with two
    // shapes; the crossing curve is the second part. The note says page 2 for source page index 1,
    // counting from one.
    EXPECT_EQ(got.parts[0].shapes.size(), 2u);
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_NE(got.notes[0].find("page 2"), std::string::npos);
    EXPECT_NE(got.notes[0].find("crosses itself"), std::string::npos);
    SetLanguageSource(nullptr);
}

TEST(LayoutParts, SheetPagesCarryEveryCurveAsItsPartIsPlaced) {
    COnePage page;
    page.Name = "b.plt";
    AddSquare(page, ToolFullCut, 0, 0, 40);
    AddSquare(page, ToolFullCut, 10, 10, 10);  // hole
    AddCurve(page, ToolPen, {{30, 5}, {35, 5}});
    page.Copies = 4;
    const std::vector<LayoutPart> parts = PartsFromPage(page, 0, {0, 90, 180, 270}).parts;
    NestOptions options;
    // The sheet is 100 mm across, which is Y on the page, with 2 mm kept clear. These are the 4000
    // and 80 plot units checked at the end; the extent along X is left unchecked.
    options.sheet = {100, 0, 2.0};
    options.seconds = 0.2;
    options.threads = 1;
    const LayoutResult result = NestParts(parts, options);
    test::ExpectSoundLayout(parts, options.sheet, result);
    const auto pages = SheetPages(parts, result);
    ASSERT_EQ(pages.size(), 1u);
    const COnePage& sheet = *pages[0];
    EXPECT_EQ(sheet.Name, "b.plt");
    EXPECT_EQ(sheet.PageNumber, 1);
    // Four copies of three curves each. Each copy's curves stay together in the part's order,
    // outline, hole, mark, so copy k starts at curve 3 * k.
    ASSERT_EQ(sheet.GetCount(), 12u);
    for (size_t k = 0; k < 4; ++k) {
        const CCurve& outer = sheet.CurveAt(3 * k);
        const CCurve& hole = sheet.CurveAt(3 * k + 1);
        const CCurve& mark = sheet.CurveAt(3 * k + 2);
        // The hole and the mark travel with their outline: inside it, as far from its corner.
        for (const CCurve* inner : {&hole, &mark}) {
            for (const PlotPoint& p : inner->Points) {
                EXPECT_TRUE(outer.IsInside(p.x, p.y));
            }
        }
        EXPECT_EQ(hole.MaxX - hole.MinX, 400);
        EXPECT_EQ(outer.MaxX - outer.MinX, 1600);
        // The hole lies 10 mm from one side of its outline and 20 mm from the opposite one.
        // Quarter turns may swap the sides, so the smaller distance is compared, 10 * 40 = 400.
        EXPECT_EQ(std::min(std::abs(hole.MinX - outer.MinX), std::abs(hole.MaxX - outer.MaxX)),
                  400);
        const Placement& placed = result.sheets[0].placements[k];
        const LayoutPoint corner = PlacePoint(placed, {30, 5});
        // The mark's first point is put through the same placement by hand. Rounding to whole plot
        // units moves it by up to 0.5, hence the allowance of 0.51.
        EXPECT_NEAR(mark.Points[0].x, corner.x * 40, 0.51);
        EXPECT_NEAR(mark.Points[0].y, corner.y * 40, 0.51);
    }
    EXPECT_GE(sheet.MinX, 80);
    EXPECT_GE(sheet.MinY, 80);
    EXPECT_LE(sheet.MaxY, 4000 - 80);
}

}  // namespace
}  // namespace quorlax
