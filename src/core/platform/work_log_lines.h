#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quorlax {

// What a line of the work log (work_log.h) tells, for showing the log as a table.
enum class WorkLogEvent {
    FileTaken,
    FileSetAside,
    FileNotDeleted,
    FileNotMoved,
    JobStarted,
    JobFinished,
    JobFailed,
    JobCancelled,
    JobEndNotSeen,
    LinkLost,
    LinkBack,
    RecoveryRestored,
    Other,  // notes on held pages and the recovery copy, and lines of no known form
};

// The groups of events the log window filters by.
enum class WorkLogKind {
    All,
    Files,     // a file taken, set aside, not deleted or not moved
    Jobs,      // a job started, finished, failed, cancelled or its end not seen
    Link,      // the link lost or back
    Problems,  // whatever went wrong: files set aside or left, jobs failed or unseen, the link
               // lost, an abnormal end of the last run
};

// One line split into columns. Texts stay as logged: names the log escaped stay escaped.
struct WorkLogEntry {
    std::string time;  // "YYYY-MM-DD HH:MM:SS"; empty for a line without one
    std::string text;  // the event as logged (the whole line for a line without a time)
    WorkLogEvent event = WorkLogEvent::Other;
    std::string file;  // the file of a file event, the page's file of a job event
    std::string page;  // the page number of a job event, as logged ("003")
};

// Reads a line (without its line break) in either display language, whatever the current one.
// A file name ends before the bracketed reason of the events that give one (at the "(" that
// matches the reason's last ")", so brackets in names such as "a (1).plt" and in reasons are
// kept apart); a job's page is the name before the first "---Page NNN" or "---第NNN页" and
// that number.
WorkLogEntry ParseWorkLogLine(std::string_view line);

bool InKind(WorkLogEvent event, WorkLogKind kind);
// Whether the entry is of the kind and holds search (ASCII letters in any case) in its time or
// text; an empty search matches every entry.
bool MatchesWorkLog(const WorkLogEntry& entry, WorkLogKind kind, std::string_view search);

// The lines of the log the window shows, newest first, those of the chosen kind holding the
// search text only. At most kMaxEntries lines are kept; when more come the oldest go, down to
// three quarters of that.
class WorkLogRows {
  public:
    static constexpr size_t kMaxEntries = 20000;

    // Lines read, ready to be added, and what adding them changes in the rows: all of them
    // (reset), or added rows at the top. A view hears of the change before Add makes it.
    struct Batch {
        std::vector<WorkLogEntry> entries;
        bool reset = false;
        size_t added = 0;
    };
    // The lines, in the order they were logged, read for adding.
    Batch Read(const std::vector<std::string>& lines) const;
    void Add(Batch batch);
    // Shows the entries of kind holding search only (see MatchesWorkLog).
    void SetFilter(WorkLogKind kind, std::string search);

    size_t Rows() const { return shown_.size(); }
    // Row 0 is the newest line shown.
    const WorkLogEntry& Row(size_t row) const { return entries_[shown_[shown_.size() - 1 - row]]; }
    size_t Kept() const { return entries_.size(); }

  private:
    void Rebuild();

    std::deque<WorkLogEntry> entries_;  // oldest first
    std::vector<size_t> shown_;         // indices into entries_, oldest first
    WorkLogKind kind_ = WorkLogKind::All;
    std::string search_;
};

// Follows a log file as it grows: each ReadNew gives the complete lines appended since the last
// one, reading only those bytes and at most limit of them (when more came, the older ones are
// skipped). The first read gives the lines of the file's last limit bytes. The file read is
// held open, so that when the log is rotated (the path then names a new file) the rest of the
// old one is read before the new one is read from its start; a file cut short is read anew
// from its start, and a missing file gives nothing until it appears. A line longer than limit
// is dropped.
class CWorkLogTail {
  public:
    static constexpr size_t kDefaultLimit = size_t{1} << 20;

    explicit CWorkLogTail(std::string path, size_t limit = kDefaultLimit);
    CWorkLogTail(const CWorkLogTail&) = delete;
    CWorkLogTail& operator=(const CWorkLogTail&) = delete;
    ~CWorkLogTail();

    std::vector<std::string> ReadNew();
    const std::string& Path() const { return path_; }

  private:
    // Opens the file the path names now; false when there is none.
    bool OpenPath(bool first);
    // Appends the complete lines added to the held file since the last read.
    void ReadHeld(std::vector<std::string>& lines);

    std::string path_;
    size_t limit_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    off_t offset_ = 0;
    bool seen_ = false;  // a file was read before (the first one's start is skipped when long)
    // The start of a line whose end has not been written yet.
    std::string pending_;
    // Set after a skip: the bytes up to the next line break are the rest of a line cut off.
    bool skipToLineStart_ = false;
};

}  // namespace quorlax
