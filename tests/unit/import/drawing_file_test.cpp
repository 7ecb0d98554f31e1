#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/document/quorlax_doc.h"
#include "core/import/drawing_file.h"
#include "core/platform/file_identity.h"
#include "core/plotfile/hpgl_file.h"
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
    // A page is loaded first, so that a refusal is tested on a document that already holds
    // something.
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
    // The length of 22 is 18 letters and spaces, CR, LF, 0x1A and the closing zero byte. Without
    // it the string would stop before that zero.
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

// How often the file at path is opened while read runs, or -1 where the system lets no test
// watch opens. Each open waits for the watcher's leave (a permission event), so that no two
// opens are ever told as one, as the kernel's plain notices may merge them.
int OpensDuring(const std::string& path, const std::function<void()>& read) {
    const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    if (watch < 0) {
        return -1;
    }
    if (::fanotify_mark(watch, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.c_str()) != 0) {
        ::close(watch);
        return -1;
    }
    std::atomic<bool> done{false};
    std::atomic<int> opens{0};
    std::thread watcher([&] {
        alignas(fanotify_event_metadata) char buffer[4096];
        pollfd ready{watch, POLLIN, 0};
        while (!done) {
            if (::poll(&ready, 1, 10) <= 0) {
                continue;
            }
            ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(e, n);
                 e = FAN_EVENT_NEXT(e, n)) {
                if (e->fd >= 0) {
                    ++opens;
                    const fanotify_response allow{e->fd, FAN_ALLOW};
                    EXPECT_EQ(::write(watch, &allow, sizeof allow),
                              static_cast<ssize_t>(sizeof allow));
                    ::close(e->fd);
                }
            }
        }
    });
    read();
    done = true;
    watcher.join();
    ::close(watch);
    return opens;
}

// Whatever its format or fate, a file is opened once: the bytes read to tell the format, or the
// open file, go to the format's reader. The identity it gives is the file's as it was read, and
// its pages take its name.
TEST_F(DrawingFileTest, EachFileIsOpenedOnceAndKnownByWhatWasRead) {
    const std::string svg = ReadFile(DataPath("svg/px_units.svg"));
    // HP-GL longer than the head the format is told by, and HP-GL that opens like XML.
    std::string longPlot;
    for (int i = 0; longPlot.size() < 200000; ++i) {
        longPlot += "PD" + std::to_string(i) + "," + std::to_string(i % 977) + ";";
    }
    const std::string markupPlot = "<" + std::string(70000, ' ') + "PU1,1;PD5,5;";
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"square.plt", ReadFile(DataPath("plt/square.plt")), ReadOk},
        {"long.plt", longPlot, ReadOk},
        {"markup.plt", markupPlot, ReadOk},
        {"tiny.plt", "PD1,1;", ReadBadSize},
        {"broken.plt", "PD1,1;DF1;PD2,2;", ReadBadFormat},
        {"line.dxf", ReadFile(DataPath("dxf/line.dxf")), ReadOk},
        {"drawing.svg", svg, ReadOk},
        {"drawing.svgz", Gzip(svg), ReadOk},
        {"broken.svgz", Gzip(svg).substr(0, Gzip(svg).size() / 2), ReadBadFormat},
        {"die_line.pdf", ReadFile(DataPath("pdf/die_line.pdf")), ReadOk},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = dir.File(c.name);
        WriteFile(path, c.bytes);
        DrawingFileRead read;
        const int opens = OpensDuring(path, [&] { read = ReadDrawing(path); });
        if (opens < 0) {
            GTEST_SKIP() << "opens cannot be watched here (fanotify needs CAP_SYS_ADMIN)";
        }
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(read.outcome.status, c.status) << read.outcome.failure;
        EXPECT_TRUE(read.outcome.identity == IdentityOf(path));
        EXPECT_FALSE(read.outcome.unreadable);
        EXPECT_EQ(read.drawing.name, c.name);
        EXPECT_EQ(read.drawing.records.empty(), c.status != ReadOk);
    }
    // A path that cannot be opened is known by nothing.
    const DrawingFileRead missing = ReadDrawing(dir.File("missing.plt"));
    EXPECT_EQ(missing.outcome.status, ReadOpenFailed);
    EXPECT_FALSE(missing.outcome.identity.Known());
    EXPECT_EQ(ReadDrawing(dir.Path()).outcome.failure, "This is a folder, not a plot file");
}

// HP-GL handed over with the bytes read to tell its format is read on from the open file as if
// it were read from its start, by either reading, wherever the head ends in a command.
TEST_F(DrawingFileTest, HpglReadOnFromTheHeadIsReadWhole) {
    TempDir dir;
    for (const size_t offset : {size_t{0}, size_t{3}, size_t{536}}) {
        std::string plot = "SP1;" + std::string(offset, ' ');
        for (int i = 0; plot.size() < 150000; ++i) {
            plot += "PD" + std::to_string(100000 + i) + "," + std::to_string(i % 977) +
                    (i % 50 == 0 ? ";SP2;LBAB\x03" : ";");
        }
        const std::string path = dir.File("plot" + std::to_string(offset) + ".plt");
        WriteFile(path, plot);
        for (const bool full : {false, true}) {
            SCOPED_TRACE(std::to_string(offset) + (full ? " full" : " own"));
            PlotReadOptions options;
            options.fonts = LabelFontPathsOf(Settings());
            options.fullReading = full;
            CHpglFile whole(options);
            const ReadOutcome alone = whole.Read(path);
            const DrawingFileRead read = ReadDrawingFile(path, options);
            ASSERT_EQ(alone.status, ReadOk) << alone.failure;
            ASSERT_EQ(read.outcome.status, ReadOk) << read.outcome.failure;
            EXPECT_EQ(read.outcome.ignoredNotice, alone.ignoredNotice);
            EXPECT_EQ(RecordsOf(read), RecordsOf(whole.Records()));
        }
    }
}

}  // namespace
}  // namespace quorlax::test
