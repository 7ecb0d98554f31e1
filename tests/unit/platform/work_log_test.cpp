/*
 * Tests the work log against the file it leaves on disk. Tests of the writer itself use the
 * fixture's own log; tests of the worklog events open the shared WorkLog() on the same folder,
 * because those functions write there and take no log argument. Either way the lines are read back
 * from log/work.log in a temporary folder. The line form checked is a date and time, two spaces,
 * then the text.
 */
#include "core/platform/work_log.h"
#include "core/platform/text_escape.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/app/settings.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

// The newline ending the last line adds no empty entry, so the number of lines equals the number
// of events written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class WorkLogTest : public test::SettingsTest {
  protected:
    // Read from disk while the log may still be open, so a line must have reached the file by the
    // time Write returns.
    std::string Logged() const { return test::ReadFile(dir.File("log/work.log")); }
    test::TempDir dir;
    CWorkLog log;
};

TEST_F(WorkLogTest, EachEventIsOneDatedLineWhateverTheFileWasCalled) {
    ASSERT_TRUE(log.Open(dir.File("log")));
    EXPECT_EQ(log.Path(), dir.File("log/work.log"));
    // Two treatments meet here: EscapeText turns a name's newline into a visible backslash and n,
    // while a raw newline reaching Write comes out as a space.
    log.Write("File taken: " + EscapeText("two\nlines\t\x01.plt") + " and a\nbreak");
    log.Write("second");
    const std::vector<std::string> lines = Lines(Logged());
    ASSERT_EQ(lines.size(), 2u);
    const std::regex dated(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  .*)");
    EXPECT_TRUE(std::regex_match(lines[0], dated)) << lines[0];
    EXPECT_NE(lines[0].find(R"(two\nlines\t\x01.plt and a break)"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("  second"));
    // Reopened, it appends.
    log.Close();
    // Dropped, not kept for later: the two lines from before plus "third" make the 3 expected
    // below.
    log.Write("while closed");
    ASSERT_TRUE(log.Open(dir.File("log")));
    log.Write("third");
    EXPECT_EQ(Lines(Logged()).size(), 3u);
}

// A reader's reason comes from the file: its control bytes are escaped as a name's are, so that
// a refused drawing cannot move the cursor of whoever reads the log, and a name the reason holds
// escaped already keeps its backslashes as they are.
TEST_F(WorkLogTest, ReasonsFromOutsideAreEscapedAsNamesAre) {
    WorkLog().Open(dir.File("log"));
    SetDisp().Language = 1;
    worklog::FileSetAside("a.dxf", "line 3: layer \x1b[2J\x07 unknown: " + EscapeText("b\nc"),
                          "rejected/a.dxf");
    worklog::JobFailed("p", std::string("bad \x1b]0;title\x07 end"), "");
    worklog::FileNotice("b.svg", "2 text objects not converted: \x1b[31mred");
    WorkLog().Close();
    const std::vector<std::string> lines = Lines(Logged());
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        for (const char c : line) {
            // The cast matters where char is signed: a UTF-8 byte such as 0xE6 would be negative
            // and count as below 0x20.
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
        }
    }
    EXPECT_NE(lines[0].find(R"((line 3: layer \x1B[2J\x07 unknown: b\nc))"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"((bad \x1B]0;title\x07 end))"), std::string::npos) << lines[1];
}

TEST_F(WorkLogTest, EventsAreWordedInTheDisplayLanguage) {
    WorkLog().Open(dir.File("log"));
    SetDisp().Language = 1;
    worklog::FileTaken("a.plt", 1234, 2);
    // The language is looked up at each event, so one open log can hold lines in both.
    SetDisp().Language = 0;
    worklog::FileTaken("a.plt", 1234, 2);
    WorkLog().Close();
    const std::vector<std::string> lines = Lines(Logged());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("File taken: a.plt, 1234 bytes, 2 page(s)")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("接收文件 a.plt，1234 字节，2 页")) << lines[1];
}

TEST_F(WorkLogTest, RotatesBySizeAndKeepsAFewOldFiles) {
    // An event line takes 29 or 30 bytes (19 of time, 2 spaces, the text, a newline), so six fit
    // in 200 and a seventh does not. Forty events need at least seven files, more than the current
    // one and two old ones, so the oldest must go.
    ASSERT_TRUE(log.Open(dir.File("log"), 200, 2));
    for (int i = 0; i < 40; ++i) {
        log.Write("event " + std::to_string(i));
    }
    const std::string current = Logged();
    const std::string older = test::ReadFile(dir.File("log/work.log.1"));
    const std::string oldest = test::ReadFile(dir.File("log/work.log.2"));
    EXPECT_FALSE(FileExists(dir.File("log/work.log.3")));
    EXPECT_LE(current.size(), 200u);
    EXPECT_NE(current.find("event 39"), std::string::npos);
    EXPECT_FALSE(older.empty());
    EXPECT_FALSE(oldest.empty());
    // Nothing is split across files: every file holds whole lines.
    for (const std::string* text : {&current, &older, &oldest}) {
        EXPECT_EQ(text->back(), '\n');
    }
}

TEST_F(WorkLogTest, LinesOfManyThreadsStayWhole) {
    ASSERT_TRUE(log.Open(dir.File("log")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                log.Write("thread " + std::to_string(t) + " event " + std::to_string(i));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const std::vector<std::string> lines = Lines(Logged());
    ASSERT_EQ(lines.size(), 800u);
    const std::regex whole(R"(\S+ \S+  thread \d event \d+)");
    for (const std::string& line : lines) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    }
}

TEST_F(WorkLogTest, AFolderThatCannotBeMadeLogsNothing) {
    // A plain file in the folder's place blocks its creation whatever rights the test runs with.
    test::WriteFile(dir.File("log"), "a file where the folder should be");
    EXPECT_FALSE(log.Open(dir.File("log")));
    EXPECT_FALSE(log.IsOpen());
    log.Write("lost");  // no crash, nothing written
    EXPECT_EQ(test::ReadFile(dir.File("log")), "a file where the folder should be");
}

}  // namespace
}  // namespace quorlax
