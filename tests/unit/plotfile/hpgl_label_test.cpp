#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "plot_test_util.h"
#include "png_image.h"

namespace quorlax::test {
namespace {

struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};

Box BoxOf(const CHpglFile& file) {
    Box b;
    for (const HpglRecord& r : file.Records()) {
        if (r.type != RecDraw && r.type != RecMove) {
            continue;
        }
        for (size_t i = 0; i + 1 < r.values.size(); i += 2) {
            b.minX = std::min(b.minX, r.values[i]);
            b.maxX = std::max(b.maxX, r.values[i]);
            b.minY = std::min(b.minY, r.values[i + 1]);
            b.maxY = std::max(b.maxY, r.values[i + 1]);
        }
    }
    return b;
}

class HpglLabelTest : public SettingsTest {
  protected:
    CHpglFile& Read(const std::string& bytes) {
        EXPECT_EQ(ReadWithFonts(bytes).status, ReadOk);
        return file();
    }
    // Reads bytes with the fonts the settings name now.
    ReadOutcome ReadWithFonts(const std::string& bytes) {
        file_ = std::make_unique<CHpglFile>(FontsOfSettings());
        return ReadBytes(dir, bytes, *file_);
    }
    ReadOutcome ReadPathWithFonts(const std::string& path) {
        file_ = std::make_unique<CHpglFile>(FontsOfSettings());
        return file_->Read(path);
    }
    CHpglFile& file() { return *file_; }
    Box LabelBox(const std::string& bytes) { return BoxOf(Read(bytes)); }
    TempDir dir;
    std::unique_ptr<CHpglFile> file_;
};

// Default size: 0.375 cm = 150 plot units per character height; the built-in fonts have 30
// font units per character height, Latin capitals 21 units high.
TEST_F(HpglLabelTest, LatinLabelSizeAndAdvance) {
    const Box one = LabelBox("PU1000,1000;LBA\x03");
    EXPECT_EQ(one.minY, 1000);        // baseline at the label's Y
    EXPECT_EQ(one.maxY, 1000 + 105);  // 21/30 of the character height
    EXPECT_EQ(one.minX, 1000 + 10);   // the glyph's own side bearing
    const std::string a = RecordText(file());
    const Box two = LabelBox("PU1000,1000;LBAA\x03");
    // Advance 18 units of 30 per character height: 18 / 30 * 150.
    EXPECT_EQ(two.maxX - one.maxX, 90);
    EXPECT_EQ(two.minY, one.minY);
    EXPECT_EQ(two.maxY, one.maxY);
    const Box spaced = LabelBox("PU1000,1000;LB A\x03");
    EXPECT_EQ(spaced.minX - one.minX, 80);  // the space advances 16 units
    EXPECT_NE(a, "");
}

TEST_F(HpglLabelTest, ChineseLabelFillsOneCellPerCharacter) {
    const Box one = LabelBox("PU1000,1000;LB\xD6\xD0\x03");  // GB2312 for "中"
    EXPECT_GE(one.minX, 1000);
    EXPECT_LE(one.maxX, 1150);
    EXPECT_GE(one.minY, 1000);
    EXPECT_LE(one.maxY, 1150);
    EXPECT_GE(one.maxY - one.minY, 110);  // about 25 of 30 units
    const Box two = LabelBox("PU1000,1000;LB\xD6\xD0\xD6\xD0\x03");
    EXPECT_EQ(two.maxX - one.maxX, 150);  // one character height per character
    EXPECT_EQ(two.maxY, one.maxY);
    // A double-byte code without a glyph still takes its cell.
    const Box gap = LabelBox("PU1000,1000;LB\xA1\xA1\xD6\xD0\x03");
    EXPECT_EQ(gap.maxX - one.maxX, 150);
}

struct OriginCase {
    int origin;
    int minX;  // of the glyph "A" drawn at (1000,1000)
    int baseline;
};

class HpglLabelOriginTest : public HpglLabelTest,
                            public ::testing::WithParamInterface<OriginCase> {};

TEST_P(HpglLabelOriginTest, PlacesLine) {
    const Box b = LabelBox("PU1000,1000;LO" + std::to_string(GetParam().origin) + ";LBA\x03");
    EXPECT_EQ(b.minX, GetParam().minX);
    EXPECT_EQ(b.minY, GetParam().baseline);
}

// Width of one byte 0.285 cm = 114 units, height 150; "A" starts 10 units right of its corner.
INSTANTIATE_TEST_SUITE_P(
    Origins, HpglLabelOriginTest,
    ::testing::Values(OriginCase{1, 1010, 1000}, OriginCase{2, 1010, 925}, OriginCase{3, 1010, 850},
                      OriginCase{4, 953, 1000}, OriginCase{5, 953, 925}, OriginCase{6, 953, 850},
                      OriginCase{7, 896, 1000}, OriginCase{8, 896, 925}, OriginCase{9, 896, 850},
                      OriginCase{11, 1039, 1038}, OriginCase{12, 1039, 925},
                      OriginCase{13, 1039, 813}, OriginCase{14, 953, 1038},
                      OriginCase{15, 953, 925}, OriginCase{16, 953, 813}, OriginCase{17, 868, 1038},
                      OriginCase{18, 868, 925}, OriginCase{19, 868, 813}),
    [](const auto& info) { return "Origin" + std::to_string(info.param.origin); });

TEST_F(HpglLabelTest, OnlyFirst512BytesAreDrawn) {
    const std::string limit = RecordText(Read("LB" + std::string(512, 'I') + "\x03"));
    EXPECT_EQ(RecordText(Read("LB" + std::string(600, 'I') + "\x03")), limit);
    EXPECT_NE(RecordText(Read("LB" + std::string(511, 'I') + "\x03")), limit);
}

TEST_F(HpglLabelTest, LineFeedStartsNextLineOneHeightHigher) {
    const Box first = LabelBox("PU1000,1000;LBA\x03");
    const Box both = LabelBox("PU1000,1000;LBA\nA\x03");
    EXPECT_EQ(both.minX, first.minX);
    EXPECT_EQ(both.maxX, first.maxX);
    EXPECT_EQ(both.maxY, first.maxY + 150);
    // A carriage return alone starts over at the same place.
    EXPECT_EQ(RecordText(Read("PU1000,1000;LBA\rA\x03")),
              RecordText(Read("PU1000,1000;LBA\x03;LBA\x03")));
    EXPECT_EQ(file().State().curX, 1000);
    EXPECT_EQ(file().State().curY, 1000);
}

TEST_F(HpglLabelTest, HighByteAtLineEndIsSingleByte) {
    EXPECT_EQ(RecordText(Read("PU1000,1000;LBA\xB0\x03")), RecordText(Read("PU1000,1000;LBA\x03")));
    EXPECT_EQ(RecordText(Read("PU1000,1000;LBA\xB0\nA\x03")),
              RecordText(Read("PU1000,1000;LBA\nA\x03")));
}

TEST_F(HpglLabelTest, NegativeCoordinatesGiveOneRecordPairPerSegment) {
    Read("PU-5000,-5000;LBAB\x03");
    size_t moves = 0;
    size_t draws = 0;
    for (const HpglRecord& r : file().Records()) {
        if (r.type == RecMove) {
            ++moves;
        } else if (r.type == RecDraw) {
            ++draws;
            EXPECT_EQ(r.values.size(), 2u);
        }
    }
    EXPECT_EQ(moves, draws);
    EXPECT_GT(draws, 5u);
    // At positive coordinates connected strokes share a draw record.
    Read("PU5000,5000;LBAB\x03");
    EXPECT_LT(file().Records().size(), moves + draws);
}

TEST_F(HpglLabelTest, DirectionNinetyRunsUpwards) {
    const Box one = LabelBox("PU1000,1000;DI0,1;LBA\x03");
    const Box two = LabelBox("PU1000,1000;DI0,1;LBAA\x03");
    EXPECT_EQ(two.maxY - one.maxY, 90);
    EXPECT_EQ(two.minX, one.minX);
    EXPECT_EQ(one.maxX, 1000);  // the baseline lies along X = 1000, glyphs to its left
    EXPECT_EQ(one.minX, 1000 - 105);
}

TEST_F(HpglLabelTest, TerminatorsAndContinuation) {
    const std::string abcd = RecordText(Read("PU100,100;LBABCD\x03"));
    EXPECT_EQ(RecordText(Read("PU100,100;LBAB\x03LBCD\x03")), abcd);
    EXPECT_EQ(RecordText(Read("PU100,100;DT#;LBAB#LBCD#")), abcd);
    EXPECT_EQ(RecordText(Read("PU100,100;DT#,LBABCD#;")), abcd);
    // A label cut off by the end of the file is drawn once.
    EXPECT_EQ(RecordText(Read("PU100,100;LBABCD")), abcd);
    EXPECT_EQ(RecordText(Read("PU100,100;LBABCD\x03L")), abcd);
    // Lower-case "lb" after the terminator is a new label at the same place.
    EXPECT_EQ(RecordText(Read("PU100,100;LBAB\x03lbCD\x03")),
              RecordText(Read("PU100,100;LBAB\x03;LBCD\x03")));
}

// A one-glyph font in which a font unit is one plot unit, to check the stroke codes.
class StrokeCodeTest : public HpglLabelTest {
  protected:
    std::string Draw(const std::vector<uint8_t>& strokes, uint16_t length = 0) {
        std::string en;
        auto u16 = [&](uint16_t v) {
            en += static_cast<char>(v & 0xFF), en += static_cast<char>(v >> 8);
        };
        auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        u16(1), u16(0), u16(0), u32(1);  // sbCellA 1, sbCellB 0, one record
        u16('A'), u16(length ? length : static_cast<uint16_t>(strokes.size())), u16(1), u32(20);
        en.append(strokes.begin(), strokes.end());
        std::string hz;
        std::swap(en, hz);
        u16(1), u16(1), u32(0);  // dbCellWidth 1, dbCellHeight 1, no records
        std::swap(en, hz);
        WriteFile(dir.File("en.bin"), en);
        WriteFile(dir.File("hz.bin"), hz);
        Settings().EnFontPath = dir.File("en.bin");
        Settings().HzFontPath = dir.File("hz.bin");
        // Height 0.0025 cm is one plot unit: design units are plot units; origin 3 puts the
        // cell top, one unit above the baseline, at the label position.
        return RecordText(Read("PU1000,1000;SI1,0.0025;LO3;LBA\x03"));
    }
};

TEST_F(StrokeCodeTest, Codes) {
    EXPECT_EQ(Draw({0, 8, 5, 5, 0}), "M 1000,999 D 1005,1004");
    EXPECT_EQ(Draw({0, 2, 8, 5, 5, 1, 8, 1, 0, 0}), "M 1005,1004 D 1006,1004");
    EXPECT_EQ(Draw({0, 9, 1, 0, 0, 1, 0, 0, 0}), "M 1000,999 D 1001,999,1001,1000");
    EXPECT_EQ(Draw({0, 8, 0xFF, 0xFE, 0}), "M 1000,999 D 999,997");
    EXPECT_EQ(Draw({0, 0x20, 0}), "M 1000,999 D 1002,999");
    EXPECT_EQ(Draw({0, 0x31, 0}), "M 1000,999 D 1003,1000");  // L/2 drops the fraction
    EXPECT_EQ(Draw({0, 0x4B, 0}), "M 1000,999 D 998,995");    // (-L/2, -L)
    EXPECT_EQ(Draw({0, 0x2F, 0}), "M 1000,999 D 1002,998");
    // Vertical-only: the next drawing code is skipped whole, pen codes keep the flag.
    EXPECT_EQ(Draw({0, 14, 1, 9, 5, 5, 6, 6, 0, 0, 8, 1, 1, 0}), "M 1000,999 D 1001,1000");
    EXPECT_EQ(Draw({0, 14, 0x20, 0x10, 0}), "M 1000,999 D 1001,999");
    EXPECT_EQ(Draw({0, 14, 3, 7, 0x10, 0}), "M 1000,999 D 1001,999");
    EXPECT_EQ(Draw({0, 3, 2, 8, 1, 1, 0}), "M 1000,999 D 1001,1000");
}

TEST_F(StrokeCodeTest, ForeignAndTruncatedDataNeverStall) {
    // Subshape and arc codes are passed over with their bytes.
    EXPECT_EQ(Draw({0,  5, 6, 7, 1,  10, 1, 2, 11, 1, 2, 3, 4, 5,
                    12, 1, 2, 3, 13, 1,  2, 3, 0,  0, 8, 1, 1, 0}),
              "M 1000,999 D 1001,1000");
    EXPECT_EQ(Draw({0, 8, 5}), "");
    EXPECT_EQ(Draw({0, 9, 1, 1, 2, 2}), "M 1000,999 D 1001,1000,1003,1002");
    EXPECT_EQ(Draw({13, 1, 2, 3, 1}), "");
    EXPECT_EQ(Draw({11, 1}), "");
    // A directory length that runs past the end of the file.
    EXPECT_EQ(Draw({0, 8, 1, 1}, 60000), "M 1000,999 D 1001,1000");
}

TEST_F(HpglLabelTest, MissingFontFailsReadWithMessage) {
    MessageRecorder messages;
    Settings().EnFontPath = dir.File("nowhere/fon_en.bin");
    EXPECT_EQ(ReadWithFonts("PU1,1;PD2,2;").status, ReadOpenFailed);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("nowhere/fon_en.bin"), std::string::npos);
}

// Fonts read before do not stand in for a file that has gone since: every read looks.
TEST_F(HpglLabelTest, FontRemovedAfterAReadFailsTheNextRead) {
    MessageRecorder messages;
    const std::string fonts = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
    WriteFile(dir.File("fon_hz.bin"), ReadFile(fonts + "fon_hz.bin"));
    Settings().EnFontPath = fonts + "fon_en.bin";
    Settings().HzFontPath = dir.File("fon_hz.bin");
    EXPECT_EQ(ReadWithFonts("PU1,1;LB\xD6\xD0\x03").status, ReadOk);
    std::remove(dir.File("fon_hz.bin").c_str());
    const ReadOutcome read = ReadWithFonts("PU1,1;LB\xD6\xD0\x03");
    EXPECT_EQ(read.status, ReadOpenFailed);
    EXPECT_NE(read.failure.find(dir.File("fon_hz.bin")), std::string::npos);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], read.failure);
}

// One record a line, to show where a change in the drawing lies.
std::string RecordLines(const CHpglFile& file) {
    std::string text = RecordText(file);
    for (size_t at = text.find(" M "); at != std::string::npos; at = text.find(" M ", at)) {
        text[at] = '\n';
    }
    return text + "\n";
}

// Every printable glyph, Chinese text, all origins, directions, sizes and line ends
// (labels.plt, written by make_labels.py): the points must stay the same to the bit, whether the
// fonts come from the built-in copies or from the files of the same bytes.
TEST_F(HpglLabelTest, FixtureRecordsStayPinned) {
    const std::string expected = ReadFile(DataPath("plt/labels.records"));
    ASSERT_FALSE(expected.empty());
    const std::string fontDir = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
    const std::string artefacts = std::string(QUORLAX_BIN_DIR) + "/../test-artefacts";
    for (const bool fromFiles : {false, true}) {
        Settings().EnFontPath = fromFiles ? fontDir + "fon_en.bin" : "";
        Settings().HzFontPath = fromFiles ? fontDir + "fon_hz.bin" : "";
        ASSERT_EQ(ReadPathWithFonts(DataPath("plt/labels.plt")).status, ReadOk);
        const std::string actual = RecordLines(file());
        if (actual != expected) {
            std::filesystem::create_directories(artefacts);
            WriteFile(artefacts + "/labels.records", actual);
        }
        EXPECT_TRUE(actual == expected)
            << "fonts from files: " << fromFiles << "; records written to " << artefacts;
    }
}

// Renders a Latin and a Chinese label for a person to look at.
TEST_F(HpglLabelTest, RendersLabelsToPng) {
    Read(
        "SI0.5,1;PU100,1400;LBStroke text: Hello, 2026!\x03"
        "PU100,600;LB\xC6\xBD\xB0\xE5\xBB\xE6\xCD\xBC\xC7\xD0\xB8\xEE\xD6\xD0\xCE\xC4\x03");
    const Box b = BoxOf(file());
    EXPECT_GE(b.minY, 600 - 200);
    PngImage image(6200 / 5, 2000 / 5);
    std::vector<std::pair<int, int>> polyline;
    int lastX = 0;
    int lastY = 0;
    for (const HpglRecord& r : file().Records()) {
        for (size_t i = 0; i + 1 < r.values.size(); i += 2) {
            const int x = r.values[i] / 5;
            const int y = r.values[i + 1] / 5;
            if (r.type == RecDraw) {
                image.Line(lastX, lastY, x, y);
            }
            lastX = x;
            lastY = y;
        }
    }
    const std::string dirPath = std::string(QUORLAX_BIN_DIR) + "/../test-artefacts";
    std::filesystem::create_directories(dirPath);
    EXPECT_TRUE(image.Save(dirPath + "/plotfile_labels.png"));
}

}  // namespace
}  // namespace quorlax::test
