#include <gtest/gtest.h>

#include <algorithm>

#include "core/import/colour_pens.h"
#include "core/import/svg_import.h"
#include "core/model/curve.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class PdfImportTest : public ImportTest {};

struct Box {
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
};

Box BoxOf(const CCurve& c) {
    Box b;
    for (const PlotPoint& p : c.Points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

std::vector<int32_t> ToolsOf(const COnePage& page) {
    std::vector<int32_t> tools;
    for (const auto& c : page.Curves) {
        tools.push_back(c->ToolType);
    }
    return tools;
}

// 1 pt is 25.4 / 72 mm, 40 plot units a millimetre.
int32_t Plot(double points) {
    return static_cast<int32_t>(std::lround(points * 40.0 * 25.4 / 72.0));
}

TEST_F(PdfImportTest, PrintAndCutKeepsOnlyTheCutLinesWithTheirTools) {
    // RGB artwork (a red fill among it), a text, a CutContour separation rectangle and a KissCut
    // DeviceN line.
    const Imported r = ImportFixture("pdf/print_and_cut.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(ToolsOf(*r.pages[0]), (std::vector<int32_t>{ToolFullCut, ToolHalfCut}));
    const Box cut = BoxOf(r.Curve(0));
    EXPECT_EQ(cut.minX, Plot(10));
    EXPECT_EQ(cut.maxX, Plot(210));
    EXPECT_EQ(cut.maxY, Plot(110));
    EXPECT_EQ(PointsOf(r.Curve(1)),
              (std::vector<PlotPoint>{{Plot(10), Plot(150)}, {Plot(210), Plot(150)}}));
    // The text is artwork too: not reported as text left unconverted.
    EXPECT_EQ(r.notice, "3 paths left out as artwork (the page has cut lines)");

    // The tools follow the pen settings.
    Settings().FCPenNumber = 2;
    Settings().HCPenNumber = 3;
    const Imported moved = ImportFixture("pdf/print_and_cut.pdf");
    ASSERT_EQ(moved.status, 0) << moved.failure;
    EXPECT_EQ(moved.records.substr(0, 4), "P 2 ");
    EXPECT_NE(moved.records.find(" P 3 "), std::string::npos) << moved.records;
}

TEST_F(PdfImportTest, CuttingNamesMatchByStartWithoutCaseOrSeparators) {
    const ColourPenTable table = DefaultColourPens(ToolPensOf(Settings()));
    const int32_t full = Settings().FCPenNumber;
    const int32_t half = Settings().HCPenNumber;
    struct Case {
        const char* name;
        std::optional<int32_t> pen;
    } cases[] = {
        {"CutContour", full},   {"cutcontour", full},
        {"CutContour 2", full}, {"Thru-cut", full},
        {"THRU_CUT", full},     {"Thru cut line", full},
        {"KissCut", half},      {"Kiss-Cut", half},
        {"Crease", half},       {"Perf", half},
        {"Perforation", half},  {"Cut", full},
        {"CUTTING", full},      {"thru", full},
        {"Half-cut", half},     {"Score 1", half},
        {"kiss", half},         {"Scoreline", half},
        {"Cyan", std::nullopt}, {"My CutContour", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.PenForCutName(c.name), c.pen) << c.name;
    }
}

TEST_F(PdfImportTest, TheColourTableFileMayNameTheCutsAndSavingKeepsThem) {
    TempDir dir;
    Settings().AppDir = dir.Path();
    WriteFile(ColourPenPath(), "[ColourPens]\nOther=1\n[CutNames]\nSchnitt=9\nbad=x\n- -=4\n");
    ColourPenTable t = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    EXPECT_EQ(t.PenForCutName("Schnittlinie"), 9);
    EXPECT_EQ(t.PenForCutName("CutContour"), std::nullopt);
    // The colour table saved from the settings dialog (a table made afresh) keeps the names.
    ASSERT_TRUE(SaveColourPens(ColourPenPath(), ColourPenTable{{{0x00FF00, 4}}, 9, {}}));
    t = LoadColourPens(ColourPenPath(), ToolPensOf(Settings()));
    EXPECT_EQ(t.PenFor(0x00FF00), 4);
    EXPECT_EQ(t.PenForCutName("Schnitt"), 9);
    // A page whose only name the table does not know keeps all its paths, by colour.
    const Imported r = ImportFixture("pdf/print_and_cut.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    EXPECT_EQ(r.CurveCount(), 5u);
    EXPECT_EQ(r.notice, "1 text objects not converted (PDF text is not cut)");
}

TEST_F(PdfImportTest, EachPdfPageBecomesOnePageInOrder) {
    const Imported r = ImportFixture("pdf/pages.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.pages[i]->PageNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(r.pages[i]->Name, "pages.pdf");
        ASSERT_EQ(r.pages[i]->Curves.size(), 1u);
        EXPECT_EQ(r.pages[i]->Curves[0]->Points.back().x, Plot(100.0 * (i + 1)));
        // Red cuts through on every page: each page selects its pen anew.
        EXPECT_EQ(r.pages[i]->Curves[0]->ToolType, ToolFullCut);
    }
}

TEST_F(PdfImportTest, APlainDieLineMapsLikeItsSvg) {
    // Red, blue, black and green strokes, a red fill without stroke and a green fill stroked in
    // blue, drawn the same in both.
    const Imported pdf = ImportFixture("pdf/die_line.pdf");
    const Imported svg = ImportFixture("pdf/die_line.svg");
    ASSERT_EQ(pdf.status, 0) << pdf.failure;
    ASSERT_EQ(svg.status, 0) << svg.failure;
    EXPECT_EQ(pdf.records, svg.records);
    EXPECT_EQ(ToolsOf(*pdf.pages.at(0)), (std::vector<int32_t>{ToolFullCut, ToolHalfCut, ToolPen,
                                                               ToolPen, ToolFullCut, ToolHalfCut}));
    EXPECT_EQ(pdf.notice, "");

    // The operator's colour table applies as to SVG: green cuts through, all else half cuts.
    TempDir dir;
    Settings().AppDir = dir.Path();
    ASSERT_TRUE(SaveColourPens(ColourPenPath(), ColourPenTable{{{0x00FF00, 4}}, 9, {}}));
    const Imported mapped = ImportFixture("pdf/die_line.pdf");
    EXPECT_EQ(mapped.records, ImportFixture("pdf/die_line.svg").records);
    EXPECT_EQ(ToolsOf(*mapped.pages.at(0)),
              (std::vector<int32_t>{ToolHalfCut, ToolHalfCut, ToolHalfCut, ToolFullCut, ToolHalfCut,
                                    ToolHalfCut}));
}

TEST_F(PdfImportTest, SizesComeOutInMillimetres) {
    // A rectangle of 100 x 50 mm and a circle of 20 mm radius; on page 2 the rectangle again,
    // drawn at half size in units of 2 pt (UserUnit 2).
    const Imported r = ImportFixture("pdf/rectangle.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 2u);
    for (const auto& page : r.pages) {
        const Box b = BoxOf(*page->Curves.at(0));
        EXPECT_NEAR(b.maxX - b.minX, 4000, 2) << page->PageNumber;
        EXPECT_NEAR(b.maxY - b.minY, 2000, 2) << page->PageNumber;
        EXPECT_NEAR(b.minX, 400, 2) << page->PageNumber;
        EXPECT_NEAR(b.minY, 400, 2) << page->PageNumber;
    }
    // Bezier curves become chords within half a plot unit; the four curves of the circle stray
    // from a true circle by 0.03 % of its radius (0.2 units) themselves.
    const CCurve& circle = *r.pages[0]->Curves.at(1);
    EXPECT_LT(OffCircle(circle, 6000, 2000, 800), 1.3);
    EXPECT_GT(circle.Points.size(), 40u);
}

TEST_F(PdfImportTest, RotationAndCropBoxPlaceThePage) {
    const Imported r = ImportFixture("pdf/rotated.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 2u);
    // A page of 200 x 100 pt turned a quarter clockwise: the line along its bottom edge from the
    // left corner runs down the shown page's left edge from its top.
    EXPECT_EQ(PointsOf(*r.pages[0]->Curves.at(0)),
              (std::vector<PlotPoint>{{0, Plot(200)}, {0, Plot(100)}}));
    // The crop box runs from x 50 to 150 pt: the line wholly left of it is not on the page, the
    // line across its left edge and the polyline over its right edge are cut at its edges.
    std::vector<std::vector<PlotPoint>> drawn;
    for (const auto& c : r.pages[1]->Curves) {
        EXPECT_EQ(c->ToolType, ToolFullCut);
        drawn.push_back(PointsOf(*c));
    }
    EXPECT_EQ(drawn,
              (std::vector<std::vector<PlotPoint>>{{{Plot(10), Plot(10)}, {Plot(90), Plot(10)}},
                                                   {{0, Plot(30)}, {Plot(30), Plot(30)}},
                                                   {{Plot(90), Plot(60)}, {Plot(100), Plot(65)}},
                                                   {{Plot(100), Plot(75)}, {Plot(90), Plot(80)}}}));
}

TEST_F(PdfImportTest, AFrameAlongThePageEdgeComesInWhole) {
    // The frame's lines lie up to 0.007 plot units outside the page, as drawing programs round
    // them: each comes in whole, to the page's corners.
    const Imported r = ImportFixture("pdf/edge_frame.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 1u);
    std::vector<std::vector<PlotPoint>> drawn;
    for (const auto& c : r.pages[0]->Curves) {
        drawn.push_back(PointsOf(*c));
    }
    // The right edge starts where the bottom one ends and joins it.
    EXPECT_EQ(drawn, (std::vector<std::vector<PlotPoint>>{
                         {{0, 0}, {8000, 0}, {8000, 0}, {8000, 4000}}, {{0, 4000}, {8000, 4000}}}));
}

TEST_F(PdfImportTest, PathsAreCutOnlyInsideTheirClippingPaths) {
    const Imported r = ImportFixture("pdf/clipped.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    struct Part {
        double x0, y0, x1, y1;
        int32_t tool;
    } parts[] = {
        {50, 100, 150, 100, ToolFullCut},  // across the clip box, in its own direction
        {50, 80, 150, 80, ToolPen},        // the polyline's part inside; its corner outside
        {60, 50, 140, 50, ToolPen},        // along the box's edge: kept whole
        {50, 60, 100, 60, ToolPen},        // inside two nested clips
        {0, 20, 200, 20, ToolHalfCut},     // after the state is restored: whole
        {0, 190, 80, 190, ToolHalfCut},    // an even-odd clip with a gap
        {120, 190, 200, 190, ToolHalfCut},
        {60, 30, 140, 30, ToolHalfCut},  // a curved clip (flattened by the chord rule)
    };
    ASSERT_EQ(r.CurveCount(), std::size(parts)) << r.records;
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& p = parts[i];
        const std::vector<PlotPoint> points = PointsOf(r.Curve(i));
        ASSERT_EQ(points.size(), 2u) << i << ": " << r.records;
        EXPECT_NEAR(points[0].x, Plot(p.x0), 1) << i;
        EXPECT_NEAR(points[0].y, Plot(p.y0), 1) << i;
        EXPECT_NEAR(points[1].x, Plot(p.x1), 1) << i;
        EXPECT_NEAR(points[1].y, Plot(p.y1), 1) << i;
        EXPECT_EQ(r.Curve(i).ToolType, p.tool) << i;
    }
}

TEST_F(PdfImportTest, LayersNamedForCutsMapLikeSpotColoursAndHiddenLayersAreLeftOut) {
    // Page 1: lines in the layers Artwork, CutContour, a hidden one, KissCut (named in UTF-16),
    // and one in no layer. Page 2: a line in the hidden layer and one in none.
    const Imported r = ImportFixture("pdf/layers.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(ToolsOf(*r.pages[0]), (std::vector<int32_t>{ToolFullCut, ToolHalfCut}));
    EXPECT_EQ(r.pages[0]->Curves[0]->Points.front().y, Plot(50));
    EXPECT_EQ(r.pages[0]->Curves[1]->Points.front().y, Plot(70));
    EXPECT_EQ(r.notice, "2 paths left out as artwork (the page has cut lines)");
    ASSERT_EQ(r.pages[1]->Curves.size(), 1u);
    EXPECT_EQ(r.pages[1]->Curves[0]->Points.front().y, Plot(20));
}

TEST_F(PdfImportTest, TextIsCountedNotConverted) {
    // Two text objects and one of invisible text beside a line.
    const Imported r = ImportFixture("pdf/text.pdf");
    ASSERT_EQ(r.status, 0) << r.failure;
    EXPECT_EQ(r.CurveCount(), 1u);
    EXPECT_EQ(r.notice, "2 text objects not converted (PDF text is not cut)");
}

TEST_F(PdfImportTest, BrokenAndHostileFilesAreRefusedWithAReason) {
    struct Case {
        const char* fixture;
        int status;
        const char* reason;
    } cases[] = {
        {"pdf/truncated.pdf", ReadBadFormat, "the file is cut short"},
        {"pdf/garbage.pdf", ReadBadFormat, "not a readable PDF"},
        {"pdf/forms_33.pdf", ReadBadFormat, "page 1: forms nested deeper than 32"},
        {"pdf/points_bomb.pdf", ReadBadSize, "page 1: more than 4000000 points"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, c.status) << c.fixture;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.fixture << ": " << r.failure;
        EXPECT_TRUE(r.records.empty()) << c.fixture;
    }
    // Forms 32 deep are read, and a form that draws itself is drawn once.
    for (const char* fixture : {"pdf/forms_32.pdf", "pdf/form_cycle.pdf"}) {
        const Imported r = ImportFixture(fixture);
        EXPECT_EQ(r.status, 0) << fixture << ": " << r.failure;
        EXPECT_EQ(r.CurveCount(), 1u) << fixture;
    }
}

TEST_F(PdfImportTest, APdfIsToldByItsHeaderWhateverItsName) {
    EXPECT_EQ(DetectDrawingFormat("%PDF-1.7\n"), DrawingFormat::Pdf);
    EXPECT_EQ(DetectDrawingFormat(" %PDF-1.7\n"), DrawingFormat::Hpgl);
    // An Illustrator file carrying a PDF, and a PDF named as a plot file.
    TempDir dir;
    const std::string bytes = ReadFile(DataPath("pdf/die_line.pdf"));
    for (const char* name : {"drawing.ai", "drawing.plt"}) {
        WriteFile(dir.File(name), bytes);
        const DrawingFileRead read = ReadDrawing(dir.File(name));
        EXPECT_EQ(read.outcome.status, 0) << name << ": " << read.outcome.failure;
        const std::vector<std::unique_ptr<COnePage>> pages = PagesOf(read);
        ASSERT_EQ(pages.size(), 1u) << name;
        EXPECT_EQ(pages[0]->Name, name);
        EXPECT_EQ(pages[0]->Curves.size(), 6u) << name;
    }
}

}  // namespace
}  // namespace quorlax::test
