/*
 * Feeds HP-GL and HP-GL/2 input, as byte strings or fixture files, through CHpglFile and compares
 * the records, status, failure text and notice of ignored commands with what is expected. The
 * fixture turns one read into a line of record text, which a table of short inputs compares with
 * literals; a second table holds extreme input and the status it must give. Reading(true) asks for
 * the complete reading and Reading(false) for the program's own, while the option test leaves the
 * choice to hpgl.ini or the override. The override and AppDir outlive a single CHpglFile, so they
 * have to be cleared after use.
 */
#include <climits>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "core/app/hpgl_options.h"
#include "core/app/settings.h"
#include "core/platform/message.h"
#include "core/plotfile/chord_steps.h"
#include "core/plotfile/hpgl2_reader.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/read_failure.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

// A value of an encoded polyline: the sign in the lowest bit, then base-64 (8-bit) or base-32
// (7-bit) digits from the lowest, the last one a terminator.
std::string Encoded(long long v, bool sevenBit = false) {
    // The magnitude is doubled and the low bit marks a negative value: 100 becomes 200, -25
    // becomes 51 and 0 stays 0.
    unsigned long long n = v < 0 ? static_cast<unsigned long long>(-v) * 2 + 1
                                 : static_cast<unsigned long long>(v) * 2;
    const unsigned base = sevenBit ? 32 : 64;
    // Digits start at 63 in both forms. The last digit starts at 191 (8-bit) or 95 (7-bit)
    // instead, above the highest plain digit, 126 or 94, and that is how a reader knows where the
    // number ends.
    const int terminator = sevenBit ? 95 : 191;
    std::string out;
    // Lowest digit first. For 100 in base 64, n is 200: the digit 200 % 64 = 8 gives byte 71, and
    // the remaining 3 gives the terminator 194. For 5000 in base 32, n is 10000 and gives bytes
    // 79, 87 and the terminator 104.
    while (n >= base) {
        out.push_back(static_cast<char>(63 + n % base));
        n /= base;
    }
    // n is below the base here, so the sum is at most 254 (8-bit) or 126 (7-bit) and fits one
    // byte. Small values, 0 included, skip the loop and consist of this byte alone.
    out.push_back(static_cast<char>(terminator + n));
    return out;
}

// Common base of the tests here, with a temporary directory for the input and short cuts for
// reading a byte string.
class Hpgl2ReaderTest : public SettingsTest {
  protected:
    // Clears the override before the base class cleans up, so that a test which forces a reading,
    // or stops halfway, does not decide the reading for the tests after it.
    void TearDown() override {
        SetHpglFullReadingOverride(std::nullopt);
        SettingsTest::TearDown();
    }
    // The caller owns the file object, so it can still look at the records kept after a read that
    // was refused.
    ReadOutcome Read(const std::string& bytes, CHpglFile& file) {
        return ReadBytes(dir, bytes, file);
    }
    // Returns the records as text even when the read fails. The check is an EXPECT because
    // GoogleTest's ASSERT macros need a function returning void; the message shows the input,
    // since the caller's comparison would not.
    std::string Records(const std::string& bytes, bool full = true) {
        CHpglFile file(Reading(full));
        const ReadOutcome read = Read(bytes, file);
        EXPECT_EQ(read.status, ReadOk) << bytes << ": " << read.failure;
        return RecordText(file);
    }
    TempDir dir;
};

// One input and the record text it must produce. In that text M is a move and D a draw with its
// x,y pairs, P a pen, L a line type and N a new page, so SP2;PD1,1;LT1;PG;SP; gives "P 2 M 0,0 D
// 1,1 L 1 N P 0". IN and DF leave an L without a number.
struct Hpgl2Case {
    // Becomes the last part of the test's name, so it must be unique in its table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    std::string input;
    const char* records;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class Hpgl2CaseTest : public Hpgl2ReaderTest, public ::testing::WithParamInterface<Hpgl2Case> {};

TEST_P(Hpgl2CaseTest, ProducesRecords) {
    EXPECT_EQ(Records(GetParam().input), GetParam().records);
}

// Worked values: IP0,0,4000,4000 with SC0,100,0,100 makes a user unit 40 plot units, so 10 lands
// on 400. The isotropic case fits 10 by 10 units into 8000 by 4000 at 400 a unit; the 4000 left
// over in X is split, hence the start at 2000. A quarter arc of radius 4 has its middle point at
// 2.83,2.83, rounded to 3,3. RO90 takes x,y to 11880-y,x. In the PE case with 2 fractional bits,
// 400 means 400 / 4 = 100.
INSTANTIATE_TEST_SUITE_P(
    Producers, Hpgl2CaseTest,
    ::testing::Values(
        Hpgl2Case{"ScaleToScalingPoints", "IP0,0,4000,4000;SC0,100,0,100;PU10,10;PD20,10;",
                  "M 400,400 D 800,400"},
        // As fig2dev writes it: P1 at the top left, so that user Y grows downwards.
        Hpgl2Case{"ScaleWithYTurnedOver", "IP0,8000,8000,0;SC0,10,0,10;PA1,1;PD2,1;",
                  "M 800,7200 D 1600,7200"},
        Hpgl2Case{"IsotropicCentred", "IP0,0,8000,4000;SC0,10,0,10,1;PU0,0;PD10,10;",
                  "M 2000,0 D 6000,4000"},
        Hpgl2Case{"IsotropicLeftBottom", "IP0,0,8000,4000;SC0,10,0,10,1,0,0;PU0,0;PD10,10;",
                  "M 0,0 D 4000,4000"},
        Hpgl2Case{"PointFactor", "IP100,200,5000,5000;SC0,2,0,3,2;PU1,1;PD2,2;",
                  "M 102,203 D 104,206"},
        Hpgl2Case{"ScalingOff", "IP0,0,100,100;SC0,1,0,1;PA1,1;SC;PD5,5;", "M 100,100 D 5,5"},
        Hpgl2Case{"ScalingPointsMovedAfterScale", "SC0,10,0,10;IP0,0,100,100;PD10,10;",
                  "M 0,0 D 100,100"},
        Hpgl2Case{"ScalingPointsShiftedTogether", "IP0,0,100,100;IP50,50;SC0,1,0,1;PU0,0;PD1,1;",
                  "M 50,50 D 150,150"},
        Hpgl2Case{"RelativePlotting", "PU100,100;PR;PD50,0,0,50;PU10,10;PD-10,0;",
                  "M 100,100 D 150,100,150,150 M 160,160 D 150,160"},
        Hpgl2Case{"RelativeInUserUnits", "IP0,0,1000,1000;SC0,10,0,10;PA1,1;PR2,0;PD0,1;",
                  "M 300,100 D 300,200"},
        Hpgl2Case{"AbsoluteAgainAfterRelative", "PR10,10;PA5,5;PD6,6;", "M 5,5 D 6,6"},
        Hpgl2Case{"QuarterArc", "PU4,0;PD;AA0,0,90;", "M 4,0 D 3,3,0,4"},
        Hpgl2Case{"QuarterArcRelativeCentre", "PU4,0;PD;AR-4,0,90;", "M 4,0 D 3,3,0,4"},
        Hpgl2Case{"ArcClockwise", "PU4,0;PD;AA0,0,-90;", "M 4,0 D 3,-3,0,-4"},
        Hpgl2Case{"ArcWithPenUpMoves", "PU4,0;AA0,0,90;PD0,0;", "M 0,4 D 0,0"},
        Hpgl2Case{"ArcInUserUnits", "IP0,0,100,100;SC0,10,0,10;PU1,0;PD;AA0,0,90;",
                  "M 10,0 D 9,5,5,9,0,10"},
        Hpgl2Case{"ThreePointArc", "PU0,0;PD;AT4,4,8,0;", "M 0,0 D 1,3,4,4,7,3,8,0"},
        Hpgl2Case{"ThreePointArcRelative", "PU10,10;PD;RT4,4,8,0;",
                  "M 10,10 D 11,13,14,14,17,13,18,10"},
        Hpgl2Case{"ThreePointArcOnALine", "PU0,0;PD;AT1,1,2,2;", "M 0,0 D 2,2"},
        Hpgl2Case{"CircleAroundPenThenBack", "PU100,100;CI4;PD100,100;",
                  "M 104,100 D 102,103,99,104,96,102,96,98,99,96,102,97,104,100 M 100,100 "
                  "D 100,100"},
        Hpgl2Case{"EdgeRectangle", "PU10,10;EA20,30;PD10,11;",
                  "M 10,10 D 20,10,20,30,10,30,10,10 M 10,10 D 10,11"},
        Hpgl2Case{"RelativeRectangleFilledAsOutline", "PU10,10;RR10,20;",
                  "M 10,10 D 20,10,20,30,10,30,10,10"},
        Hpgl2Case{"PolygonOutlined", "PU0,0;PM0;PD100,0,100,100;PM2;EP;",
                  "M 0,0 D 100,0,100,100,0,0"},
        Hpgl2Case{"PolygonFilledAsOutlineWithSubpolygons",
                  "PU0,0;PM0;PD10,0,10,10;PM1;PU20,0;PD30,0,30,10;PM2;FP;",
                  "M 0,0 D 10,0,10,10,0,0 M 20,0 D 30,0,30,10,20,0"},
        Hpgl2Case{"EncodedPolyline",
                  "PE<=" + Encoded(100) + Encoded(200) + Encoded(50) + Encoded(0) + Encoded(0) +
                      Encoded(-25) + ";",
                  "M 100,200 D 150,200,150,175"},
        Hpgl2Case{"EncodedPolylineSevenBit",
                  "PE7<=" + Encoded(100, true) + Encoded(200, true) + Encoded(5000, true) +
                      Encoded(-1, true) + ";",
                  "M 100,200 D 5100,199"},
        Hpgl2Case{"EncodedPolylineFractionalBitsAndPen",
                  "PE:" + Encoded(3) + ">" + Encoded(2) + "<=" + Encoded(400) + Encoded(800) +
                      Encoded(40) + Encoded(0) + ";",
                  "P 3 M 100,200 D 110,200"},
        Hpgl2Case{
            "EncodedPolylineSpreadOverLines",
            "PE<=" + Encoded(0) + "\n" + Encoded(0) + "\r\n" + Encoded(7) + Encoded(8) + ";PD9,9;",
            "M 0,0 D 7,8 M 7,8 D 9,9"},
        Hpgl2Case{"RotatedQuarter", "RO90;PU0,0;PD100,0;", "M 11880,0 D 11880,100"},
        Hpgl2Case{"RotatedHalf", "RO180;PU0,0;PD100,0;", "M 11880,8400 D 11780,8400"},
        Hpgl2Case{"RotatedThreeQuarters", "RO270;PU0,0;PD100,0;", "M 0,8400 D 0,8300"},
        Hpgl2Case{"WindowClipsLines",
                  "IW0,0,100,100;PU50,50;PD150,50;PD150,150;PD50,150;PD50,50;IW;PD50,300;",
                  "M 50,50 D 100,50 M 50,100 D 50,50 M 50,50 D 50,300"},
        Hpgl2Case{"InitialiseResetsScaling", "SC0,1,0,1;IP0,0,10,10;PD1,1;IN;PD1,1;",
                  "M 0,0 D 10,10 L M 0,0 D 1,1"},
        Hpgl2Case{"DefaultsEndScaling", "IP0,0,10,10;SC0,1,0,1;PD1,1;DF;PD1,1;",
                  "M 0,0 D 10,10 L M 10,10 D 1,1"},
        Hpgl2Case{"PensLineTypesPages", "SP2;PD1,1;LT1;PG;SP;", "P 2 M 0,0 D 1,1 L 1 N P 0"},
        Hpgl2Case{"CommentsAndStringsSkipped", "BP1,\"PD9,9;\";CO\"PU5,5\";PD1,1;", "M 0,0 D 1,1"},
        Hpgl2Case{"HpglInsidePcl",
                  "\x1b"
                  "E\x1b&l1O\x1b*b5W\x1b%0BPD\x1b*t300RPD7,7;\x1b%0BPU10,10;PD20,20;"
                  "\x1b%0A\x1b*b2WPDPD9,9;\x1b"
                  "E",
                  "M 10,10 D 20,20"},
        Hpgl2Case{"PrinterJobLanguageAroundPcl",
                  "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\nPD3,3;\x1b"
                  "E\x1b%1BIN;PD100,0;"
                  "\x1b%1A\x1b%-12345X",
                  "M 0,0 D 100,0"},
        Hpgl2Case{"DeviceControlSkipped", "\x1b.(;\x1b.I81;;17:PU5,5;PD6,6;\x1b.)", "M 5,5 D 6,6"}),
    [](const ::testing::TestParamInfo<Hpgl2Case>& info) { return std::string(info.param.name); });

// Arcs and circles follow the importers' chord rule whatever chord the file asks for: every
// chord stays within half a plot unit (and the rounding of its ends) of the true circle.
TEST_F(Hpgl2ReaderTest, ChordsStayWithinHalfAPlotUnitAtAnyChordSetting) {
    const double radius = 4000.0;
    // The circle is the reference for the arcs as well: it begins at centre plus radius,
    // 9000,5000, which is where the full-turn AA below starts, so both must give identical text.
    const std::string expected = Records("PU5000,5000;CI4000;");
    // Each entry is appended as the optional chord parameter; the last one leaves it out.
    for (const char* chord : {",5", ",45", ",0.5", ",180", ""}) {
        EXPECT_EQ(Records("PU5000,5000;CI4000" + std::string(chord) + ";"), expected) << chord;
        EXPECT_EQ(Records("PU9000,5000;PD;AA5000,5000,360" + std::string(chord) + ";"), expected)
            << chord;
    }
    // Read once more into a file kept here, because the geometry below needs the numbers and not
    // the text.
    CHpglFile file(Reading(true));
    ASSERT_EQ(Read("PU5000,5000;CI4000,45;", file).status, ReadOk);
    std::vector<std::pair<double, double>> points;
    for (const HpglRecord& r : file.Records()) {
        if (r.type == RecDraw) {
            for (size_t k = 0; k + 1 < r.values.size(); k += 2) {
                // Moves the centre to the origin, so a point's distance from the origin can be
                // compared directly with the radius.
                points.emplace_back(r.values[k] - 5000.0, r.values[k + 1] - 5000.0);
            }
        }
    }
    // A chord adds its end point to the draw values, while the starting point sits in the move
    // record; the number of points therefore equals the number of chords.
    ASSERT_EQ(points.size(), static_cast<size_t>(ArcStepCount(radius, 2.0 * std::numbers::pi)));
    // The circle must close exactly on its start, since a rounding gap would show as an open
    // outline. Exact comparison works because the record values are whole numbers.
    EXPECT_EQ(points.back(), std::make_pair(radius, 0.0));
    for (size_t k = 1; k < points.size(); ++k) {
        // The middle of a chord is where it lies farthest inside the circle, so checking this one
        // point bounds the whole chord.
        const double mx = (points[k - 1].first + points[k].first) / 2.0;
        const double my = (points[k - 1].second + points[k].second) / 2.0;
        EXPECT_LE(radius - std::hypot(mx, my), kChordTolerance + 1.0) << k;
        // Rounding shifts each coordinate by at most 0.5, which moves a point by at most the
        // square root of 0.5, about 0.707.
        EXPECT_LE(std::fabs(std::hypot(points[k].first, points[k].second) - radius), 0.71) << k;
    }
}

// Where the file holds only what both readings take, they give the same records.
TEST_F(Hpgl2ReaderTest, PlainFilesReadAsTheProgramsOwnReadingDoes) {
    for (const char* name :
         {"square.plt", "pens_1_4_1_9.plt", "two_slices.plt", "labels.plt", "short_polylines.plt",
          "no_curves.plt", "beyond_32_bits.plt", "df1.plt", "nine_bytes.plt"}) {
        CHpglFile own(Reading(false));
        CHpglFile full(Reading(true));
        const ReadOutcome ownRead = own.Read(DataPath(std::string("plt/") + name));
        const ReadOutcome fullRead = full.Read(DataPath(std::string("plt/") + name));
        // The two readings are compared with each other and not with ReadOk, so a file that both
        // refuse also passes, provided the records kept and the failure text agree.
        EXPECT_EQ(fullRead.status, ownRead.status) << name;
        EXPECT_EQ(RecordText(full), RecordText(own)) << name;
        EXPECT_EQ(fullRead.failure, ownRead.failure) << name;
    }
    const std::string labels = "SI0.5,0.7;DI1,1;LO5;PU100,100;LBAB\x03LBC\nD\x03DT*;LBxy*PD1,1;";
    EXPECT_EQ(Records(labels), Records(labels, false));
    // Rotation turns labels with the drawing.
    EXPECT_EQ(Records("RO90;PU0,0;LBAB\x03"), Records("PU11880,0;DR0,1;LBAB\x03", false));
}

// Files from real producers: fig2dev's scaled drawing (IP with Y turned over, IW, SC in
// inches, arcs in polygon mode) and gnuplot's PCL5 output (HP-GL/2 inside PCL, PE).
TEST_F(Hpgl2ReaderTest, ProducerFilesKeepTheirSize) {
    // Expected extent of a drawing over all its pages. Sizes are compared and not positions, so a
    // shift of the whole drawing goes unnoticed here.
    struct Fixture {
        const char* name;
        int32_t width;   // plot units
        int32_t height;  // plot units
        size_t pages;
    };
    // The rotated house has width and height exchanged, which shows that rotation keeps the scale.
    for (const Fixture& f :
         {Fixture{"house.hpgl", 3200, 3733, 1}, Fixture{"house_rotated.hpgl", 3733, 3200, 1},
          Fixture{"sine.pcl", 9478, 7206, 1}}) {
        for (const bool full : {true, false}) {
            CHpglFile file(Reading(full));
            const ReadOutcome read = file.Read(DataPath(std::string("plt/hpgl2/") + f.name));
            ASSERT_EQ(read.status, ReadOk) << f.name;
            const std::vector<std::unique_ptr<COnePage>> pages = PagesOf(file);
            // Starting from the opposite extremes lets the first point set all four bounds.
            int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
            for (const auto& page : pages) {
                for (const auto& curve : page->Curves) {
                    for (const PlotPoint& p : curve->Points) {
                        minX = std::min(minX, p.x);
                        maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y);
                        maxY = std::max(maxY, p.y);
                    }
                }
            }
            if (full) {
                EXPECT_EQ(pages.size(), f.pages) << f.name;
                EXPECT_EQ(maxX - minX, f.width) << f.name;
                EXPECT_EQ(maxY - minY, f.height) << f.name;
                EXPECT_EQ(read.ignoredNotice, "") << f.name;
            } else {
                // The program's own reading names what it left out and the option.
                EXPECT_NE(read.ignoredNotice.find("--hpgl2"), std::string::npos) << f.name;
                EXPECT_NE(read.ignoredNotice.find("HpglFull=1"), std::string::npos) << f.name;
                // The own reading must come out below a quarter of the width, under 800 for the
                // 3200 of house.hpgl. This proves that the fixture really depends on the commands
                // left out.
                EXPECT_LT(maxX - minX, f.width / 4) << f.name;
            }
        }
    }
}

// Without the option the program's own reading stays: hpgl.ini or the command line choose the
// complete one, and the file's left-out commands are named.
TEST_F(Hpgl2ReaderTest, OptionChoosesTheReading) {
    // Tells the two readings apart: with scaling, user 1,1 lands on the scaling point 10,10;
    // without it the pen goes to 1,1.
    const std::string bytes = "SC0,1,0,1;IP0,0,10,10;PD1,1;";
    CHpglFile plain;
    const ReadOutcome plainRead = ReadBytes(dir, bytes, plain);
    ASSERT_EQ(plainRead.status, ReadOk);
    EXPECT_EQ(RecordText(plain), "M 0,0 D 1,1");
    EXPECT_NE(plainRead.ignoredNotice.find("SC, IP"), std::string::npos) << plainRead.ignoredNotice;

    CHpglFile nothingLeftOut;
    // ZZ is not reported, so an unknown command alone does not make the notice recommend the
    // complete reading.
    const ReadOutcome nothingRead = ReadBytes(dir, "PU1,1;PD2,2;ZZ;", nothingLeftOut);
    ASSERT_EQ(nothingRead.status, ReadOk);
    EXPECT_EQ(nothingRead.ignoredNotice, "");
    CHpglFile pcl;
    // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be
    // taken into the escape.
    const ReadOutcome pclRead = ReadBytes(dir,
                                          "\x1b"
                                          "E\x1b%0BPD1,1;",
                                          pcl);
    ASSERT_EQ(pclRead.status, ReadOk);
    EXPECT_NE(pclRead.ignoredNotice.find("PCL"), std::string::npos);

    Settings().AppDir = dir.Path();
    // None of these may switch the complete reading on: the value 0, a word instead of 1, and the
    // key outside its section. A new CHpglFile is built after each write.
    for (const char* text : {"[Hpgl]\nHpglFull=0\n", "[Hpgl]\nHpglFull=yes\n", "HpglFull=1\n"}) {
        WriteFile(dir.File(kHpglOptionsFile), text);
        CHpglFile file;
        ASSERT_EQ(ReadBytes(dir, bytes, file).status, ReadOk);
        EXPECT_EQ(RecordText(file), "M 0,0 D 1,1") << text;
    }
    // Section and key are written in lower case here, so their case must not matter.
    WriteFile(dir.File(kHpglOptionsFile), "[hpgl]\nhpglfull=1\n");
    CHpglFile chosen;
    const ReadOutcome chosenRead = ReadBytes(dir, bytes, chosen);
    ASSERT_EQ(chosenRead.status, ReadOk);
    EXPECT_EQ(RecordText(chosen), "M 0,0 D 10,10");
    EXPECT_EQ(chosenRead.ignoredNotice, "");

    // hpgl.ini still asks for the complete reading, so this shows that the override wins over the
    // file.
    SetHpglFullReadingOverride(false);
    CHpglFile overridden;
    ASSERT_EQ(ReadBytes(dir, bytes, overridden).status, ReadOk);
    EXPECT_EQ(RecordText(overridden), "M 0,0 D 1,1");
    // With AppDir cleared, hpgl.ini no longer has a say and the override alone must bring the
    // complete reading.
    Settings().AppDir.clear();
    SetHpglFullReadingOverride(true);
    CHpglFile commandLine;
    ASSERT_EQ(ReadBytes(dir, bytes, commandLine).status, ReadOk);
    EXPECT_EQ(RecordText(commandLine), "M 0,0 D 10,10");
}

// A reading the caller chose leaves hpgl.ini alone: not even a broken one is looked at.
TEST_F(Hpgl2ReaderTest, ReadingChosenByTheCallerLeavesTheOptionFileUnread) {
    Settings().AppDir = dir.Path();
    // A directory under the option file's name cannot be read as a file, so an attempt to do so
    // has a chance to show up as a notice.
    std::filesystem::create_directory(dir.File(kHpglOptionsFile));
    std::vector<std::string> notices;
    const NoticeHandler before = SetNoticeHandler(
        [&notices](const std::string& text, NoticeLevel) { notices.push_back(text); });
    CHpglFile file(Reading(true));
    const ReadOutcome read = Read("PU1,1;PD2,2;", file);
    // Put back before the checks, because the temporary handler refers to the local notices vector
    // and must not outlive it.
    SetNoticeHandler(before);
    Settings().AppDir.clear();
    EXPECT_EQ(read.status, ReadOk) << read.failure;
    // The message is evaluated only when the check fails, and then the vector has a first element.
    EXPECT_TRUE(notices.empty()) << notices.front();
}

// One extreme input with the outcome it must have.
struct HostileCase {
    const char* name;
    std::string input;
    // Not necessarily a refusal: ReadOk marks input that is extreme yet still readable, such as a
    // scale range of 1e308 whose end point maps to a finite position.
    int status;
    const char* reason;  // part of the failure
};

class Hpgl2HostileTest : public Hpgl2ReaderTest,
                         public ::testing::WithParamInterface<HostileCase> {};

// Every hostile file is refused with its reason, promptly and within the readers' limits.
TEST_P(Hpgl2HostileTest, RefusedWithReason) {
    // The expected reasons are literal message text, so the language is fixed before the read.
    SetDisp().Language = 1;
    CHpglFile file(Reading(true));
    const ReadOutcome read = Read(GetParam().input, file);
    EXPECT_EQ(read.status, GetParam().status);
    EXPECT_NE(read.failure.find(GetParam().reason), std::string::npos) << read.failure;
    // Holds after a refusal too: the records kept up to that point must stay within the limit.
    EXPECT_LE(file.Records().ValueCount(), kMaxRecordValues);
}

// About 1e400, beyond the largest double of roughly 1.8e308, so it cannot be held as a finite
// number.
const std::string kHuge(400, '9');

// The bounds are tried one at a time. HugeRelativeSum, for example, uses steps of 2000000000 that
// each fit 32 bits, while their sum of 4000000000 does not.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Hpgl2HostileTest,
    ::testing::Values(
        HostileCase{"ScaleZeroRange", "SC5,5,0,10;PD1,1;", ReadBadFormat, "zero range"},
        HostileCase{"ScaleZeroFactor", "SC0,0,0,1,2;PD1,1;", ReadBadFormat, "zero range"},
        HostileCase{"ScalingPointsOnOneLine", "IP0,0,0,100;SC0,1,0,1;PD1,1;", ReadBadFormat,
                    "zero range"},
        HostileCase{"ScaleBeyondDoubles", "SC0,1,0," + kHuge + ";PD1,1;", ReadBadFormat,
                    "not finite"},
        HostileCase{"TinyScaleStillFinite", "SC0,1" + std::string(308, '0') + ",0,1;PD1,1e308;",
                    ReadOk, ""},
        HostileCase{"HugeCoordinate", "PD" + kHuge + ",1;", ReadBadFormat, "out of range"},
        HostileCase{"HugeRelativeSum", "PR2000000000,0,2000000000,0;", ReadBadFormat,
                    "out of range"},
        HostileCase{"ScaledBeyondRange", "SC0,1,0,1;PD1000000,1;", ReadBadFormat, "out of range"},
        HostileCase{"CircleBeyondDoubles", "CI" + kHuge + ";", ReadBadFormat, "not finite"},
        HostileCase{"ArcSweepBeyondDoubles", "PD;PU1,1;AA0,0," + kHuge + ";", ReadBadFormat,
                    "not finite"},
        HostileCase{"WindowBeyondDoubles", "IW0,0," + kHuge + ",1;", ReadBadFormat, "not finite"},
        HostileCase{"EncodedNumberOfManyDigits",
                    "PE<=" + std::string(100000, 'o') + "\xc0" + Encoded(0) + ";", ReadBadFormat,
                    "out of range"},
        HostileCase{"EncodedHugeFractionalBits",
                    "PE>" + Encoded(1LL << 40) + "<=" + Encoded(5) + Encoded(5) + ";", ReadOk, ""},
        HostileCase{"CirclesBeyondThePointLimit",
                    [] {
                        // Centre and radius are chosen so that X runs from 1 to 1999999999 and
                        // stays within 32 bits; the refusal must then come from the number of
                        // points and not from a coordinate. At half a plot unit of tolerance, one
                        // such circle would take about 99,000 chords.
                        std::string s = "PU1000000000,0;";
                        for (int k = 0; k < 100; ++k) {
                            s += "CI999999999;";
                        }
                        return s;
                    }(),
                    ReadBadSize, "points"},
        HostileCase{"NumberAfterDefaultsAtTheEnd", "PD1,1;PU2,2;DF1", ReadBadFormat, "Bad format"},
        HostileCase{"EscapeDataBeyondTheFile", "\x1b*b99999999999WPD1,1;", ReadOk, ""}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Encoded polylines and the polygon buffer count against the file's point limit like plain
// coordinates.
TEST_F(Hpgl2ReaderTest, EncodedAndPolygonPointsBounded) {
    // 3000 relative steps of 1,1 make 6000 coordinates. They stay small, so the lowered limit of
    // 2000 is the sole reason to refuse them.
    std::string pe = "PE";
    for (int k = 0; k < 3000; ++k) {
        pe += Encoded(1) + Encoded(1);
    }
    pe += ";";
    // The same points are tried drawn directly and collected in the polygon buffer, since both
    // routes have to count.
    for (const std::string& bytes : {pe, "PM0;" + pe + "PM2;EP;"}) {
        PlotReadOptions limited = Reading(true);
        limited.valueLimit = 2000;
        CHpglFile file(limited);
        const ReadOutcome read = ReadBytes(dir, bytes, file);
        EXPECT_EQ(read.status, ReadBadSize);
        EXPECT_EQ(read.failure, TooMuchDrawingText(2000));
        // Counter-check with the limit left as it was: the same bytes must be read, which ties the
        // refusal above to the limit and not to the input.
        CHpglFile enough(Reading(true));
        EXPECT_EQ(ReadBytes(dir, bytes, enough).status, ReadOk);
    }
}

}  // namespace
}  // namespace quorlax::test
