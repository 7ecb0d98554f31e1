#include <gtest/gtest.h>
#include <zlib.h>

#include "core/document/quorlax_doc.h"
#include "core/import/drawing_file.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class DrawingFileTest : public ImportTest {};

// The bytes as one gzip member, as gzip and editors write .svgz.
std::string Gzip(const std::string& bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST_F(DrawingFileTest, FormatIsToldByContentNotByName) {
    struct Case {
        const char* bytes;
        DrawingFormat format;
    } cases[] = {
        {"0\nSECTION\n2\nENTITIES\n", DrawingFormat::Dxf},
        {"  0\r\nSECTION\r\n", DrawingFormat::Dxf},
        {"999\ncomment\n0\nSECTION\n", DrawingFormat::Dxf},
        {"AutoCAD Binary DXF\r\n\x1a", DrawingFormat::BinaryDxf},
        {"<?xml version=\"1.0\"?>\n<!-- x -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
         DrawingFormat::Svg},
        {"\xEF\xBB\xBF<svg>", DrawingFormat::Svg},
        {"<html><svg/></html>", DrawingFormat::Hpgl},
        {"IN;SP1;PU0,0;PD100,100;", DrawingFormat::Hpgl},
        {"0\nLINE\n", DrawingFormat::Hpgl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectDrawingFormat(c.bytes), c.format) << c.bytes;
    }
    // A prolog longer than any head, and an SVG compressed by gzip.
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    const std::string prolog = "<?xml version='1.0'?><!--" + std::string(70000, '-') + "->";
    EXPECT_EQ(DetectDrawingFormat(prolog + svg), DrawingFormat::Svg);
    EXPECT_EQ(DetectDrawingFormat(prolog + "<html/>"), DrawingFormat::Hpgl);
    EXPECT_EQ(DetectDrawingFormat(Gzip(svg)), DrawingFormat::Svg);
    EXPECT_EQ(DetectDrawingFormat(Gzip("IN;SP1;PU0,0;PD100,100;")), DrawingFormat::Hpgl);

    // A DXF named .plt is read as DXF, an HP-GL file named .svg as HP-GL.
    TempDir dir;
    WriteFile(dir.File("drawing.plt"), ReadFile(DataPath("dxf/line.dxf")));
    WriteFile(dir.File("plot.svg"), "IN;SP1;PU0,0;PD400,0;");
    CQuorlaxDoc doc;
    ASSERT_EQ(doc.AddPlotFile(dir.File("drawing.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.AddPlotFile(dir.File("plot.svg"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0]->Name, "drawing.plt");
    EXPECT_EQ(doc.pages[0]->Curves.at(0)->Points.back(), (PlotPoint{2000, 0}));
    EXPECT_EQ(doc.pages[1]->Curves.at(0)->Points.back(), (PlotPoint{400, 0}));
}

TEST_F(DrawingFileTest, ARefusedDrawingAddsNothingAndSaysWhy) {
    CQuorlaxDoc doc;
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    const size_t before = doc.pages.size();
    struct Case {
        const char* fixture;
        const char* reason;
    } cases[] = {
        {"dxf/truncated.dxf", "truncated"},
        {"svg/use_cycle.svg", "use refers back to itself"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(doc.AddPlotFile(DataPath(c.fixture), AfterRead::Keep, &why), -3) << c.fixture;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(doc.pages.size(), before);
    }
    TempDir dir;
    WriteFile(dir.File("binary.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xxxxxx");
    std::string why;
    EXPECT_EQ(doc.AddPlotFile(dir.File("binary.dxf"), AfterRead::Keep, &why), -3);
    EXPECT_NE(why.find("ASCII DXF"), std::string::npos) << why;
}

TEST_F(DrawingFileTest, DrawingsKeepThePlotFileLimits) {
    TempDir dir;
    // Over the byte limit: refused by size before anything is parsed.
    std::string big = ReadFile(DataPath("dxf/line.dxf"));
    big.insert(0, std::string(8000001, ' ').replace(0, 2, "0\n"));
    WriteFile(dir.File("big.dxf"), big);
    const DrawingFileRead bigRead = ReadDrawing(dir.File("big.dxf"));
    EXPECT_EQ(bigRead.outcome.status, -2);
    EXPECT_NE(bigRead.outcome.failure.find("8000000"), std::string::npos)
        << bigRead.outcome.failure;

    // Block inserts that would repeat a line a billion times.
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n";
    dxf += "0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    for (int i = 1; i < 10; ++i) {
        dxf += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n10\n0\n20\n0\n";
        for (int k = 0; k < 10; ++k) {
            dxf += "0\nINSERT\n2\nB" + std::to_string(i - 1) + "\n10\n0\n20\n0\n";
        }
        dxf += "0\nENDBLK\n";
    }
    dxf +=
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB9\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    WriteFile(dir.File("bomb.dxf"), dxf);
    const DrawingFileRead bomb = ReadDrawing(dir.File("bomb.dxf"));
    EXPECT_EQ(bomb.outcome.status, -2);
    EXPECT_TRUE(bomb.drawing.records.empty());

    // The same with use in SVG.
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' "
        "xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"
        "<path id='u0' d='M0,0 L1,0' stroke='#000'/>";
    for (int i = 1; i < 10; ++i) {
        svg += "<g id='u" + std::to_string(i) + "'>";
        for (int k = 0; k < 10; ++k) {
            svg += "<use xlink:href='#u" + std::to_string(i - 1) + "'/>";
        }
        svg += "</g>";
    }
    svg += "</defs><use xlink:href='#u9'/></svg>";
    WriteFile(dir.File("bomb.svg"), svg);
    const DrawingFileRead svgBomb = ReadDrawing(dir.File("bomb.svg"));
    EXPECT_EQ(svgBomb.outcome.status, -2);
    EXPECT_TRUE(svgBomb.drawing.records.empty());

    // Entities that expand a billion-fold are the parser's to refuse.
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'xxxxxxxxxx'>";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) {
            laughs += "&a" + std::to_string(i - 1) + ";";
        }
        laughs += "'>";
    }
    laughs += "]><svg xmlns='http://www.w3.org/2000/svg'><path d='&a9;'/></svg>";
    WriteFile(dir.File("laughs.svg"), laughs);
    EXPECT_EQ(ReadDrawing(dir.File("laughs.svg")).outcome.status, -3);
}

// A compressed SVG is read as the SVG it inflates to, whatever its name; what it inflates to
// keeps the byte limit of a plot file, so that a small file cannot fill the memory.
TEST_F(DrawingFileTest, CompressedSvgIsReadWithinTheByteLimit) {
    const std::string svg = ReadFile(DataPath("svg/px_units.svg"));
    TempDir dir;
    WriteFile(dir.File("plain.svg"), svg);
    WriteFile(dir.File("drawing.svgz"), Gzip(svg));
    WriteFile(dir.File("drawing.plt"), Gzip(svg));
    // Two members, as concatenated gzip files are, and padding after them.
    WriteFile(dir.File("padded.svgz"),
              Gzip(svg.substr(0, 50)) + Gzip(svg.substr(50)) + std::string(512, '\0'));
    const DrawingFileRead plain = ReadDrawing(dir.File("plain.svg"));
    const DrawingFileRead packed = ReadDrawing(dir.File("drawing.svgz"));
    const DrawingFileRead named = ReadDrawing(dir.File("drawing.plt"));
    const DrawingFileRead padded = ReadDrawing(dir.File("padded.svgz"));
    ASSERT_EQ(plain.outcome.status, 0) << plain.outcome.failure;
    ASSERT_EQ(packed.outcome.status, 0) << packed.outcome.failure;
    ASSERT_EQ(named.outcome.status, 0) << named.outcome.failure;
    ASSERT_EQ(padded.outcome.status, 0) << padded.outcome.failure;
    EXPECT_EQ(RecordsOf(packed), RecordsOf(plain));
    EXPECT_EQ(RecordsOf(named), RecordsOf(plain));
    EXPECT_EQ(RecordsOf(padded), RecordsOf(plain));
    EXPECT_FALSE(packed.drawing.records.empty());

    const BytesCase cases[] = {
        {"truncated", Gzip(svg).substr(0, Gzip(svg).size() / 2), -3,
         "the compressed SVG is broken or truncated"},
        {"inflating past the limit",
         Gzip("<svg xmlns='http://www.w3.org/2000/svg'><!--" + std::string(9000000, ' ') +
              "--></svg>"),
         -2, "the SVG inflates to more than 8000000 bytes"},
    };
    for (const BytesCase& c : cases) {
        WriteFile(dir.File("broken.svgz"), c.bytes);
        const DrawingFileRead read = ReadDrawing(dir.File("broken.svgz"));
        EXPECT_EQ(read.outcome.status, c.status) << c.what;
        EXPECT_NE(read.outcome.failure.find(c.reason), std::string::npos)
            << c.what << ": " << read.outcome.failure;
        EXPECT_TRUE(read.drawing.records.empty()) << c.what;
    }
}

}  // namespace
}  // namespace quorlax::test
