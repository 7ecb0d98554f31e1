#include "core/platform/work_log_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "core/app/settings.h"
#include "core/platform/work_log.h"
#include "test_support.h"

namespace quorlax {
namespace {

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

class WorkLogLinesTest : public test::SettingsTest {
  protected:
    // The lines the writer logs for one event, in each display language.
    std::vector<std::string> Logged(const std::function<void()>& event) {
        std::vector<std::string> lines;
        for (const int language : {0, 1}) {
            std::remove(dir.File("log/work.log").c_str());
            WorkLog().Open(dir.File("log"));
            SetDisp().Language = language;
            event();
            WorkLog().Close();
            std::istringstream in(test::ReadFile(dir.File("log/work.log")));
            std::string line;
            std::getline(in, line);
            lines.push_back(line);
        }
        SetDisp().Language = 0;
        return lines;
    }
    test::TempDir dir;
};

// A name with what makes splitting hard: a comma, a bracket, Chinese and a line break (which
// the log escapes and the table shows escaped).
const std::string kName = "报表, a (1)\n.plt";
const std::string kShown = "报表, a (1)\\n.plt";

TEST_F(WorkLogLinesTest, EveryEventOfTheWriterSplitsInBothLanguages) {
    struct Case {
        std::function<void(const std::string& label)> log;
        WorkLogEvent event;
        bool job;
    } cases[] = {
        {[](const std::string&) { worklog::FileTaken(kName, 1234, 2); }, WorkLogEvent::FileTaken,
         false},
        {[](const std::string&) { worklog::FileSetAside(kName, "bad data (line 3)", "/r/x.plt"); },
         WorkLogEvent::FileSetAside, false},
        {[](const std::string&) { worklog::FileNotDeleted(kName, "Permission denied"); },
         WorkLogEvent::FileNotDeleted, false},
        {[](const std::string&) { worklog::FileNotMoved(kName, "Read-only file system"); },
         WorkLogEvent::FileNotMoved, false},
        {[](const std::string& l) { worklog::JobStarted(l, 2, true); }, WorkLogEvent::JobStarted,
         true},
        {[](const std::string& l) { worklog::JobFinished(l, 12.5); }, WorkLogEvent::JobFinished,
         true},
        {[](const std::string& l) { worklog::JobFailed(l, "no answer (timeout)", "held 1"); },
         WorkLogEvent::JobFailed, true},
        {[](const std::string& l) { worklog::JobCancelled(l, ""); }, WorkLogEvent::JobCancelled,
         true},
        {[](const std::string& l) { worklog::JobEndNotSeen(l, "", "no (room)"); },
         WorkLogEvent::JobEndNotSeen, true},
        {[](const std::string& l) { worklog::JobEndNotSeen(l, "/a/held/x-interrupted.joblist"); },
         WorkLogEvent::JobEndNotSeen, true},
        {[](const std::string&) { worklog::LinkLost(); }, WorkLogEvent::LinkLost, false},
        {[](const std::string&) { worklog::LinkBack(); }, WorkLogEvent::LinkBack, false},
        {[](const std::string&) { worklog::RecoveryRestored(3); }, WorkLogEvent::RecoveryRestored,
         false},
        {[](const std::string&) { worklog::PagesHeld("a note"); }, WorkLogEvent::Other, false},
    };
    for (const Case& c : cases) {
        // The page label is in the language it was made in, as the job list shows it.
        const std::vector<std::string> lines =
            Logged([&] { c.log(kName + (SetDisp().Language ? "---Page 007" : "---第007页")); });
        for (const std::string& line : lines) {
            const WorkLogEntry e = ParseWorkLogLine(line);
            EXPECT_EQ(e.event, c.event) << line;
            EXPECT_EQ(e.time, line.substr(0, 19));
            EXPECT_EQ(e.text, line.substr(21));
            const bool named = c.event <= WorkLogEvent::JobEndNotSeen;
            EXPECT_EQ(e.file, named ? kShown : "") << line;
            EXPECT_EQ(e.page, c.job ? "007" : "") << line;
        }
    }
}

// A page whose job's end a lost link hid is either kept on its own or left in the list: the
// note says which, one thing only, and the log writes the same words.
TEST_F(WorkLogLinesTest, AnUnseenEndSaysWhereThePageWent) {
    const std::string page = "a---Page 002";
    const std::string path = "/app/held/20270103-interrupted.joblist";
    struct Case {
        std::string heldPath;
        std::string error;
        int language;
        std::vector<std::string> says;
        std::vector<std::string> never;
    } cases[] = {
        {path, "", 0, {"页面已单独保存", path, "核对材料"}, {"保留在列表"}},
        {path, "", 1, {"kept on its own", path, "check the sheet"}, {"stays in the list"}},
        {"", "disk full", 0, {"页面保留在列表中", "面板上确认", "disk full"}, {"单独保存"}},
        {"", "disk full", 1, {"stays in the list", "on its panel", "disk full"}, {"on its own"}},
    };
    for (const Case& c : cases) {
        SetDisp().Language = c.language;
        const std::string note = EndNotSeenNote(page, c.heldPath, c.error);
        SCOPED_TRACE(note);
        EXPECT_NE(note.find(page), std::string::npos);
        for (const std::string& s : c.says) {
            EXPECT_NE(note.find(s), std::string::npos) << s;
        }
        for (const std::string& s : c.never) {
            EXPECT_EQ(note.find(s), std::string::npos) << s;
        }
        WorkLog().Open(dir.File("log"));
        worklog::JobEndNotSeen(page, c.heldPath, c.error);
        WorkLog().Close();
        const std::string logged = test::ReadFile(dir.File("log/work.log"));
        std::remove(dir.File("log/work.log").c_str());
        EXPECT_NE(logged.find(note), std::string::npos) << logged;
    }
    SetDisp().Language = 0;
}

TEST_F(WorkLogLinesTest, ALineOfNoKnownFormIsKeptWhole) {
    for (const std::string line :
         {"", "garbage", "2026-13-0x 10:00:00  File taken: a.plt, 1 bytes, 1 page(s)",
          "2026-01-02 10:00:00 File taken: one space", "2026-01-02 10:00"}) {
        const WorkLogEntry e = ParseWorkLogLine(line);
        EXPECT_EQ(e.event, WorkLogEvent::Other) << line;
        EXPECT_EQ(e.time, "");
        EXPECT_EQ(e.text, line);
    }
    // A known beginning without the rest still names what it can.
    const WorkLogEntry cut = ParseWorkLogLine("2026-01-02 10:00:00  File taken: a.plt");
    EXPECT_EQ(cut.event, WorkLogEvent::FileTaken);
    EXPECT_EQ(cut.file, "a.plt");
    const WorkLogEntry noNumber = ParseWorkLogLine("2026-01-02 10:00:00  Job started: x---Page ");
    EXPECT_EQ(noNumber.file, "x---Page ");
    EXPECT_EQ(noNumber.page, "");
}

TEST(WorkLogFilter, KindsAndSearch) {
    const WorkLogEntry taken =
        ParseWorkLogLine("2026-01-02 10:00:00  File taken: Sign.PLT, 1 bytes, 1 page(s)");
    const WorkLogEntry failed =
        ParseWorkLogLine("2026-01-03 11:00:00  加工失败 标牌---第001页 (超时)");
    const WorkLogEntry lost = ParseWorkLogLine("2026-01-03 12:00:00  Link to the machine lost");
    const WorkLogEntry note = ParseWorkLogLine("2026-01-03 12:00:01  held pages");
    struct Case {
        const WorkLogEntry& entry;
        WorkLogKind kind;
        const char* search;
        bool match;
    } cases[] = {
        {taken, WorkLogKind::All, "", true},       {taken, WorkLogKind::Files, "sign.plt", true},
        {taken, WorkLogKind::Jobs, "", false},     {taken, WorkLogKind::Problems, "", false},
        {taken, WorkLogKind::All, "01-02", true},  {taken, WorkLogKind::All, "01-03", false},
        {failed, WorkLogKind::Jobs, "标牌", true}, {failed, WorkLogKind::Problems, "超时", true},
        {failed, WorkLogKind::Files, "", false},   {lost, WorkLogKind::Link, "LOST", true},
        {lost, WorkLogKind::Problems, "", true},   {note, WorkLogKind::All, "held", true},
        {note, WorkLogKind::Problems, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWorkLog(c.entry, c.kind, c.search), c.match)
            << c.entry.text << " / " << static_cast<int>(c.kind) << " / " << c.search;
    }
}

// Rows newest first; a batch says before it is added how many rows it brings, counting only
// the lines the filter shows; the filter applies to every line kept.
TEST(WorkLogRowsTest, NewestFirstAndTheBatchTellsItsRowsBeforeItIsAdded) {
    WorkLogRows rows;
    rows.SetFilter(WorkLogKind::Link, "");
    WorkLogRows::Batch batch = rows.Read({"2026-01-03 12:00:00  Link to the machine lost",
                                          "2026-01-03 12:00:01  held pages",
                                          "2026-01-03 12:00:02  Link to the machine up"});
    EXPECT_FALSE(batch.reset);
    EXPECT_EQ(batch.added, 2u);
    EXPECT_EQ(rows.Rows(), 0u);
    rows.Add(std::move(batch));
    ASSERT_EQ(rows.Rows(), 2u);
    EXPECT_EQ(rows.Row(0).time, "2026-01-03 12:00:02");
    EXPECT_EQ(rows.Row(1).time, "2026-01-03 12:00:00");
    rows.SetFilter(WorkLogKind::All, "HELD");
    ASSERT_EQ(rows.Rows(), 1u);
    EXPECT_EQ(rows.Row(0).text, "held pages");
    batch = rows.Read({"2026-01-03 12:00:03  Link to the machine lost"});
    EXPECT_EQ(batch.added, 0u);
    rows.Add(std::move(batch));
    EXPECT_EQ(rows.Rows(), 1u);
    EXPECT_EQ(rows.Kept(), 4u);
}

// Past the limit the oldest lines go, down to three quarters of it, and the rows are built anew.
TEST(WorkLogRowsTest, PastTheLimitTheOldestGo) {
    WorkLogRows rows;
    std::vector<std::string> lines;
    for (size_t i = 0; i < WorkLogRows::kMaxEntries; ++i) {
        lines.push_back("note " + std::to_string(i));
    }
    WorkLogRows::Batch batch = rows.Read(lines);
    EXPECT_FALSE(batch.reset);
    rows.Add(std::move(batch));
    EXPECT_EQ(rows.Rows(), WorkLogRows::kMaxEntries);
    batch = rows.Read({"note last"});
    EXPECT_TRUE(batch.reset);
    rows.Add(std::move(batch));
    const size_t kept = WorkLogRows::kMaxEntries - WorkLogRows::kMaxEntries / 4;
    ASSERT_EQ(rows.Rows(), kept);
    EXPECT_EQ(rows.Kept(), kept);
    EXPECT_EQ(rows.Row(0).text, "note last");
    EXPECT_EQ(rows.Row(kept - 1).text,
              "note " + std::to_string(WorkLogRows::kMaxEntries + 1 - kept));
}

class WorkLogTailTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string path = dir.File("work.log");
};

TEST_F(WorkLogTailTest, GivesOnlyTheCompleteLinesAppended) {
    CWorkLogTail tail(path);
    EXPECT_TRUE(tail.ReadNew().empty());  // no file yet
    Append(path, "one\ntwo\nthr");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(tail.ReadNew().empty());
    Append(path, "ee\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"three"}));
    Append(path, "four\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"four"}));
}

TEST_F(WorkLogTailTest, ReadsAReplacedOrShortenedFileFromItsStart) {
    CWorkLogTail tail(path);
    Append(path, "old 1\nold 2\n");
    EXPECT_EQ(tail.ReadNew().size(), 2u);
    // Rotated: the file moves away and a new one begins.
    ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
    EXPECT_TRUE(tail.ReadNew().empty());
    Append(path, "new 1\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"new 1"}));
    // Lines added just before a rotation come before those of the new file.
    Append(path, "last old\n");
    ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
    Append(path, "first new\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"last old", "first new"}));
    // Cut short in place.
    test::WriteFile(path, "n\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"n"}));
}

// A pipe put in the log's place is passed over at once, not waited on for a writer; the log that
// replaces it is read.
TEST_F(WorkLogTailTest, APipeInTheLogsPlaceIsNotWaitedOn) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    CWorkLogTail tail(path);
    auto read = std::async(std::launch::async, [&] { return tail.ReadNew(); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the blocked open go before failing, so that the test ends.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        read.wait();
        ::close(writer);
        FAIL() << "the tail waited on a pipe";
    }
    EXPECT_TRUE(read.get().empty());
    ASSERT_EQ(::unlink(path.c_str()), 0);
    Append(path, "one\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"one"}));
}

TEST_F(WorkLogTailTest, ReadsAtMostTheLimit) {
    // 100 lines of 10 bytes; a limit of 35 bytes gives the last three whole lines.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line %04d\n", i);
        text += line;
    }
    Append(path, text);
    CWorkLogTail tail(path, 35);
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"line 0097", "line 0098", "line 0099"}));
    // More appended than the limit at once: the older part is skipped.
    Append(path, text);
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"line 0097", "line 0098", "line 0099"}));
    // A line longer than the limit is dropped whole, and the next one comes.
    Append(path, std::string(50, 'x'));
    EXPECT_TRUE(tail.ReadNew().empty());
    Append(path, std::string(20, 'x') + "\nshort\n");
    EXPECT_EQ(tail.ReadNew(), (std::vector<std::string>{"short"}));
}

}  // namespace
}  // namespace quorlax
