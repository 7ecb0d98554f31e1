/*
 * Checks the stroke font parser against the built-in fonts and against small hand-made files. The
 * built-in pair must match fixed counts and cell sizes, and the strokes of every glyph are walked
 * byte by byte to the closing zero. The hand-made files claim more records or stroke bytes than
 * they hold, so that the cutting at the end of the data shows in the glyph lists and in the
 * returned spans.
 */
#include <cstring>

#include "core/app/font_files.h"
#include "core/app/settings.h"
#include "core/platform/little_endian.h"
#include "core/plotfile/stroke_font.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

// Copies the bytes because the offset need not be aligned for a uint32_t. The value comes out in
// the host's byte order, and four bytes must be there from the offset on.
uint32_t U32(std::string_view f, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

// Every glyph is framed by 0 ... 0 and uses only pen up/down and displacements, each complete.
void ExpectWellFormed(std::string_view file, const CCharactor& g) {
    // Widened to 64 bits so that a large offset plus a length cannot wrap round and pass. A failed
    // ASSERT leaves only this helper, and the caller's loop goes on to the next glyph.
    ASSERT_LE(uint64_t{g.offset} + g.length, file.size()) << g.code;
    if (g.length == 0) {
        return;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + g.offset;
    ASSERT_GE(g.length, 2) << g.code;
    EXPECT_EQ(p[0], 0) << g.code;
    EXPECT_EQ(p[g.length - 1], 0) << g.code;
    // Starts behind the opening zero. For 0 8 3 4 0 the code at 1 and its two bytes move i to 4,
    // the closing zero; a displacement cut short would carry i past it and fail the last check.
    size_t i = 1;
    while (i + 1 < g.length) {
        const uint8_t c = p[i++];
        if (c == 8) {
            i += 2;
        } else if (c == 9) {
            // Code 9 takes pairs up to a 0 0 pair, which the step after the loop skips. Without
            // that pair i ends beyond the closing zero.
            while (i + 1 < g.length && (p[i] != 0 || p[i + 1] != 0)) {
                i += 2;
            }
            i += 2;
        } else {
            ASSERT_TRUE(c == 1 || c == 2) << g.code << " code " << int(c);
        }
    }
    EXPECT_EQ(i, g.length - 1u) << g.code;
}

class StrokeFontTest : public SettingsTest {};

TEST_F(StrokeFontTest, BuiltInFontsHaveTheirLayout) {
    CStrokeFonts fonts;
    ASSERT_EQ(
        fonts.Parse(StrokeFontBytes::View(BuiltInEnFont()), StrokeFontBytes::View(BuiltInHzFont())),
        CStrokeFonts::ParseResult::Ok);
    // A character height is 30 font units in both fonts; cells are square.
    EXPECT_EQ(fonts.sbCellA + fonts.sbCellB, 30);
    EXPECT_EQ(fonts.dbCellWidth, 30);
    EXPECT_EQ(fonts.dbCellHeight, 30);
    EXPECT_EQ(fonts.DesignHeight(), 900);

    ASSERT_EQ(fonts.singleByteGlyphs.size(), 95u);
    // Compared with the count in the file itself, so a record dropped by the parser would show.
    EXPECT_EQ(U32(BuiltInEnFont(), 6), 95u);
    for (size_t i = 0; i < 95; ++i) {
        const CCharactor& g = fonts.singleByteGlyphs[i];
        EXPECT_EQ(g.code, 0x20 + i);
        EXPECT_GT(g.advance, 0);
        ExpectWellFormed(BuiltInEnFont(), g);
    }
    EXPECT_EQ(fonts.singleByteGlyphs.front().advance, 16);  // the space

    ASSERT_EQ(fonts.doubleByteGlyphs.size(), 7252u);
    EXPECT_EQ(U32(BuiltInHzFont(), 4), 7252u);
    for (size_t i = 0; i < fonts.doubleByteGlyphs.size(); ++i) {
        const CCharactor& g = fonts.doubleByteGlyphs[i];
        if (i > 0) {
            // Strictly rising, so a code that appears twice fails too.
            ASSERT_LT(fonts.doubleByteGlyphs[i - 1].code, g.code);
        }
        EXPECT_GE(g.code >> 8, 0xA1);
        EXPECT_LE(g.code >> 8, 0xF7);
        EXPECT_GE(g.code & 0xFF, 0xA1);
        ExpectWellFormed(BuiltInHzFont(), g);
    }
    EXPECT_EQ(fonts.FindDouble(0xA1A1)->length, 0);  // the ideographic space
    EXPECT_NE(fonts.FindDouble(0xD6D0), nullptr);
    EXPECT_EQ(fonts.FindDouble(0xA2A1), nullptr);  // no glyph in the source
    EXPECT_EQ(fonts.FindSingle(0x7F), nullptr);
}

TEST_F(StrokeFontTest, CommittedFilesAreTheBuiltInOnes) {
    const std::string dir = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
    EXPECT_EQ(ReadFile(dir + "fon_en.bin"), BuiltInEnFont());
    EXPECT_EQ(ReadFile(dir + "fon_hz.bin"), BuiltInHzFont());
    EXPECT_FALSE(ReadFile(dir + "NOTICE-newstroke.txt").empty());
}

TEST_F(StrokeFontTest, CountsBeyondTheFileAreCut) {
    // Claims 0xFFFFFFFF records but holds one and a half.
    std::string en("\x04\x00\x16\x00\x07\x00\xFF\xFF\xFF\xFF", 10);
    en += std::string("\x41\x00\x02\x00\x0A\x00\x1F\x00\x00\x00", 10) + "12345";
    const std::string hz("\x10\x00\x10\x00\xFF\xFF\xFF\x7F", 8);
    CStrokeFonts fonts;
    ASSERT_EQ(fonts.Parse(StrokeFontBytes::Copy(en), StrokeFontBytes::Copy(hz)),
              CStrokeFonts::ParseResult::Ok);
    EXPECT_EQ(fonts.singleByteGlyphs.size(), 1u);
    EXPECT_TRUE(fonts.doubleByteGlyphs.empty());
    // 4 + 22 from the first header, times the cell of 16 from the second.
    EXPECT_EQ(fonts.DesignHeight(), 26 * 16);

    EXPECT_EQ(fonts.Parse(StrokeFontBytes::Copy("abc"), StrokeFontBytes::Copy(hz)),
              CStrokeFonts::ParseResult::EnTooShort);
    EXPECT_EQ(fonts.Parse(StrokeFontBytes::Copy(en), StrokeFontBytes::Copy(hz.substr(0, 7))),
              CStrokeFonts::ParseResult::HzTooShort);
    EXPECT_TRUE(fonts.singleByteGlyphs.empty());
}

// Stroke bytes come from the file's bytes, cut where the file ends.
TEST_F(StrokeFontTest, StrokesStopAtTheEndOfTheFile) {
    std::string en("\x04\x00\x16\x00\x07\x00\x03\x00\x00\x00", 10);
    auto record = [&en](char code, uint16_t length, uint32_t offset) {
        uint8_t r[10] = {static_cast<uint8_t>(code), 0, 0, 0, 10, 0};
        StoreLE16(r + 2, length);
        StoreLE32(r + 6, offset);
        en.append(reinterpret_cast<const char*>(r), sizeof r);
    };
    record('A', 3, 40);    // inside: bytes 40..42
    record('B', 500, 41);  // runs past the end: 41..44
    record('C', 2, 45);    // starts at the end
    // The 10-byte header and three 10-byte records already reach byte 40, so the padding is empty
    // and the file ends at 45.
    en += std::string(40 - en.size(), '\0') + "\x01\x02\x03\x04\x05";
    const std::string hz("\x10\x00\x10\x00\x01\x00\x00\x00\xA1\xA1\x09\x00\x00\x00\x01\x00", 16);
    CStrokeFonts fonts;
    ASSERT_EQ(fonts.Parse(StrokeFontBytes::Copy(en), StrokeFontBytes::Copy(hz)),
              CStrokeFonts::ParseResult::Ok);
    auto text = [](std::span<const uint8_t> s) { return std::string(s.begin(), s.end()); };
    EXPECT_EQ(text(fonts.SingleStrokes(*fonts.FindSingle('A'))), "\x01\x02\x03");
    EXPECT_EQ(text(fonts.SingleStrokes(*fonts.FindSingle('B'))), "\x02\x03\x04\x05");
    EXPECT_EQ(text(fonts.SingleStrokes(*fonts.FindSingle('C'))), "");
    // Offset 0x10000: far past the 16 bytes of the file.
    EXPECT_EQ(text(fonts.DoubleStrokes(*fonts.FindDouble(0xA1A1))), "");
}

}  // namespace
}  // namespace quorlax::test
