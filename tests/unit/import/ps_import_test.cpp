/*
 * Checks that PostScript is recognised by its first bytes, converted through Ghostscript and read
 * like other drawings, or refused with a reason. Read writes the bytes into one folder and imports
 * them from there, while TMPDIR names a second folder that shows what a conversion leaves behind.
 * PATH and TMPDIR belong to the whole process, so the fixture saves them before a test and puts
 * them back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/import/drawing_file.h"
#include "core/import/ps_convert.h"
#include "core/model/curve.h"
#include "core/plotfile/read_status.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

// A red rectangle of 100 x 50 pt at 10, 10 pt.
const std::string kRectangle =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n"
    "1 0 0 setrgbcolor 10 10 moveto 110 10 lineto 110 60 lineto 10 60 lineto closepath stroke\n"
    "showpage\n%%EOF\n";

// The PostScript behind an EPS binary header (no preview).
std::string WithBinaryHeader(const std::string& ps, uint32_t at, uint32_t length) {
    // The signature and the two numbers take 12 bytes. Neither number is checked against ps, so a
    // caller can describe a place or length that does not exist.
    std::string out = "\xC5\xD0\xD3\xC6";
    for (const uint32_t v : {at, length}) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, whatever the machine's own order: 100000 (0x186A0) becomes A0 86
            // 01 00.
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    }
    // 18 zero bytes fill the header up to 30, so ps starts at offset 30, and a header that is to
    // be true must give 30 as at.
    out += std::string(30 - out.size(), '\0');
    return out + ps;
}

// PATH, TMPDIR and the language set for one test, and back afterwards.
class PostScriptImportTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        for (const char* name : {"PATH", "TMPDIR"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one that is set but empty, so that
            // TearDown can unset it again. The value is copied because the pointer from getenv may
            // not outlive a later setenv.
            saved_.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
        }
        ::setenv("TMPDIR", temp.Path().c_str(), 1);
        haveGs = std::system("command -v gs > /dev/null 2>&1") == 0;
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ImportTest::TearDown();
    }
    static bool HaveGhostscript() { return std::system("command -v gs > /dev/null 2>&1") == 0; }
    Imported Read(const std::string& bytes, const char* name = "drawing.eps") {
        // The input goes into dir and not temp, so a file found in temp after the import comes
        // from the conversion.
        WriteFile(dir.File(name), bytes);
        return ImportFile(dir.File(name));
    }

    TempDir dir;
    TempDir temp;
    bool haveGs = false;
    // In the order SetUp saves them: entry 0 is PATH, which a test reads by that index, and entry
    // 1 is TMPDIR.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PostScriptImportTest, EpsIsReadAsThePdfGhostscriptMakesOfIt) {
    if (!HaveGhostscript()) {
        GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
    }
    // 10 pt is 141 plot units and 110 pt is 1552. Only their difference of 1411, the rectangle's
    // width, is compared below, so the check does not depend on where the page's origin lies.
    const int32_t x0 = static_cast<int32_t>(std::lround(10 * 40.0 * 25.4 / 72.0));
    const int32_t x1 = static_cast<int32_t>(std::lround(110 * 40.0 * 25.4 / 72.0));
    // The three inputs hold the same rectangle and must give the same result: neither the binary
    // header nor the .plt name may change how it is read.
    for (const auto& [what, bytes, name] :
         {std::tuple{"EPS", kRectangle, "drawing.eps"},
          std::tuple{"EPS with a binary header",
                     WithBinaryHeader(kRectangle, 30, kRectangle.size()), "drawing.eps"},
          std::tuple{"PostScript named as a plot file", kRectangle, "drawing.plt"}}) {
        const Imported r = Read(bytes, name);
        ASSERT_EQ(r.status, ReadOk) << what << ": " << r.failure;
        ASSERT_EQ(r.pages.size(), 1u) << what;
        ASSERT_EQ(r.CurveCount(), 1u) << what << ": " << r.records;
        // Red is the full cut; -dEPSCrop puts the bounding box's corner at 0,0.
        EXPECT_EQ(r.Curve(0).ToolType, ToolFullCut) << what;
        int32_t minX = INT32_MAX, maxX = INT32_MIN;
        for (const PlotPoint& p : r.Curve(0).Points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_NEAR(maxX - minX, x1 - x0, 2) << what;
    }
    // Nothing is left in the temporary folder.
    EXPECT_TRUE(FilesIn(temp.Path()).empty());
    // rmdir succeeds only on an empty folder, so a subfolder left behind fails here as well. The
    // folder is made again afterwards because temp still names it.
    EXPECT_EQ(::rmdir(temp.Path().c_str()), 0) << "the private folder was not removed";
    ::mkdir(temp.Path().c_str(), 0700);
}

TEST_F(PostScriptImportTest, WhatCannotBeConvertedIsRefusedWithItsReason) {
    // This folder stays empty, so with PATH naming it alone no gs can be found.
    const std::string noGs = dir.File("no-gs");
    ::mkdir(noGs.c_str(), 0700);
    struct Case {
        const char* what;
        std::string bytes;
        bool withGs;
        int status;
        const char* reason;
    } cases[] = {
        {"no gs on PATH", kRectangle, false, ReadBadFormat,
         "needs Ghostscript (gs): install the Debian package ghostscript"},
        {"Illustrator PostScript",
         "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%AI5_FileFormat 4.0\n", false,
         ReadBadFormat, "save it with PDF compatibility"},
        {"binary header past the end", WithBinaryHeader(kRectangle, 30, 100000), true,
         ReadBadFormat, "the EPS header places its PostScript outside the file"},
        {"binary header cut short", std::string("\xC5\xD0\xD3\xC6\x1e\0\0\0", 8) + "xxxxxxxxx",
         true, ReadBadFormat, "the EPS header is cut short"},
        {"PostScript in error", "%!PS\n1 0 div\nshowpage\n", true, ReadBadFormat,
         "Ghostscript cannot convert the PostScript: Error: /undefinedresult in --div--"},
    };
    for (const Case& c : cases) {
        if (c.withGs && !HaveGhostscript()) {
            continue;
        }
        ::setenv("PATH",
                 c.withGs ? saved_[0].second.value_or("/usr/bin:/bin").c_str() : noGs.c_str(), 1);
        const Imported r = Read(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.what << ": " << r.failure;
        EXPECT_TRUE(r.records.empty()) << c.what;
    }
    // In Chinese too.
    SetDisp().Language = 0;
    ::setenv("PATH", noGs.c_str(), 1);
    EXPECT_NE(Read(kRectangle).failure.find("ghostscript"), std::string::npos);
    // PATH still leads to no gs, yet the reason is the one for Illustrator files: that check comes
    // before the need for Ghostscript is reported.
    EXPECT_NE(Read("%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n").failure.find("PDF 兼容"),
              std::string::npos);
}

TEST_F(PostScriptImportTest, PostScriptIsToldByItsContent) {
    EXPECT_EQ(DetectDrawingFormat("%!PS-Adobe-3.0 EPSF-3.0\n"), DrawingFormat::PostScript);
    EXPECT_EQ(DetectDrawingFormat("%!PS\n"), DrawingFormat::PostScript);
    // The header's signature is enough here, although the bytes do not begin with "%!".
    EXPECT_EQ(DetectDrawingFormat(WithBinaryHeader("%!PS", 30, 4)), DrawingFormat::PostScript);
    // A single space before the signature is enough to miss it, and the bytes then count as HPGL.
    EXPECT_EQ(DetectDrawingFormat(" %!PS\n"), DrawingFormat::Hpgl);
    EXPECT_EQ(DetectDrawingFormat("IN;PU0,0;PD100,0;"), DrawingFormat::Hpgl);
}

}  // namespace
}  // namespace quorlax::test
