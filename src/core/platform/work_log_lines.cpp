/*
 * Turns work log lines back into time, event, file and page, filters them into rows, and follows
 * the log file as it grows. CWorkLogTail::ReadNew yields the complete lines added since the last
 * call, also across a rotation. WorkLogRows::Read parses such lines into a batch without changing
 * the rows, and Add then takes the batch in; the filter and the entries must not change between
 * the two, since the batch was judged against them. ParseWorkLogLine depends on the exact wording
 * that work_log.cpp writes.
 */
#include "core/platform/work_log_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace quorlax {

namespace {

// How the text of each event begins, in Chinese and in English (work_log.cpp).
struct Prefix {
    WorkLogEvent event;
    std::string_view zh;
    std::string_view en;
};
// Must equal the beginnings written by work_log.cpp byte for byte, trailing spaces and colons
// included, in both languages. No beginning here is the start of another, so the order of the
// table does not decide a match. A line that begins with none of them still gets its time and
// text.
constexpr Prefix kPrefixes[] = {
    {WorkLogEvent::FileTaken, "接收文件 ", "File taken: "},
    {WorkLogEvent::FileSetAside, "文件已移开 ", "File set aside: "},
    {WorkLogEvent::FileNotDeleted, "文件无法删除，不会再次接收：",
     "File cannot be deleted and is not taken again: "},
    {WorkLogEvent::FileNotMoved, "文件被拒绝且无法移开，不会再次读取：",
     "File refused and it cannot be set aside; it is not read again: "},
    {WorkLogEvent::JobStarted, "开始加工 ", "Job started: "},
    {WorkLogEvent::JobFinished, "加工完成 ", "Job finished: "},
    {WorkLogEvent::JobFailed, "加工失败 ", "Job failed: "},
    {WorkLogEvent::JobCancelled, "加工已取消 ", "Job cancelled: "},
    {WorkLogEvent::JobEndNotSeen, "连接中断期间未看到加工结束，页面保留在列表中：",
     "The job's end was not seen while the link was lost; the page stays in the list: "},
    {WorkLogEvent::JobEndNotSeen, "连接中断期间未看到加工结束，页面已单独保存：",
     "The job's end was not seen while the link was lost; the page is kept on its own: "},
    {WorkLogEvent::LinkLost, "与机器的连接中断", "Link to the machine lost"},
    {WorkLogEvent::LinkBack, "与机器已连接", "Link to the machine up"},
    {WorkLogEvent::RecoveryRestored, "上次运行异常结束，已恢复的页数：",
     "The previous run ended abnormally; pages restored: "},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "YYYY-MM-DD HH:MM:SS" followed by two spaces.
bool HasTime(std::string_view line) {
    // A 'd' stands for a digit, any other character for itself. Only the form is checked, not the
    // ranges, so a month of 99 passes. The 21 characters are what ParseWorkLogLine relies on when
    // it cuts at 19 and 21.
    static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd  ";
    if (line.size() < kForm.size()) {
        return false;
    }
    for (size_t i = 0; i < kForm.size(); ++i) {
        if (kForm[i] == 'd' ? !IsDigit(line[i]) : line[i] != kForm[i]) {
            return false;
        }
    }
    return true;
}

std::string_view Before(std::string_view s, size_t at) {
    return at == std::string_view::npos ? s : s.substr(0, at);
}

// The name before the bracketed reason that ends rest: the "(" matching the last ")", so that
// brackets in the reason and in the name both stay where they belong.
std::string_view NameBeforeReason(std::string_view rest) {
    // No closing bracket at the end, as in a line cut short: the last " (" is the best place left
    // to cut.
    if (!rest.ends_with(')')) {
        return Before(rest, rest.rfind(" ("));
    }
    int depth = 0;
    // Runs from the end and counts brackets. In "a (1).plt (cannot read (5))" the depth goes to 2,
    // drops to 1 at "(5" and to 0 at "(cannot", so the name is "a (1).plt"; the "(1)" is not
    // reached.
    for (size_t i = rest.size(); i-- > 0;) {
        if (rest[i] == ')') {
            ++depth;
        } else if (rest[i] == '(' && --depth == 0) {
            return i > 0 && rest[i - 1] == ' ' ? rest.substr(0, i - 1) : rest.substr(0, i);
        }
    }
    return Before(rest, rest.rfind(" ("));
}

// A job's page label, "NAME---Page 003" or "NAME---第003页", split into the name and number.
void SplitPageLabel(std::string_view rest, WorkLogEntry& entry) {
    // Moves on by one character, not three, so that a run of four dashes still works: in
    // "a----Page 003" the match at 1 is followed by "-Page", the one at 2 by "Page 003", and the
    // file is "a-". A "---" inside the name is passed over in the same way when no page label
    // follows it.
    for (size_t at = rest.find("---"); at != std::string_view::npos;
         at = rest.find("---", at + 1)) {
        std::string_view tail = rest.substr(at + 3);
        std::string_view close;
        if (tail.starts_with("Page ")) {
            tail.remove_prefix(5);
        } else if (tail.starts_with("第")) {
            // size() counts bytes, and this character takes more than one in UTF-8.
            tail.remove_prefix(std::string_view("第").size());
            close = "页";
        } else {
            continue;
        }
        size_t n = 0;
        while (n < tail.size() && IsDigit(tail[n])) {
            ++n;
        }
        // In English close is empty and starts_with is true for it, so only the digits are
        // required. Text after the label, such as the copies or the reason, is ignored.
        if (n == 0 || !tail.substr(n).starts_with(close)) {
            continue;
        }
        entry.file = rest.substr(0, at);
        // Kept as text, with its leading zeros: "003".
        entry.page = tail.substr(0, n);
        return;
    }
    // No label found: the whole rest stands as the file.
    entry.file = rest;
}

// rest is the text after the recognized beginning. english must be the language of that beginning,
// as the separators differ with it and not with the current display language.
void SplitColumns(std::string_view rest, bool english, WorkLogEntry& entry) {
    switch (entry.event) {
        case WorkLogEvent::FileTaken: {
            // "NAME, 1234 bytes, 2 page(s)": the name ends at the separator before the size.
            const std::string_view sep = english ? ", " : "，";
            const size_t size = rest.rfind(english ? " bytes, " : " 字节，");
            // In "a, b.plt, 1234 bytes, 2 page(s)" the size mark is at 14 and the last ", " up to
            // there at 8, which gives "a, b.plt"; a search from the front would stop at "a".
            entry.file =
                size == std::string_view::npos ? rest : Before(rest, rest.rfind(sep, size));
            break;
        }
        case WorkLogEvent::FileSetAside:
            // The place is cut off first, so that what NameBeforeReason gets ends with the
            // reason's bracket.
            entry.file =
                NameBeforeReason(Before(rest, rest.rfind(english ? ", now at " : "，现在位于 ")));
            break;
        case WorkLogEvent::FileNotDeleted:
        case WorkLogEvent::FileNotMoved:
            entry.file = NameBeforeReason(rest);
            break;
        case WorkLogEvent::JobStarted:
        case WorkLogEvent::JobFinished:
        case WorkLogEvent::JobFailed:
        case WorkLogEvent::JobCancelled:
        case WorkLogEvent::JobEndNotSeen:
            SplitPageLabel(rest, entry);
            break;
        // The link and recovery events name no file.
        default:
            break;
    }
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ignores case for A to Z only. Other bytes must be equal, so Chinese text is compared as it is.
bool ContainsFolded(std::string_view text, std::string_view search) {
    return std::search(text.begin(), text.end(), search.begin(), search.end(),
                       [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }) != text.end();
}

}  // namespace

// A line without the expected time, such as a fragment, is kept whole in text with no event looked
// for. Otherwise text holds everything after the time, even when file and page are also filled in.
WorkLogEntry ParseWorkLogLine(std::string_view line) {
    WorkLogEntry entry;
    if (!HasTime(line)) {
        entry.text = line;
        return entry;
    }
    entry.time = line.substr(0, 19);
    const std::string_view text = line.substr(21);
    entry.text = text;
    for (const Prefix& p : kPrefixes) {
        // Both languages are tried for every line, since one log may hold lines from before and
        // after a change of the display language.
        for (const bool english : {false, true}) {
            const std::string_view prefix = english ? p.en : p.zh;
            if (text.starts_with(prefix)) {
                entry.event = p.event;
                SplitColumns(text.substr(prefix.size()), english, entry);
                return entry;
            }
        }
    }
    return entry;
}

bool InKind(WorkLogEvent event, WorkLogKind kind) {
    switch (kind) {
        case WorkLogKind::All:
            return true;
        case WorkLogKind::Files:
            return event == WorkLogEvent::FileTaken || event == WorkLogEvent::FileSetAside ||
                   event == WorkLogEvent::FileNotDeleted || event == WorkLogEvent::FileNotMoved;
        case WorkLogKind::Jobs:
            return event == WorkLogEvent::JobStarted || event == WorkLogEvent::JobFinished ||
                   event == WorkLogEvent::JobFailed || event == WorkLogEvent::JobCancelled ||
                   event == WorkLogEvent::JobEndNotSeen;
        case WorkLogKind::Link:
            return event == WorkLogEvent::LinkLost || event == WorkLogEvent::LinkBack;
        // Overlaps the other kinds: a failed job counts under Jobs and here. LinkBack is left out,
        // and RecoveryRestored appears under no narrower kind than this.
        case WorkLogKind::Problems:
            return event == WorkLogEvent::FileSetAside || event == WorkLogEvent::FileNotDeleted ||
                   event == WorkLogEvent::FileNotMoved || event == WorkLogEvent::JobFailed ||
                   event == WorkLogEvent::JobEndNotSeen || event == WorkLogEvent::LinkLost ||
                   event == WorkLogEvent::RecoveryRestored;
    }
    return false;
}

bool MatchesWorkLog(const WorkLogEntry& entry, WorkLogKind kind, std::string_view search) {
    if (!InKind(entry.event, kind)) {
        return false;
    }
    // The empty search is tested first because ContainsFolded finds nothing in an empty text, not
    // even an empty search. Time and text are searched apart, so a search running from one into
    // the other does not match.
    return search.empty() || ContainsFolded(entry.time, search) ||
           ContainsFolded(entry.text, search);
}

// Changes nothing in the rows. added counts the rows Add will append under the present filter; it
// is not counted when reset is set, as the rows are then rebuilt.
WorkLogRows::Batch WorkLogRows::Read(const std::vector<std::string>& lines) const {
    Batch batch;
    batch.entries.reserve(lines.size());
    for (const std::string& line : lines) {
        batch.entries.push_back(ParseWorkLogLine(line));
    }
    batch.reset = entries_.size() + lines.size() > kMaxEntries;
    if (!batch.reset) {
        batch.added = static_cast<size_t>(std::count_if(
            batch.entries.begin(), batch.entries.end(),
            [this](const WorkLogEntry& e) { return MatchesWorkLog(e, kind_, search_); }));
    }
    return batch;
}

// shown_ holds indexes into entries_ in rising order. Appending leaves the old indexes valid, so
// only the new entries are tested; removing from the front shifts them all, which is why that path
// ends in Rebuild.
void WorkLogRows::Add(Batch batch) {
    const size_t first = entries_.size();
    std::move(batch.entries.begin(), batch.entries.end(), std::back_inserter(entries_));
    if (batch.reset) {
        // The oldest go; the rows are built anew.
        const size_t keep = kMaxEntries - kMaxEntries / 4;
        // Cuts to three quarters of the limit, not just below it, so that the next batches do not
        // each cause another rebuild. With a limit of 1000, 990 entries and 20 new ones make 1010,
        // and the oldest 260 go.
        if (entries_.size() > keep) {
            entries_.erase(entries_.begin(),
                           entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - keep));
        }
        Rebuild();
        return;
    }
    for (size_t i = first; i < entries_.size(); ++i) {
        if (MatchesWorkLog(entries_[i], kind_, search_)) {
            shown_.push_back(i);
        }
    }
}

// Entries that the filter hides stay in entries_, so a wider filter brings them back without
// reading the file again.
void WorkLogRows::SetFilter(WorkLogKind kind, std::string search) {
    kind_ = kind;
    search_ = std::move(search);
    Rebuild();
}

void WorkLogRows::Rebuild() {
    shown_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (MatchesWorkLog(entries_[i], kind_, search_)) {
            shown_.push_back(i);
        }
    }
}

// limit bounds both the bytes taken in one ReadHeld and the length of an unfinished line; 0 is
// raised to 1.
CWorkLogTail::CWorkLogTail(std::string path, size_t limit)
    : path_(std::move(path)), limit_(std::max<size_t>(limit, 1)) {}

CWorkLogTail::~CWorkLogTail() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Expects fd_ to be closed already, as it is overwritten on success. On failure no member changes,
// so the caller can simply try again later. first limits the start to the end of a long file: with
// 5000 bytes and a limit of 1000, reading begins at 4000 and drops everything up to the next line
// break, as the cut may fall inside a line.
bool CWorkLogTail::OpenPath(bool first) {
    // Without blocking: a pipe or device in the log's place is refused below, not waited on.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Device and inode identify the file itself; ReadNew compares them with what the path names
    // later.
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    offset_ = 0;
    pending_.clear();
    skipToLineStart_ = false;
    if (first && static_cast<uint64_t>(st.st_size) > limit_) {
        offset_ = st.st_size - static_cast<off_t>(limit_);
        skipToLineStart_ = true;
    }
    return true;
}

void CWorkLogTail::ReadHeld(std::vector<std::string>& lines) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return;
    }
    if (st.st_size < offset_) {
        // Cut short in place: what is there now is new.
        offset_ = 0;
        pending_.clear();
        skipToLineStart_ = false;
    }
    // Too much has been added since the last call: jump to the last limit_ bytes. The unfinished
    // line goes as well, because its continuation is skipped. This also bounds the chunk allocated
    // below.
    if (static_cast<uint64_t>(st.st_size - offset_) > limit_) {
        offset_ = st.st_size - static_cast<off_t>(limit_);
        pending_.clear();
        skipToLineStart_ = true;
    }
    std::string chunk(static_cast<size_t>(st.st_size - offset_), '\0');
    size_t got = 0;
    while (got < chunk.size()) {
        const ssize_t n =
            ::pread(fd_, chunk.data() + got, chunk.size() - got, offset_ + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    chunk.resize(got);
    // Advances only by what was really read, so after a short read or an error the next call
    // continues from there.
    offset_ += static_cast<off_t>(got);

    size_t start = 0;
    if (skipToLineStart_) {
        const size_t end = chunk.find('\n');
        // Still inside the skipped line: these bytes are dropped, as offset_ has already passed
        // them, and the flag stays set for the next call.
        if (end == std::string::npos) {
            return;
        }
        skipToLineStart_ = false;
        start = end + 1;
    }
    for (size_t end = chunk.find('\n', start); end != std::string::npos;
         end = chunk.find('\n', start)) {
        // Joins the part left from an earlier call: with "a" pending, the chunk "b\nc" gives the
        // line "ab" and leaves "c" pending.
        pending_.append(chunk, start, end - start);
        lines.push_back(std::move(pending_));
        // A string that was moved from has no promised content, so it is cleared before it is used
        // again.
        pending_.clear();
        start = end + 1;
    }
    pending_.append(chunk, start, std::string::npos);
    if (pending_.size() > limit_) {
        // No line of the log is that long: drop it, and the rest of it when it comes.
        pending_.clear();
        skipToLineStart_ = true;
    }
}

// Returns the new lines in file order, without their line breaks; empty when there is nothing new
// or the log cannot be opened. After a rename the held descriptor still reads the old file, so its
// remainder is taken before the path is checked and its lines come ahead of the new file's.
std::vector<std::string> CWorkLogTail::ReadNew() {
    std::vector<std::string> lines;
    if (fd_ < 0) {
        // Only the first file ever opened may start near its end. seen_ is set once an open
        // succeeds, so a log that appears later, or again, is read from its start, within the
        // limit.
        if (!OpenPath(!seen_)) {
            return lines;
        }
        seen_ = true;
    }
    ReadHeld(lines);
    // Whether the path still names the file held: after a rotation the rest of the old one has
    // just been read, and the new one follows from its start.
    struct stat st {};
    const bool named = ::stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
    if (!named) {
        // Must come before OpenPath, which clears pending_. The old file is given up here, so its
        // unfinished line would get no other chance.
        if (!pending_.empty() && !skipToLineStart_) {
            lines.push_back(std::move(pending_));  // the old file's last line, unended
        }
        ::close(fd_);
        fd_ = -1;
        // If the new file is not there yet, fd_ stays at -1 and the next call tries again.
        if (OpenPath(false)) {
            ReadHeld(lines);
        }
    }
    return lines;
}

}  // namespace quorlax
