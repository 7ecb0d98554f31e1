/*
 * Checks the search for pen selections, SP and a digit, at the head of a plot file.
 * FindPenSelections collects the pens from a byte buffer, PenAnalysisText turns them into a line
 * of text, AnalysePenFile does both for a file, and ShowPenAnalysis puts the result or an error in
 * a message. The tests go through the layers in that order.
 */
#include "core/frame/pen_analysis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_support.h"

namespace quorlax {
namespace {

std::string Analyse(const std::string& bytes) {
    const std::vector<char> found = FindPenSelections(bytes.data(), bytes.size());
    return PenAnalysisText(found);
}

struct ScanCase {
    const char* name;
    std::string bytes;
    std::string text;
};

TEST(PenAnalysis, ScanTable) {
    // The pen number is the character minus '0', which is why '+', '-' and '.' appear as -5, -3
    // and -2. A selection needs four bytes from its S, so "SP1;" counts but ";SP1" does not. After
    // "SS" the scan does not go back to the second S. The list is full at ten pens, so SP0 is
    // missing from the last case.
    const ScanCase cases[] = {
        {"first met order, each once", "SP1;SP4;SP1;SP9;", "Find  SP1, SP4, SP9,"},
        {"lower case", "sp3;", "Find  SP3,"},
        {"mixed case", "sP2;Sp6;", "Find  SP2, SP6,"},
        {"only the first digit", "SP12;", "Find  SP1,"},
        {"signs and point", "SP+;SP-;SP.;", "Find  SP-5, SP-3, SP-2,"},
        {"other characters ignored", "SPa;SP ;SP;", "Find "},
        {"inside label text", "LBHELLO SP2\x03", "Find  SP2,"},
        {"a doubled S hides the selection", "SSP1;", "Find "},
        {"shorter than 4 bytes", "SP1", "Find "},
        {"exactly 4 bytes", "SP1;", "Find  SP1,"},
        {"empty", "", "Find "},
        {"the last three bytes start nothing", ";SP1", "Find "},
        {"ten at most", "SP0;SP1;SP2;SP3;SP4;SP5;SP6;SP7;SP8;SP9;SP+;SP-;",
         "Find  SP0, SP1, SP2, SP3, SP4, SP5, SP6, SP7, SP8, SP9,"},
        {"eleven different, signs first", "SP-;SP9;SP8;SP7;SP6;SP5;SP4;SP3;SP2;SP1;SP0;",
         "Find  SP-3, SP9, SP8, SP7, SP6, SP5, SP4, SP3, SP2, SP1,"},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(Analyse(c.bytes), c.text) << c.name;
    }
}

TEST(PenAnalysis, ReadsOnlyTheHeadOfAFile) {
    test::TempDir dir;
    // Leaves room for exactly two selections of four bytes before the head ends.
    const std::string fill(kPenAnalysisBytes - 8, ';');
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        // SP6 ends exactly at the last byte of the head, SP8 starts right after it.
        {"head edge", fill + "SP2;SP6;SP8;" + std::string(300000, 'x') + "SP3;", "Find  SP2, SP6,"},
        {"selection beyond the head", std::string(kPenAnalysisBytes, ';') + "SP5;", "Find "},
        {"short file", "SP1;SP4;SP1;SP9;", "Find  SP1, SP4, SP9,"},
        {"shorter than 4 bytes", "SP1", "Find "},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("head.plt");
        test::WriteFile(path, c.bytes);
        std::string text;
        ASSERT_EQ(AnalysePenFile(path, &text), 0) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(PenAnalysis, ShowsTheFoundPensOfAFixture) {
    test::MessageRecorder recorder;
    ShowPenAnalysis(test::DataPath("plt/pens_1_4_1_9.plt"));
    // Pens come in the order first met, so the repeated SP1 is not shown again and SP0 stands
    // last.
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Find  SP1, SP4, SP9, SP0,"});
}

TEST(PenAnalysis, RefusesWhatCannotBeOpenedWithoutWaiting) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.plt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe that has no writer would normally block, and /dev/zero never ends, so both
    // must be refused without waiting for data.
    const std::string cases[] = {dir.File("missing.plt"), dir.Path(), fifo, "/dev/zero", ""};
    for (const std::string& path : cases) {
        test::MessageRecorder recorder;
        std::string text = "unchanged";
        EXPECT_EQ(AnalysePenFile(path, &text), -1) << path;
        // On failure the caller's text is left alone.
        EXPECT_EQ(text, "unchanged") << path;
        ShowPenAnalysis(path);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"File open failed!"}) << path;
    }
}

}  // namespace
}  // namespace quorlax
