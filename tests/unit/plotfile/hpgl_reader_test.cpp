/*
 * Checks that the plot file reader turns commands into the right records, keeps the right state
 * and refuses bad input with a status and a reason. Tests hand bytes or a path to a CHpglFile,
 * then compare its records as text, or look at the pen position and label settings left in
 * State(). The table-driven tests cover command syntax, rounding, page spans, chunk ends, file
 * size and label direction. The others cover limits on values and records, files that cannot be
 * opened, and reuse of one reader for several files.
 */
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

// Shared base of the reader tests. Input passed through it needs at least 10 bytes, since a
// shorter file is refused for its size before its commands matter; that is why short inputs
// elsewhere are padded with spaces.
class HpglReaderTest : public SettingsTest {
  protected:
    // Reads the bytes with a new reader, so no state carries over from an earlier call, and
    // returns the records as text. A failed status is reported with the input but does not stop
    // the test.
    std::string Records(const std::string& bytes) {
        CHpglFile file;
        EXPECT_EQ(ReadBytes(dir, bytes, file).status, ReadOk) << bytes;
        return RecordText(file);
    }
    TempDir dir;
};

// One row of the scan table. The expected text uses M for a move, D for a draw, P for a pen, L for
// a line type and N for a new page, each followed by its values. The input is a std::string
// because some rows are built from long runs of one digit.
struct ScanCase {
    const char* name;
    std::string input;
    const char* records;
};

class HpglScanTest : public HpglReaderTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(HpglScanTest, ProducesRecords) {
    EXPECT_EQ(Records(GetParam().input), GetParam().records);
}

// Halves round upwards, so 2.5 gives 3 but -2.5 gives -2. A number ends at the first character
// that does not fit: in "1-2,3.7.9" the values are 1 and 3.7, drawn as 1,4. LargestPage runs from
// -1073741824 to 1073741823, a span of 2147483647, which is exactly the most a page can hold. The
// span is taken page by page, so two pages at opposite ends of the range still pass. Each PD
// writes its own move to the current position, which is why consecutive PD commands show a
// repeated point.
INSTANTIATE_TEST_SUITE_P(
    Commands, HpglScanTest,
    ::testing::Values(
        ScanCase{"PolylinesFromCurrentPosition", "PU100,100;PD200,100,200,200;PD300,300;",
                 "M 100,100 D 200,100,200,200 M 200,200 D 300,300"},
        ScanCase{"LowerCase", "pu10,10;pd20,20;", "M 10,10 D 20,20"},
        ScanCase{"FirstDrawFromOrigin", "PD100,100;", "M 0,0 D 100,100"},
        ScanCase{"LastUnpairedValueIgnoredByPD", "PD1,2,3;PU;", "M 0,0 D 1,2"},
        ScanCase{"PUTakesLastTwoValues", "PU1,2,3;PD4,4;", "M 2,3 D 4,4"},
        ScanCase{"PAMovesWithPenUpDrawsWithPenDown", "PU;PA10,10;PD;PA20,20,30,30;",
                 "M 10,10 D 20,20,30,30"},
        ScanCase{"PAWithOneValueDoesNothing", "PD;PA5;PA6,6;", "M 0,0 D 6,6"},
        ScanCase{"NumberStopsAtMisfit", "PD1-2,3.7.9;", "M 0,0 D 1,4"},
        ScanCase{"LoneSignAndBarePoint", "PU;PD-,+.5;", "M 0,0 D 0,1"},
        ScanCase{"RoundHalfUp", "PU 2.5 , -2.5 ;PD1,1;", "M 3,-2 D 1,1"},
        ScanCase{"SeparatorRunsAddNothing", "PD 1 ,, , 2 ;", "M 0,0 D 1,2"},
        ScanCase{"LongZeroPrefix", "PD" + std::string(2000, '0') + "12.5,0.0000000001;",
                 "M 0,0 D 13,0"},
        ScanCase{"LargestPage", "PU-1073741824.5,1073741823.4;PD1073741823,-1073741824;",
                 "M -1073741824,1073741823 D 1073741823,-1073741824"},
        ScanCase{"PagesSpanEachOnTheirOwn",
                 "PU-2147483648.5,0;PD-2147483000,1;PG;PU2147483647.4,0;PD2147483000,1;",
                 "M -2147483648,0 D -2147483000,1 N M 2147483647,0 D 2147483000,1"},
        ScanCase{"HugePenNumberStaysTheDesignsOne", "SP" + std::string(400, '9') + ";", "P 1"},
        ScanCase{"SelectPen", "SP9;SP;SP4.5;", "P 9 P 0 P 5"},
        ScanCase{"LineType", "LT;LT0;LT1;LT2,0;", "L 0 L 0 L 1 L 0"},
        ScanCase{"PageBreaks", "PG;FR;PG;PG", "N N N N"},
        ScanCase{"UnknownCommandsIgnored", "AA1,2;PR10,10;CI5;XY;", ""},
        ScanCase{"LetterEndsCommand", "PU10,10PD20,20", "M 10,10 D 20,20"},
        ScanCase{"EscSkipsFourBytes", "PD1,1\x1b.(;;PD2,2;", "M 0,0 D 1,1 M 1,1 D 2,2"},
        ScanCase{"EscBetweenCommands", "SP1;\x1bSP9;SP2;", "P 1 P 2"},
        ScanCase{"LoneLetterDropped", "P1U;PD5,5;", "M 0,0 D 5,5"},
        ScanCase{"InAndDfResetAndMarkLineType", "IN;PD1,1;DF;IN;PD5,5;",
                 "M 0,0 D 1,1 L L M 0,0 D 5,5"},
        ScanCase{"DfEndedByLetter", "PD1,1;DFSP2;", "M 0,0 D 1,1 L P 2"},
        ScanCase{"OpenCommandCompletedAtEnd", "SP1;PD7,8,9", "P 1 M 0,0 D 7,8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The PU has no terminator, so only the end of the input can complete it. No draw follows to show
// the new position in a record, hence the look at State().
TEST_F(HpglReaderTest, EndOfInputCompletesPenUp) {
    CHpglFile file;
    ASSERT_EQ(ReadBytes(dir, "SP1;PU100,200", file).status, ReadOk);
    EXPECT_EQ(file.State().curX, 100);
    EXPECT_EQ(file.State().curY, 200);
}

// Numbers, ESC skips and label continuations behave the same wherever a 1000-byte chunk ends.
class HpglChunkTest : public HpglReaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(HpglChunkTest, BoundaryChangesNothing) {
    // The literal is split after the ESC because the letters a to d are hex digits and would
    // otherwise be read as part of the \x1b escape.
    const std::string body =
        "PD12345,678;\x1b"
        "abcdSP9;DT#,LBxy#LBz#PU;PD-4.75,3;";
    // The expected text comes from the same commands read well inside one chunk, so the test
    // compares two reads instead of a fixed string.
    const std::string expected = Records("SP1;" + body);
    // Places the body so that its first bytes straddle the chunk end.
    const std::string padded = "SP1;" + std::string(static_cast<size_t>(GetParam()), ' ') + body;
    // The padding is only spaces between commands, which add no records; a difference can
    // therefore come only from where the chunk ends.
    EXPECT_EQ(Records(padded), expected);
}

// With "SP1;" in front, the body starts at offsets 980 to 1003. The chunk end at 1000 thus moves
// from 20 bytes into the body back to its first byte, passing through the coordinates, the ESC and
// the bytes it skips; the last few offsets put the whole body in the second chunk.
INSTANTIATE_TEST_SUITE_P(Offsets, HpglChunkTest, ::testing::Range(976, 1000));

TEST_F(HpglReaderTest, NumberStraddlingChunkEndIsWhole) {
    std::string input = "PD";
    // The "PD" and 994 spaces fill offsets 0 to 995, so "1234" ends the first chunk and "56" opens
    // the second. A reader that closed the number at the chunk end would give 1234 and 56 as two
    // values.
    input += std::string(996 - input.size(), ' ');
    input += "123456,7;";  // digits at offsets 996..1001
    ASSERT_EQ(input.substr(996, 6), "123456");
    EXPECT_EQ(Records(input), "M 0,0 D 123456,7");
}

// A file size in bytes and the status expected for it.
struct SizeCase {
    size_t size;
    int status;
};

class HpglSizeTest : public HpglReaderTest, public ::testing::WithParamInterface<SizeCase> {};

// A file of nothing but semicolons holds no commands and reads without error, so the size alone
// decides the status.
TEST_P(HpglSizeTest, Status) {
    CHpglFile file;
    EXPECT_EQ(ReadBytes(dir, std::string(GetParam().size, ';'), file).status, GetParam().status);
}

// Both limits are inclusive: 10 and 8000000 bytes are read, while 9 and 8000001 are refused.
INSTANTIATE_TEST_SUITE_P(Sizes, HpglSizeTest,
                         ::testing::Values(SizeCase{0, ReadBadSize}, SizeCase{9, ReadBadSize},
                                           SizeCase{10, ReadOk}, SizeCase{8000000, ReadOk},
                                           SizeCase{8000001, ReadBadSize}));

// The reason given with a refusal names what was wrong, with the figures the operator needs,
// in the display language; a read that succeeds leaves none.
TEST_F(HpglReaderTest, RefusalSaysWhy) {
    struct Case {
        std::string bytes;
        int language;
        const char* says;
    };
    const Case cases[] = {
        {std::string(9, ';'), 1, "The file has only 9 bytes: not a plot file"},
        {std::string(8000001, ';'), 1,
         "The file has 8000001 bytes, over the plot file limit of 8000000 bytes"},
        {std::string(8000001, ';'), 0, "文件有 8000001 字节，超过绘图文件的上限 8000000 字节"},
        {"DF1;PU0,0;", 1, "Bad format"},
        {"PU0,0;PD10,10;", 1, ""},
    };
    for (const Case& c : cases) {
        // The language has to be set before the read, because the reason comes back as finished
        // text. Here 1 gives English and 0 gives Chinese.
        SetDisp().Language = c.language;
        CHpglFile file;
        // The whole reason must match, and the empty string stands for a read that succeeded. Only
        // the first 20 bytes of the input are printed, since some cases are 8000001 bytes long.
        EXPECT_EQ(ReadBytes(dir, c.bytes, file).failure, c.says) << c.bytes.substr(0, 20);
    }
    CHpglFile missing;
    SetDisp().Language = 1;
    const ReadOutcome read = missing.Read(dir.File("no-such.plt"));
    EXPECT_EQ(read.status, ReadOpenFailed);
    EXPECT_NE(read.failure.find("Cannot open the file"), std::string::npos);
}

// Label text can multiply a file's size many times over in strokes; past the limits the file
// is refused instead of exhausting memory.
TEST_F(HpglReaderTest, TooManyRecordsIsBadSize) {
    std::string labels;
    for (int i = 0; i < 40; ++i) {
        labels += "LB\xD6\xD0\xCE\xC4\x03;";
    }
    CHpglFile file;
    // This first read, under the default limits, only measures how many values and records the
    // labels produce. The limits below are set from these figures, so the test does not depend on
    // how many strokes the font uses.
    ASSERT_EQ(ReadBytes(dir, "PU100,100;" + labels, file).status, ReadOk);
    const size_t values = file.Records().ValueCount();
    const size_t records = file.Records().size();
    auto limited = [](size_t valueLimit, size_t recordLimit) {
        PlotReadOptions options;
        options.valueLimit = valueLimit;
        options.recordLimit = recordLimit;
        return options;
    };
    // Limits equal to the measured figures must still pass: a file is refused only when it goes
    // beyond a limit, not when it reaches it.
    CHpglFile atLimits(limited(values, records));
    EXPECT_EQ(ReadBytes(dir, "PU100,100;" + labels, atLimits).status, ReadOk);
    // One value fewer than needed is enough for a refusal, while the record limit is left where it
    // just passes, so that only the value limit can be the cause.
    CHpglFile pastValues(limited(values - 1, records));
    SetDisp().Language = 1;
    const ReadOutcome read = ReadBytes(dir, "PU100,100;" + labels, pastValues);
    EXPECT_EQ(read.status, ReadBadSize);
    // The limit counts values but the message counts points, at two values each and rounded down:
    // a limit of 99 values would be told as 49 points.
    EXPECT_EQ(read.failure, "The drawing has more than " + std::to_string((values - 1) / 2) +
                                " points, the limit for one file");
    // The reverse case: values just fit and records are one short.
    CHpglFile pastRecords(limited(values, records - 1));
    EXPECT_EQ(ReadBytes(dir, "PU100,100;" + labels, pastRecords).status, ReadBadSize);
}

// A coordinate that does not fit 32 bits, a page whose width or height does not (moving it to
// zero would wrap), an infinite or over-long number refuses the file with the number and the
// limit, instead of wrapping or silently becoming 1; nothing of it is kept.
TEST_F(HpglReaderTest, NumbersBeyondTheModelRefuseTheFile) {
    SetDisp().Language = 1;
    const std::string range = "out of range: coordinates reach at most \u00b12147483647 plot units";
    struct Case {
        std::string bytes;
        int status;
        std::string says;
    };
    // Spans are one coordinate minus the other: from -1073741824 to 1073741824 is 2147483648, one
    // more than a page can hold. Rounding comes before the range check, so 2147483647.5 is refused
    // as 2147483648. Runs of 320 or 400 nines exceed what a double can hold and are told as having
    // too many digits, whereas 1 followed by 30 zeros is finite and is printed as 1e+30.
    const Case cases[] = {
        // Both corners fit in 32 bits, but the page between them does not.
        {"PU-2147483648,-2147483648;PD2147483647,2147483647;", ReadBadFormat,
         "Page 1: in X it spans 4294967295 plot units, more than the 2147483647 a page can hold"},
        {"PU-1073741824,0;PD1073741824,5;", ReadBadFormat,
         "Page 1: in X it spans 2147483648 plot units"},
        {"PD1,1;PG;PU0,-1073741825;PD1,1073741823;", ReadBadFormat,
         "Page 2: in Y it spans 2147483648 plot units"},
        {"PD3000000000,-3000000000;", ReadBadFormat, "Coordinate 3000000000 " + range},
        {"PU2147483647.5,0;PD1,1;", ReadBadFormat, "Coordinate 2147483648 " + range},
        {"PU0,-2147483649;PD1,1;", ReadBadFormat, "Coordinate -2147483649 " + range},
        {"PD" + std::string(400, '9') + ",7;", ReadBadFormat,
         "Coordinate (a number of too many digits) out of range"},
        {"PD1,1" + std::string(30, '0') + ";", ReadBadFormat, "Coordinate 1e+30 out of range"},
        {"PD;PA5," + std::string(320, '9') + ";", ReadBadFormat,
         "Coordinate (a number of too many digits) out of range"},
        // The last command is completed at the end of the file: still refused.
        {"PU0,0;PD1,1;PU5,9999999999", ReadBadFormat, "Coordinate 9999999999 out of range"},
        {"SI" + std::string(400, '9') + ",1;LBA\x03;", ReadBadFormat,
         "Character size (SI) is not a finite number"},
        // Label strokes beyond the range, from a large size at a position near its edge.
        {"PU2147483000,0;SI3,3;LBAB\x03;", ReadBadFormat,
         "Label text reaches beyond the coordinate range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        CHpglFile file;
        const ReadOutcome read = ReadBytes(dir, c.bytes, file);
        EXPECT_EQ(read.status, c.status);
        // rfind with position 0 tests whether the reason starts with the expected text. Several
        // cases give only the beginning of the message.
        EXPECT_EQ(read.failure.rfind(c.says, 0), 0u) << read.failure;
    }
}

// The densest file of coordinates the size limit allows ("PD1,1" gives a move and a draw point
// in five bytes) stays below the point limit: only label text can reach it.
TEST_F(HpglReaderTest, PointLimitLiesAboveEveryFileOfCoordinates) {
    std::string dense;
    dense.reserve(static_cast<size_t>(kMaxPlotFileSize));
    // Only whole commands are added, so the file never exceeds the limit. No separators are
    // needed, because the P of the next command ends the one before it and the end of the file
    // completes the last.
    while (dense.size() + 5 <= static_cast<size_t>(kMaxPlotFileSize)) {
        dense += "PD1,1";
    }
    CHpglFile file;
    const ReadOutcome read = ReadBytes(dir, dense, file);
    ASSERT_EQ(read.status, ReadOk) << read.failure;
    // Each five-byte command gives a move and a draw of two values each. A file of 8000000 bytes
    // would hold 1600000 commands and so 6400000 values.
    EXPECT_EQ(file.Records().ValueCount(), dense.size() / 5 * 4);
    EXPECT_LT(file.Records().ValueCount(), kMaxRecordValues);
}

// DF takes no number. A lone minus sign already counts as one, while spaces before the semicolon
// do not.
TEST_F(HpglReaderTest, NumberAfterDfIsBadFormat) {
    CHpglFile file;
    EXPECT_EQ(ReadBytes(dir, "PD1,1;DF1;PD2,2;", file).status, ReadBadFormat);
    EXPECT_EQ(ReadBytes(dir, "PD1,1;DF -;    ", file).status, ReadBadFormat);
    EXPECT_EQ(ReadBytes(dir, "PD1,1;DF ;PD2,2;", file).status, ReadOk);
}

// A missing file, a directory and a named pipe all give the same status.
TEST_F(HpglReaderTest, UnopenableFilesAreStatusOne) {
    CHpglFile file;
    EXPECT_EQ(file.Read(dir.File("missing.plt")).status, ReadOpenFailed);
    EXPECT_EQ(file.Read(dir.Path()).status, ReadOpenFailed);
    const std::string fifo = dir.File("pipe.plt");
    // The mode lets the owner read and write the pipe, so the refusal does not come from
    // permissions. Nothing ever writes to it, and a plain blocking open for reading would wait for
    // a writer forever and hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(file.Read(fifo).status, ReadOpenFailed);  // and does not block
}

TEST_F(HpglReaderTest, FileStillOpenForWritingIsNotRead) {
    const std::string path = dir.File("growing.plt");
    std::ofstream writer(path, std::ios::binary);
    // The flush puts all 16 bytes into the file. It is then long enough and well formed, so the
    // refusal can only come from the writer still having it open.
    writer << "PU0,0;PD100,100;" << std::flush;
    CHpglFile file;
    EXPECT_EQ(file.Read(path).status, ReadOpenFailed);
    EXPECT_TRUE(file.Records().empty());
    writer.close();
    // The same reader and path succeed once the writer has closed, which shows that the earlier
    // refusal leaves nothing behind in the reader.
    EXPECT_EQ(file.Read(path).status, ReadOk);
}

TEST_F(HpglReaderTest, ReadResetsStateBetweenFiles) {
    CHpglFile file;
    // Moves the position and changes character size, terminator and label origin, so that anything
    // surviving into the next read would show.
    ASSERT_EQ(ReadBytes(dir, "PU5,5;PD6,6;SI1,2;DT#;LO5;", file).status, ReadOk);
    ASSERT_EQ(ReadBytes(dir, "PD1,1;          ", file).status, ReadOk);
    // The draw starts at 0,0 and not at the 6,6 where the first file ended, and the first file's
    // records are gone. The checks below expect the defaults again: terminator 3, origin 1 and
    // height 0.375.
    EXPECT_EQ(RecordText(file), "M 0,0 D 1,1");
    EXPECT_EQ(file.State().labelTerminator, 3);
    EXPECT_EQ(file.State().label.origin, 1);
    EXPECT_DOUBLE_EQ(file.State().label.charHeight, 0.375);
}

// Commands to run after the common prefix, with the label direction in degrees and the label
// origin they must leave.
struct StateCase {
    const char* input;
    double direction;
    int origin;
};

class HpglLabelStateTest : public HpglReaderTest,
                           public ::testing::WithParamInterface<StateCase> {};

TEST_P(HpglLabelStateTest, DirectionAndOrigin) {
    CHpglFile file;
    // The prefix sets 45 degrees and origin 7, neither of which is a default, so each row shows
    // whether a command changed, reset or kept a setting. It is also 10 bytes long, which keeps
    // even the shortest row above the smallest file size.
    ASSERT_EQ(ReadBytes(dir, std::string("DI1,1;LO7;") + GetParam().input, file).status, ReadOk);
    EXPECT_NEAR(file.State().label.direction, GetParam().direction, 1e-9) << GetParam().input;
    EXPECT_EQ(file.State().label.origin, GetParam().origin) << GetParam().input;
}

// DI and DR without values go back to 0 degrees, but a zero vector, or three values for DR, keeps
// the 45 already set. An LO value of 0, 10 or 20, or none at all, gives origin 1 and does not keep
// the 7; 4.5 rounds to 5. DF and IN reset both settings.
INSTANTIATE_TEST_SUITE_P(Commands, HpglLabelStateTest,
                         ::testing::Values(StateCase{"DI0,-1;", -90, 7},
                                           StateCase{"DI-1,0;", 180, 7}, StateCase{"DI;", 0, 7},
                                           StateCase{"DI0,0;", 45, 7}, StateCase{"DR0,5;", 90, 7},
                                           StateCase{"DR0,-5;", -90, 7},
                                           StateCase{"DR-3,0;", 180, 7}, StateCase{"DR2,0;", 0, 7},
                                           StateCase{"DR1,1;", 45, 7}, StateCase{"DR1,0,0;", 45, 7},
                                           StateCase{"DR;", 0, 7}, StateCase{"LO10;", 45, 1},
                                           StateCase{"LO0;", 45, 1}, StateCase{"LO20;", 45, 1},
                                           StateCase{"LO;", 45, 1}, StateCase{"LO19;", 45, 19},
                                           StateCase{"LO4.5;", 45, 5}, StateCase{"DF;", 0, 1},
                                           StateCase{"IN;", 0, 1}));

TEST_F(HpglReaderTest, CharacterSize) {
    CHpglFile file;
    ASSERT_EQ(ReadBytes(dir, "SI1,2;     ", file).status, ReadOk);
    EXPECT_DOUBLE_EQ(file.State().label.charWidth, 1);
    EXPECT_DOUBLE_EQ(file.State().label.charHeight, 2);
    // An SI with a single value does not keep the 1 by 2 set just before it: both sizes return to
    // their defaults.
    ASSERT_EQ(ReadBytes(dir, "SI1,2;SI3; ", file).status, ReadOk);
    EXPECT_DOUBLE_EQ(file.State().label.charWidth, 0.285);
    EXPECT_DOUBLE_EQ(file.State().label.charHeight, 0.375);
}

TEST_F(HpglReaderTest, TerminatorDefinition) {
    struct Case {
        const char* input;
        int terminator;
    };
    // DT without a character, like DF, restores terminator 3. The control byte 5 is not accepted
    // and leaves '#' in force, yet a line feed is. The trailing spaces bring each input up to the
    // smallest size the reader accepts.
    const Case cases[] = {{"DT#;       ", '#'},    {"DT#,1;     ", '#'}, {"DT#;DT;    ", 3},
                          {"DT#;DT\x05;   ", '#'}, {"DT#;DF;    ", 3},   {"DT\n;       ", '\n'}};
    for (const Case& c : cases) {
        CHpglFile file;
        ASSERT_EQ(ReadBytes(dir, c.input, file).status, ReadOk) << c.input;
        EXPECT_EQ(file.State().labelTerminator, c.terminator) << c.input;
    }
    // The byte after the terminator (or after its comma) starts the next command.
    EXPECT_EQ(Records("DT#SP4;    "), "P 4");
    EXPECT_EQ(Records("DT#,SP4;   "), "P 4");
}

}  // namespace
}  // namespace quorlax::test
