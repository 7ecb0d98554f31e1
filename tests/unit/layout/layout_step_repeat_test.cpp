#include "core/layout/layout_step_repeat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/layout/layout_parts.h"
#include "core/layout/nesting.h"

namespace quorlax {
namespace {

// A drawing 1000 by 600 plot units (25 by 15 mm) whose bounds start away from the origin.
COnePage Label() {
    COnePage page;
    page.Name = "label.plt";
    page.PageNumber = 2;
    CCurve& outline = page.AppendNewCurve();
    outline.ToolType = ToolFullCut;
    for (PlotPoint p : {PlotPoint{300, 200}, {1300, 200}, {1300, 800}, {300, 800}, {300, 200}}) {
        outline.AddPoint(p.x, p.y);
    }
    CCurve& text = page.AppendNewCurve();
    text.AddPoint(400, 400);
    text.AddPoint(1200, 600);
    page.ComputeBounds();
    return page;
}

TEST(PlanStepRepeatTest, CopiesAcrossAndAlongWithTheGap) {
    struct Case {
        int32_t sheetW, sheetL, gap;
        int32_t columns, rows;
    };
    const Case cases[] = {
        {1000, 600, 80, 1, 1},                           // exactly one
        {2079, 600, 80, 1, 1},                           // one unit short of two
        {2080, 1280, 80, 2, 2},                          // two and two with the gap between
        {10000, 5000, 0, 10, 8}, {999, 5000, 80, 0, 0},  // narrower than the drawing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheetW << "x" << c.sheetL << " gap " << c.gap);
        const StepGrid grid = PlanStepRepeat(1000, 600, {c.sheetW, c.sheetL, c.gap, 2});
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
    }
}

struct Box {
    int32_t minX, minY, maxX, maxY;
};

// Each copy's outline, by the order the copies were laid out.
std::vector<Box> Copies(const COnePage& sheet) {
    std::vector<Box> out;
    for (size_t i = 0; i < sheet.Curves.size(); i += 2) {
        const CCurve& c = *sheet.Curves[i];
        EXPECT_EQ(c.ToolType, ToolFullCut);
        out.push_back({c.Points[0].x, c.Points[0].y, c.Points[2].x, c.Points[2].y});
    }
    return out;
}

// 11 copies on sheets of 3 by 2: one full sheet worked once more, then the 5 left; every copy
// on its sheet, the gap kept between neighbours, none overlapping.
TEST(LayOutCopiesTest, FullSheetsThenTheCopiesLeft) {
    const COnePage page = Label();
    const StepRepeatOptions options{3200, 1300, 80, 11};
    const StepRepeat out = LayOutCopies(page, options);
    ASSERT_EQ(out.why, "");
    EXPECT_EQ(out.grid.columns, 3);
    EXPECT_EQ(out.grid.rows, 2);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(out.sheets, 2);
    EXPECT_EQ(out.pages[0]->Copies, 1);
    EXPECT_EQ(out.pages[1]->Copies, 1);
    EXPECT_EQ(out.pages[0]->PieceNumber, 1);
    EXPECT_EQ(out.pages[1]->PieceCount, 2);
    EXPECT_EQ(out.pages[1]->Name, "label.plt");

    const StepRepeat twelve = LayOutCopies(page, {3200, 1300, 80, 18});
    ASSERT_EQ(twelve.pages.size(), 1u);
    EXPECT_EQ(twelve.pages[0]->Copies, 3);  // three full sheets
    EXPECT_EQ(twelve.pages[0]->PieceCount, 0);

    int placed = 0;
    for (const auto& sheet : out.pages) {
        const std::vector<Box> boxes = Copies(*sheet);
        placed += static_cast<int>(boxes.size()) * sheet->Copies;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_EQ(a.maxX - a.minX, 1000);
            EXPECT_GE(a.minX, 0);
            EXPECT_GE(a.minY, 0);
            EXPECT_LE(a.maxX, options.sheetWidth);
            EXPECT_LE(a.maxY, options.sheetLength);
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                const bool apartX =
                    b.minX - a.maxX >= options.gap || a.minX - b.maxX >= options.gap;
                const bool apartY =
                    b.minY - a.maxY >= options.gap || a.minY - b.maxY >= options.gap;
                EXPECT_TRUE(apartX || apartY) << i << " and " << j;
            }
        }
    }
    EXPECT_EQ(placed, 6 + 5);
    // The first copy sits at the sheet's corner, the pen line moved with its outline.
    EXPECT_EQ(out.pages[0]->Curves[0]->Points[0], (PlotPoint{0, 0}));
    EXPECT_EQ(out.pages[0]->Curves[1]->Points[0], (PlotPoint{100, 200}));
    EXPECT_EQ(out.pages[0]->Curves[3]->Points[0], (PlotPoint{1180, 200}));
}

// A drawing far out at the coordinates' limits lands on the sheet as one at the origin does; one
// wider than the coordinates' range does not fit.
TEST(LayOutCopiesTest, CoordinatesAtTheLimitsLandOnTheSheet) {
    COnePage near = Label();
    COnePage far = Label();
    for (auto& c : far.Curves) {
        c->MoveBy(-2000000000, 2000000000);
    }
    far.ComputeBounds();
    const StepRepeatOptions options{3200, 1300, 80, 5};
    const StepRepeat a = LayOutCopies(near, options);
    const StepRepeat b = LayOutCopies(far, options);
    ASSERT_EQ(a.pages.size(), 1u);
    ASSERT_EQ(b.pages.size(), 1u);
    ASSERT_EQ(a.pages[0]->Curves.size(), b.pages[0]->Curves.size());
    for (size_t i = 0; i < a.pages[0]->Curves.size(); ++i) {
        EXPECT_EQ(a.pages[0]->Curves[i]->Points, b.pages[0]->Curves[i]->Points);
    }
    COnePage wide;
    CCurve& line = wide.AppendNewCurve();
    line.AddPoint(-2000000000, 0);
    line.AddPoint(2000000000, 0);
    wide.ComputeBounds();
    EXPECT_NE(LayOutCopies(wide, {2000000000, 1300, 80, 2}).why, "");
}

TEST(LayOutCopiesTest, SaysWhyItCannotLayOut) {
    const COnePage page = Label();
    EXPECT_NE(LayOutCopies(page, {999, 5000, 80, 4}).why, "");  // larger than the sheet
    EXPECT_NE(LayOutCopies(page, {5000, 5000, 80, 1}).why, "");
    EXPECT_NE(LayOutCopies(page, {5000, 5000, -1, 4}).why, "");
    EXPECT_NE(LayOutCopies(COnePage{}, {5000, 5000, 80, 4}).why, "");
    EXPECT_TRUE(LayOutCopies(page, {999, 5000, 80, 4}).pages.empty());
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

// A page of one right triangle, legs of 40 mm, cut out, with a pen mark inside.
COnePage Triangle() {
    COnePage page;
    page.Name = "tri.plt";
    CCurve& outline = page.AppendNewCurve();
    outline.ToolType = ToolFullCut;
    for (PlotPoint p : {PlotPoint{0, 0}, {1600, 0}, {0, 1600}, {0, 0}}) {
        outline.AddPoint(p.x, p.y);
    }
    CCurve& mark = page.AppendNewCurve();
    mark.AddPoint(200, 200);
    mark.AddPoint(400, 400);
    page.ComputeBounds();
    return page;
}

// The cut outlines of a sheet page as shapes in millimetres.
std::vector<LayoutShape> Outlines(const COnePage& sheet) {
    std::vector<LayoutShape> shapes;
    for (const LayoutPart& part : PartsFromPage(sheet, 0, {0.0}).parts) {
        shapes.insert(shapes.end(), part.shapes.begin(), part.shapes.end());
    }
    return shapes;
}

TEST(NestedStepRepeatTest, TrianglesFitMoreThanTheGridAndNeverOverlap) {
    const COnePage page = Triangle();
    // A sheet of 110 by 110 mm, 2 mm apart: the grid of 42 mm steps takes 2 by 2.
    StepRepeatOptions options{4400, 4400, 80, 19};
    const StepRepeat grid = LayOutCopies(page, options);
    ASSERT_TRUE(grid.why.empty()) << grid.why;
    EXPECT_EQ(grid.perSheet, 4);
    options.nested = true;
    options.seconds = 0.5;
    options.threads = 2;
    const StepRepeat nested = LayOutCopies(page, options);
    ASSERT_TRUE(nested.why.empty()) << nested.why;
    // Turned half round, triangles pair up along their long sides: more than the grid.
    EXPECT_GT(nested.perSheet, grid.perSheet);
    ASSERT_EQ(nested.notes.size(), nested.pages.size());
    int64_t placed = 0;
    for (size_t s = 0; s < nested.pages.size(); ++s) {
        const COnePage& sheet = *nested.pages[s];
        SCOPED_TRACE(testing::Message() << "sheet " << s);
        const std::vector<LayoutShape> shapes = Outlines(sheet);
        // Every copy brings its outline and its pen mark.
        EXPECT_EQ(sheet.Curves.size(), 2 * shapes.size());
        placed += static_cast<int64_t>(shapes.size()) * std::max(1, sheet.Copies);
        EXPECT_GE(sheet.MinX, 0);
        EXPECT_GE(sheet.MinY, 0);
        EXPECT_LE(sheet.MaxX, 4400);
        EXPECT_LE(sheet.MaxY, 4400);
        for (size_t i = 0; i < shapes.size(); ++i) {
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                EXPECT_NEAR(SharedArea(shapes[i], {}, shapes[j], {}), 0.0, 1e-6);
                EXPECT_GE(ShapeDistance(shapes[i], {}, shapes[j], {}), 2.0 - 0.05);
            }
        }
        EXPECT_DOUBLE_EQ(nested.notes[s].widthMm, 110.0);
        EXPECT_NEAR(nested.notes[s].usedLengthMm, sheet.MaxX / 40.0, 1e-9);
        EXPECT_GT(nested.notes[s].density, 0.0);
        EXPECT_LE(nested.notes[s].density, 1.0);
    }
    EXPECT_EQ(placed, 19);
    EXPECT_EQ(nested.pages[0]->Copies, 19 / nested.perSheet);
    EXPECT_GT(nested.notes[0].density, grid.notes[0].density);
}

TEST(NestedStepRepeatTest, APartLargerThanTheSheetIsSaid) {
    StepRepeatOptions options{1000, 1000, 80, 3};
    options.nested = true;
    options.seconds = 0;
    const StepRepeat out = LayOutCopies(Triangle(), options);
    EXPECT_TRUE(out.pages.empty());
    EXPECT_FALSE(out.why.empty());
}

}  // namespace
}  // namespace quorlax
