#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <climits>
#include <tuple>

#include "core/import/drawing_file.h"
#include "core/import/flatten.h"
#include "core/import/import_limits.h"
#include "core/model/curve.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class DxfImportTest : public ImportTest {};

// Drawings whose records are known exactly: pens are colour numbers, coordinates plot units.
TEST_F(DxfImportTest, StraightDrawingsGiveTheirRecords) {
    struct Case {
        const char* fixture;
        const char* records;
    } cases[] = {
        {"dxf/line.dxf", "P 1 M 400,800 D 2400,800"},
        // OUTER (x2, turned 90 degrees, at 100,0) holds INNER at 5,0 and a line on layer 0:
        // BYBLOCK takes the insert's colour 3, BYLAYER the colour of layer 0 (7).
        {"dxf/blocks_nested.dxf", "P 3 M 4000,400 D 4000,1200 P 7 M 4000,0 D 3600,0"},
        // Layer CUT has colour 4; OFF is off and FROZEN frozen; CUT, a cutting name, gives the
        // full-cut pen (4) even to a line of its own colour 2.
        {"dxf/layers.dxf", "P 4 M 0,0 D 400,0 M 0,1200 D 400,1200"},
        // $INSUNITS 1: inches.
        {"dxf/units_inch.dxf", "P 1 M 0,0 D 1016,508"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, 0) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, c.records) << c.fixture;
    }
}

TEST_F(DxfImportTest, PensMeetTheCutSettings) {
    // Colour 4 is FCPenNumber's default, 9 HCPenNumber's.
    EXPECT_EQ(ImportFixture("dxf/lwpolyline_bulge.dxf").Curve(0).ToolType, ToolFullCut);
    EXPECT_EQ(ImportFixture("dxf/polyline_vertices.dxf").Curve(0).ToolType, ToolHalfCut);
    Settings().FCPenNumber = 9;
    EXPECT_EQ(ImportFixture("dxf/polyline_vertices.dxf").Curve(0).ToolType, ToolFullCut);
}

TEST_F(DxfImportTest, BulgesBecomeArcsInTheirDirection) {
    // 0,0 -(bulge 1)- 20,0 - 20,10 -(bulge -1)- 0,10, closed: a half circle below the first
    // side (counter-clockwise from 0,0 to 20,0), and one turning clockwise from 20,10 to 0,10,
    // which also passes below its chord.
    const Imported r = ImportFixture("dxf/lwpolyline_bulge.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.CurveCount(), 1u);
    const CCurve& c = r.Curve(0);
    const size_t steps = static_cast<size_t>(ArcStepCount(400, 3.14159265358979));
    ASSERT_EQ(c.Points.size(), 1 + steps + 1 + steps + 1);
    EXPECT_EQ(c.Points.front(), (PlotPoint{0, 0}));
    EXPECT_EQ(c.Points[steps], (PlotPoint{800, 0}));
    EXPECT_EQ(c.Points[steps + 1], (PlotPoint{800, 400}));
    EXPECT_EQ(c.Points.back(), (PlotPoint{0, 0}));
    const PlotPoint lowFirst = c.Points[steps / 2];
    EXPECT_NEAR(lowFirst.y, -400, 1);
    const PlotPoint lowSecond = c.Points[steps + 1 + steps / 2];
    EXPECT_NEAR(lowSecond.y, 0, 1);
    EXPECT_NEAR(lowSecond.x, 400, 40);

    // An old-style POLYLINE: a quarter circle of radius 10 mm around 30,10 mm.
    const Imported p = ImportFixture("dxf/polyline_vertices.dxf");
    ASSERT_EQ(p.status, 0) << p.failure;
    const CCurve& q = p.Curve(0);
    EXPECT_EQ(q.Points[0], (PlotPoint{0, 0}));
    EXPECT_EQ(q.Points[1], (PlotPoint{1200, 0}));
    EXPECT_EQ(q.Points.back(), (PlotPoint{1600, 400}));
    CCurve arc;
    arc.Points.assign(q.Points.begin() + 1, q.Points.end());
    EXPECT_LE(OffCircle(arc, 1200, 400, 400), 1.0);
}

TEST_F(DxfImportTest, CirclesArcsEllipsesAndSplinesAreFlattened) {
    const Imported r = ImportFixture("dxf/circle_arc.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_EQ(r.CurveCount(), 3u);
    // A circle of 10 mm: 45 chords, each within half a plot unit of the circle.
    EXPECT_EQ(r.Curve(0).Points.size(), 46u);
    EXPECT_EQ(r.Curve(0).Points.front(), r.Curve(0).Points.back());
    EXPECT_LE(OffCircle(r.Curve(0), 2000, 2000, 200), 1.0);
    // Arc of radius 100 mm from 0 to 90 degrees.
    EXPECT_EQ(r.Curve(1).Points.front(), (PlotPoint{4000, 0}));
    EXPECT_EQ(r.Curve(1).Points.back(), (PlotPoint{0, 4000}));
    EXPECT_LE(OffCircle(r.Curve(1), 0, 0, 4000), 1.0);
    // From 270 to 90 degrees runs counter-clockwise through 0 degrees (positive X).
    const CCurve& right = r.Curve(2);
    EXPECT_EQ(right.Points.front(), (PlotPoint{0, -400}));
    EXPECT_EQ(right.Points.back(), (PlotPoint{0, 400}));
    EXPECT_EQ(right.Points[right.Points.size() / 2], (PlotPoint{400, 0}));

    const Imported e = ImportFixture("dxf/ellipse_spline.dxf");
    ASSERT_EQ(e.status, 0) << e.failure;
    ASSERT_EQ(e.CurveCount(), 2u);
    const CCurve& ellipse = e.Curve(0);
    EXPECT_EQ(ellipse.Points.front(), (PlotPoint{800, 0}));
    EXPECT_EQ(ellipse.Points.back(), (PlotPoint{800, 0}));
    int32_t top = 0;
    for (const PlotPoint& p : ellipse.Points) {
        top = std::max(top, p.y);
    }
    EXPECT_EQ(top, 400);
    // A quadratic B-spline over 0,0 10,20 20,0: its middle at 10,10 mm.
    const CCurve& spline = e.Curve(1);
    EXPECT_EQ(spline.Points.front(), (PlotPoint{0, 0}));
    EXPECT_EQ(spline.Points.back(), (PlotPoint{800, 0}));
    EXPECT_EQ(spline.Points[spline.Points.size() / 2], (PlotPoint{400, 400}));
}

// Text needs the stroke fonts: a font file that cannot be opened is told once and the drawing
// cannot be read now, the file named in the reason.
TEST_F(DxfImportTest, TextWithoutItsFontFileCannotBeReadNow) {
    TempDir dir;
    Settings().EnFontPath = dir.File("nowhere/fon_en.bin");
    MessageRecorder messages;
    const Imported r = ImportFixture("dxf/text.dxf");
    EXPECT_EQ(r.status, ReadOpenFailed);
    EXPECT_EQ(r.failure, "Cannot open the font file " + dir.File("nowhere/fon_en.bin"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], r.failure);
    EXPECT_TRUE(r.records.empty());
}

TEST_F(DxfImportTest, TextWithAHeightIsDrawnWithTheStrokeFonts) {
    const Imported r = ImportFixture("dxf/text.dxf");
    ASSERT_EQ(r.status, 0) << r.failure;
    ASSERT_FALSE(r.pages.empty());
    int32_t maxY = 0;
    for (const auto& c : r.pages[0]->Curves) {
        for (const PlotPoint& p : c->Points) {
            maxY = std::max(maxY, p.y);
        }
    }
    // Letters of 5 mm (200 plot units) on the baseline at Y 0; the text without a height is
    // left out and said so.
    EXPECT_GT(r.CurveCount(), 2u);
    EXPECT_GT(maxY, 100);
    EXPECT_LE(maxY, 220);
    EXPECT_NE(r.notice.find("1 text"), std::string::npos) << r.notice;
}

TEST_F(DxfImportTest, BrokenDrawingsAreRefusedWithTheirLine) {
    struct Case {
        const char* fixture;
        int status;
        const char* reason;
    } cases[] = {
        {"dxf/block_cycle.dxf", -3, "a block inserts itself: A"},
        {"dxf/truncated.dxf", -3, "(truncated)"},
        {"dxf/bad_number.dxf", -3, "line 22: number expected"},
        {"dxf/huge_count.dxf", -3, "line 10: a count larger than the rest of the file can hold"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, c.status) << c.fixture;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, "") << c.fixture;
    }
}

// Drawings made in the test: groups, entities and blocks.
std::string G(int code, const std::string& value) {
    return std::to_string(code) + "\n" + value + "\n";
}

std::string Dxf(const std::string& entities, const std::string& blocks = "",
                const std::string& header = "") {
    std::string out;
    if (!header.empty()) {
        out += G(0, "SECTION") + G(2, "HEADER") + header + G(0, "ENDSEC");
    }
    if (!blocks.empty()) {
        out += G(0, "SECTION") + G(2, "BLOCKS") + blocks + G(0, "ENDSEC");
    }
    return out + G(0, "SECTION") + G(2, "ENTITIES") + entities + G(0, "ENDSEC") + G(0, "EOF");
}

std::string Line(int x1, int y1, int x2, int y2, const std::string& colour = "1") {
    return G(0, "LINE") + G(8, "0") + G(62, colour) + G(10, std::to_string(x1)) +
           G(20, std::to_string(y1)) + G(11, std::to_string(x2)) + G(21, std::to_string(y2));
}

std::string Block(const std::string& name, const std::string& body) {
    return G(0, "BLOCK") + G(2, name) + G(10, "0") + G(20, "0") + body + G(0, "ENDBLK");
}

std::string Insert(const std::string& name, long long cols = 1, long long rows = 1) {
    std::string out = G(0, "INSERT") + G(2, name) + G(10, "0") + G(20, "0");
    if (cols > 1 || rows > 1) {
        out +=
            G(70, std::to_string(cols)) + G(71, std::to_string(rows)) + G(44, "10") + G(45, "20");
    }
    return out;
}

std::string Vertex(int x, int y) {
    return G(0, "VERTEX") + G(8, "0") + G(10, std::to_string(x)) + G(20, std::to_string(y));
}

// Blocks B0..B(depth-1), each inserting the next, the last holding a line.
std::string Chain(const std::string& prefix, int depth, const std::string& last) {
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        blocks += Block(prefix + std::to_string(i),
                        i + 1 < depth ? Insert(prefix + std::to_string(i + 1)) : last);
    }
    return blocks;
}

// A clamped B-spline of the given degree over n control points along a gentle arc.
std::string Spline(int degree, int n) {
    std::string out = G(0, "SPLINE") + G(8, "0") + G(62, "1") + G(70, "8") +
                      G(71, std::to_string(degree)) + G(72, std::to_string(n + degree + 1)) +
                      G(73, std::to_string(n)) + G(74, "0");
    for (int i = 0; i < n + degree + 1; ++i) {
        out += G(40, std::to_string(std::clamp(i - degree, 0, n - degree)));
    }
    for (int i = 0; i < n; ++i) {
        out += G(10, std::to_string(i)) +
               G(20, std::to_string(static_cast<long long>(i) * (n - i) / 50));
    }
    return out;
}

// Text converted by iconv, for drawings in other encodings than UTF-8.
std::string Convert(const std::string& in, const char* to) {
    iconv_t cd = ::iconv_open(to, "UTF-8");
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    ::iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

// Reads bytes as the add-file sequence reads a file.
Imported ReadBytes(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir.File("drawing.dxf"), bytes);
    Imported r;
    const DrawingFileRead read = ReadDrawing(dir.File("drawing.dxf"));
    r.status = read.outcome.status;
    r.failure = read.outcome.failure;
    r.notice = read.outcome.notice;
    r.records = RecordsOf(read);
    return r;
}

// A drawing made to be hostile and how it must be answered: read with these records (any when
// none are given), or refused with this status and a reason holding result.
struct Hostile {
    const char* what;
    std::string drawing;
    int status;
    const char* result;
};

// Each is answered at once, also under the sanitizers.
void ExpectAnswered(const std::vector<Hostile>& cases) {
    for (const Hostile& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Imported r = ReadBytes(c.drawing);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 10.0) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.failure;
        if (c.status != 0) {
            EXPECT_NE(r.failure.find(c.result), std::string::npos) << c.what << ": " << r.failure;
            EXPECT_EQ(r.records, "") << c.what;
        } else if (c.result != nullptr) {
            EXPECT_EQ(r.records, c.result) << c.what;
        }
    }
}

TEST_F(DxfImportTest, BlocksNestedTooDeepAreRefusedHoweverLongTheChain) {
    ExpectAnswered({
        {"32 deep", Dxf(Insert("B0"), Chain("B", kMaxNesting, Line(0, 0, 1, 0))), 0,
         "P 1 M 0,0 D 40,0"},
        {"33 deep", Dxf(Insert("B0"), Chain("B", kMaxNesting + 1, Line(0, 0, 1, 0))), -3,
         "blocks nested too deep"},
        {"100,000 deep", Dxf(Insert("B0"), Chain("B", 100000, Line(0, 0, 1, 0))), -3,
         "blocks nested too deep"},
        // C0 is counted first, 20 deep; B19 inserts it again under 20 more blocks.
        {"counted before",
         Dxf(Insert("C0") + Insert("B0"),
             Chain("C", 20, Line(0, 0, 1, 0)) + Chain("B", 20, Insert("C0"))),
         -3, "blocks nested too deep"},
    });
}

TEST_F(DxfImportTest, InsertArraysAreBoundedByWhatTheyDraw) {
    const std::string point = G(0, "POINT") + G(8, "0") + G(10, "1") + G(20, "1");
    ExpectAnswered({
        // The largest arrays of blocks that draw nothing draw nothing, at once.
        {"empty block", Dxf(Insert("E", INT_MAX, INT_MAX), Block("E", "")), 0, ""},
        {"block of points", Dxf(Insert("P", INT_MAX, INT_MAX), Block("P", point + point)), 0, ""},
        {"empty block within a block",
         Dxf(Insert("O", 1000, 1000), Block("E", "") + Block("O", Insert("E", INT_MAX, INT_MAX))),
         0, ""},
        {"3 by 2", Dxf(Insert("L", 3, 2), Block("L", Line(0, 0, 1, 0))), 0,
         "P 1 M 0,0 D 40,0 M 400,0 D 440,0 M 800,0 D 840,0 M 0,800 D 40,800 M 400,800 D 440,800 "
         "M 800,800 D 840,800"},
        {"too many lines", Dxf(Insert("L", 2000, 1001), Block("L", Line(0, 0, 1, 0))), -2,
         "more than"},
    });
}

TEST_F(DxfImportTest, SplinesAreBoundedInDegreeAndWork) {
    ExpectAnswered({
        {"degree 25", Dxf(Spline(25, 200)), 0, nullptr},
        {"degree 26", Dxf(Spline(26, 200)), -2, "line 5: spline degree above 25"},
        {"degree 20,000", Dxf(Spline(20000, 20001)), -2, "spline degree above 25"},
        {"degree 1,000, many spans", Dxf(Spline(1000, 100000)), -2, "spline degree above 25"},
        // Each insert draws the spline again: a thousand of them take too much.
        {"inserted 1000 times", Dxf(Insert("S", 40, 25), Block("S", Spline(25, 200))), -2,
         "the splines take too much work"},
    });
}

TEST_F(DxfImportTest, PolylineVerticesBelongOnlyToTheRunAfterTheirPolyline) {
    const std::string polyline =
        G(0, "POLYLINE") + G(8, "0") + G(62, "2") + G(66, "1") + G(70, "0");
    const std::string seqend = G(0, "SEQEND") + G(8, "0");
    // Another entity ends a polyline's vertices: those after it belong to none.
    const std::string interleaved = polyline + Line(0, 0, 1, 0) + Vertex(5, 5) + Vertex(6, 6) +
                                    Line(0, 1, 1, 1) + Vertex(7, 7) + seqend + Line(0, 2, 1, 2);
    // The polyline left without vertices draws nothing (its pen is selected all the same).
    const char* lines = "P 2 P 1 M 0,0 D 40,0 M 0,40 D 40,40 M 0,80 D 40,80";
    for (const std::string& drawing :
         {Dxf(interleaved), Dxf(Insert("P"), Block("P", interleaved))}) {
        const Imported r = ReadBytes(drawing);
        ASSERT_EQ(r.status, 0) << r.failure;
        EXPECT_EQ(r.records, lines);
        EXPECT_EQ(r.notice, "3 vertices outside a polyline not drawn");
    }
    // An unbroken run is the polyline.
    const Imported r =
        ReadBytes(Dxf(polyline + Vertex(0, 0) + Vertex(1, 0) + seqend + Line(0, 1, 1, 1)));
    EXPECT_EQ(r.records, "P 2 M 0,0 D 40,0 P 1 M 0,40 D 40,40");
    EXPECT_EQ(r.notice, "");
}

TEST_F(DxfImportTest, WhatIsLeftOutIsSaid) {
    const std::string line = Line(0, 0, 1, 0);
    const std::string centre = G(8, "0") + G(10, "0") + G(20, "0");
    struct Case {
        const char* what;
        std::string drawing;
        const char* notice;
    } cases[] = {
        // Angles so far apart that their difference overflows.
        {"arc", Dxf(line + G(0, "ARC") + centre + G(40, "5") + G(50, "-1e308") + G(51, "1e308")),
         "1 arcs or ellipses with angles out of range not drawn"},
        {"ellipse",
         Dxf(line + G(0, "ELLIPSE") + centre + G(11, "5") + G(21, "0") + G(40, "0.5") +
             G(41, "-1.7e308") + G(42, "1.7e308")),
         "1 arcs or ellipses with angles out of range not drawn"},
        {"vertices beyond the count",
         Dxf(line + G(0, "LWPOLYLINE") + G(8, "0") + G(90, "2") + G(70, "0") + G(10, "0") +
             G(20, "1") + G(10, "1") + G(20, "1") + G(10, "2") + G(20, "1") + G(10, "3") +
             G(20, "1")),
         "2 polyline vertices beyond their declared count not drawn"},
        {"vertices before the count",
         Dxf(line + G(0, "LWPOLYLINE") + G(8, "0") + G(10, "0") + G(20, "1") + G(90, "1") +
             G(10, "1") + G(20, "1")),
         "1 polyline vertices beyond their declared count not drawn"},
        {"a text and an arc",
         Dxf(line + G(0, "TEXT") + centre + G(40, "0") + G(1, "A") + G(0, "ARC") + centre +
             G(40, "5") + G(50, "-1e308") + G(51, "1e308")),
         "1 text entities without a height not drawn; 1 arcs or ellipses with angles out of range "
         "not drawn"},
    };
    for (const Case& c : cases) {
        const Imported r = ReadBytes(c.drawing);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.failure;
        EXPECT_EQ(r.notice, c.notice) << c.what;
        EXPECT_EQ(r.records.rfind("P 1 M 0,0 D 40,0", 0), 0u) << c.what << ": " << r.records;
    }
}

TEST_F(DxfImportTest, TheSmallestColourNumberDrawsWithTheDefaultPen) {
    const std::string layers = G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER") +
                               G(0, "LAYER") + G(2, "L") + G(70, "0") + G(62, "-2147483648") +
                               G(0, "ENDTAB") + G(0, "ENDSEC");
    std::string onLayer = Line(0, 1, 1, 1, "256");
    onLayer.replace(onLayer.find("8\n0\n"), 4, "8\nL\n");
    const Imported r =
        ReadBytes(layers + Dxf(Line(0, 0, 1, 0, "-2147483648") + onLayer + Line(0, 2, 1, 2, "-3")));
    ASSERT_EQ(r.status, 0) << r.failure;
    // The layer of a negative colour is off.
    EXPECT_EQ(r.records, "P 7 M 0,0 D 40,0 P 3 M 0,80 D 40,80");
}

// A line on the layer, in the colour number, with the true colour (group 420) when given.
std::string LayerLine(const std::string& layer, int y, const std::string& colour,
                      const std::string& trueColour = "") {
    std::string out = Line(0, y, 1, y, colour);
    out.replace(out.find("8\n0\n"), 4, "8\n" + layer + "\n");
    return trueColour.empty() ? out : out + G(420, trueColour);
}

TEST_F(DxfImportTest, CuttingLayersAndTrueColoursGiveTheirCuts) {
    Settings().FCPenNumber = 2;
    Settings().HCPenNumber = 3;
    std::string layers = G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER");
    for (const auto& [name, colour, rgb] : {std::tuple{"CUT", "7", ""},
                                            {"crease-1", "1", ""},
                                            {"Artwork", "4", ""},
                                            {"Green", "1", "65280"}}) {
        layers += G(0, "LAYER") + G(2, name) + G(70, "0") + G(62, colour);
        if (*rgb != 0) {
            layers += G(420, rgb);
        }
    }
    layers += G(0, "ENDTAB") + G(0, "ENDSEC");
    const std::string block = Block("DIE", LayerLine("0", 10, "0") + LayerLine("Artwork", 11, "0"));
    std::string insert = Insert("DIE");
    insert.replace(insert.find("0\nINSERT\n"), 9, "0\nINSERT\n8\nCUT\n62\n5\n");
    const Imported r = ReadBytes(
        layers + Dxf(LayerLine("CUT", 0, "256") + LayerLine("crease-1", 1, "1", "16711680") +
                         LayerLine("THRU_CUT", 2, "9") + LayerLine("Score", 3, "256") +
                         LayerLine("Artwork", 4, "256") + LayerLine("0", 5, "6", "16711680") +
                         LayerLine("0", 6, "2", "255") + LayerLine("Green", 7, "256") +
                         LayerLine("Artwork", 8, "256", "12345") + insert,
                     block));
    ASSERT_EQ(r.status, 0) << r.failure;
    // CUT and THRU the full-cut pen, crease and score the half-cut pen whatever the colour;
    // elsewhere the colour number (Artwork 4), else the true colour through the colour table
    // (red full cut, blue half cut, any other the pen 1), a layer's true colour for BYLAYER.
    // The block's layer-0 line belongs to the insert's layer CUT; its Artwork line keeps
    // Artwork's colour number, BYBLOCK taking the insert's 5.
    EXPECT_EQ(r.records,
              "P 2 M 0,0 D 40,0 P 3 M 0,40 D 40,40 P 2 M 0,80 D 40,80 P 3 M 0,120 D 40,120 "
              "P 4 M 0,160 D 40,160 P 2 M 0,200 D 40,200 P 3 M 0,240 D 40,240 "
              "P 1 M 0,280 D 40,280 M 0,320 D 40,320 P 2 M 0,400 D 40,400 P 5 M 0,440 D 40,440");
}

TEST_F(DxfImportTest, UnicodeFilesAndOldLineEndsAreRead) {
    const std::string line = ReadFile(DataPath("dxf/line.dxf"));
    std::string crlf;
    for (char ch : line) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    std::string cr = line;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + line},
        {"CR line ends", cr},
        {"UTF-16LE", "\xFF\xFE" + Convert(line, "UTF-16LE")},
        {"UTF-16BE", "\xFE\xFF" + Convert(line, "UTF-16BE")},
        {"UTF-16LE, CR LF", "\xFF\xFE" + Convert(crlf, "UTF-16LE")},
        {"UTF-16BE, CR", "\xFE\xFF" + Convert(cr, "UTF-16BE")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectDrawingFormat(c.bytes), DrawingFormat::Dxf) << c.what;
        const Imported r = ReadBytes(c.bytes);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.failure;
        EXPECT_EQ(r.records, "P 1 M 400,800 D 2400,800") << c.what;
    }

    // UTF-16 text is Unicode whatever the header says: as a UTF-8 drawing's.
    const std::string text =
        G(0, "TEXT") + G(8, "0") + G(10, "0") + G(20, "0") + G(40, "5") + G(1, "\u4E2D\u6587");
    const Imported utf8 = ReadBytes(Dxf(text, "", G(9, "$ACADVER") + G(1, "AC1021")));
    const Imported utf16 = ReadBytes(
        "\xFF\xFE" + Convert(Dxf(text, "", G(9, "$ACADVER") + G(1, "AC1015")), "UTF-16LE"));
    const Imported unknown = ReadBytes(
        Dxf(G(0, "TEXT") + G(8, "0") + G(10, "0") + G(20, "0") + G(40, "5") + G(1, "??")));
    ASSERT_EQ(utf16.status, 0) << utf16.failure;
    EXPECT_EQ(utf16.records, utf8.records);
    EXPECT_NE(utf16.records, unknown.records);

    // A lone surrogate on the third line.
    const std::string broken = "\xFF\xFE" + Convert("0\nSECTION\n", "UTF-16LE") +
                               std::string("\x00\xD8\x0A\x00", 4) + Convert(line, "UTF-16LE");
    const Imported r = ReadBytes(broken);
    EXPECT_EQ(r.status, -3);
    EXPECT_EQ(r.failure, "line 3: the UTF-16 text cannot be converted");
}

TEST_F(DxfImportTest, ReasonsShowControlBytesEscaped) {
    const std::string name = "A\x1B[2J\x07";
    const Imported r = ReadBytes(Dxf(Insert(name), Block(name, Insert(name))));
    EXPECT_EQ(r.status, -3);
    EXPECT_NE(r.failure.find("a block inserts itself: A\\x1B[2J\\x07"), std::string::npos)
        << r.failure;
}

}  // namespace
}  // namespace quorlax::test
