/*
 * Appends time-stamped lines to a log file and words the events that go into it. The functions in
 * the worklog namespace build one line of text in the display language and hand it through Log to
 * the single CWorkLog behind WorkLog(), whose Write stamps it, rotates the file first when the
 * line would push it past its limit, and appends it. One mutex guards the descriptor, the path and
 * the size together. Until Open succeeds, Write drops its text. The opening words of many events
 * are matched again in work_log_lines.cpp, so the two must change together.
 */
#include "core/platform/work_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/text_escape.h"

namespace quorlax {
namespace {

// Rounds to one decimal: 12.34 becomes "12.3".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

void Log(const std::string& text) {
    WorkLog().Write(text);
}

// A reason from outside (a reader's refusal, a system error) made safe as names are, except that
// a backslash stays as it is: a reason may hold a name escaped already.
std::string Reason(const std::string& reason) {
    std::string out;
    size_t from = 0;
    // Each piece between backslashes is escaped on its own and the backslash copied as it is. For
    // bad \x07 name the pieces are "bad " and "x07 name", so the text comes out unchanged;
    // escaping it whole would double the backslash.
    for (size_t at; (at = reason.find('\\', from)) != std::string::npos; from = at + 1) {
        out += EscapeText(std::string_view(reason).substr(from, at - from));
        out += '\\';
    }
    // A reason that ends in a backslash leaves from equal to its size, which substr accepts and
    // answers with an empty piece.
    return out + EscapeText(std::string_view(reason).substr(from));
}

}  // namespace

CWorkLog::~CWorkLog() {
    Close();
}

// The old file is closed and the path cleared before the new one is tried, so a failed Open leaves
// the log closed and does not go on with the previous file. An empty dir gives a path relative to
// the working directory. The result of mkdir is not looked at: a folder that exists already is
// fine, and one that could not be made shows up as a failed open. Only the last folder of the path
// is created, not its parents.
bool CWorkLog::Open(const std::string& dir, int64_t rotateBytes, int keepOld) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
    std::string folder = dir;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + kFileName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // Counting starts from what the file already holds, so a restarted program still rotates at
    // the same limit.
    size_ = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    fd_ = fd;
    path_ = path;
    rotateBytes_ = rotateBytes;
    keepOld_ = keepOld;
    return true;
}

// May be called again or without a successful Open; the descriptor is set to -1, so it is closed
// only once.
void CWorkLog::Close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

bool CWorkLog::IsOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

std::string CWorkLog::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

// The line is built whole before the mutex is taken, which keeps the lock to the size check, the
// rotation and the write.
void CWorkLog::Write(const std::string& text) {
    std::string line = LocalTimeText("%Y-%m-%d %H:%M:%S") + "  ";
    // Texts are built from names the log already escaped; a line break left in them would
    // still split the event, so it goes too.
    for (const char c : text) {
        line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    line += '\n';
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        return;
    }
    // Checked before writing: with a limit of 1048576, a file of 1048500 bytes takes a line of 70
    // bytes but is rotated before one of 100. An empty file is not rotated, since a single line
    // longer than the limit would otherwise rotate for nothing.
    if (size_ > 0 && size_ + static_cast<int64_t>(line.size()) > rotateBytes_) {
        RotateLocked();
        // Rotation may fail to open a new file; this line is then dropped, and so are later ones
        // until Open is called again.
        if (fd_ < 0) {
            return;
        }
    }
    // One write call per line: lines of several programs logging into one file stay whole.
    if (WriteAll(fd_, line.data(), line.size())) {
        size_ += static_cast<int64_t>(line.size());
    }
}

void CWorkLog::RotateLocked() {
    ::close(fd_);
    fd_ = -1;
    if (keepOld_ <= 0) {
        std::remove(path_.c_str());
    } else {
        std::remove((path_ + "." + std::to_string(keepOld_)).c_str());
        // Goes from the highest number down, because renaming .1 to .2 first would overwrite the
        // old .2 before it had moved.
        for (int n = keepOld_ - 1; n >= 1; --n) {
            std::rename((path_ + "." + std::to_string(n)).c_str(),
                        (path_ + "." + std::to_string(n + 1)).c_str());
        }
        std::rename(path_.c_str(), (path_ + ".1").c_str());
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    // Asks the system for the size instead of assuming 0: if the rename failed, the open has found
    // the old file again.
    size_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

// Created on the first call, which the language makes safe between threads, and closed by its
// destructor when the process exits normally.
CWorkLog& WorkLog() {
    static CWorkLog log;
    return log;
}

// Puts page, heldPath and error in as given, so a caller that needs them escaped does that first,
// as JobEndNotSeen does for page and error. error is used only when heldPath is empty. The words
// before the page are what ParseWorkLogLine recognizes.
std::string EndNotSeenNote(const std::string& page, const std::string& heldPath,
                           const std::string& error) {
    if (!heldPath.empty()) {
        return PickText("连接中断期间未看到加工结束，页面已单独保存：",
                        "The job's end was not seen while the link was lost; the page is kept "
                        "on its own: ") +
               page + PickText("，保存在 ", " in ") + heldPath +
               PickText("，再次加工前请先核对材料。", "; check the sheet before working it again.");
    }
    return PickText("连接中断期间未看到加工结束，页面保留在列表中：",
                    "The job's end was not seen while the link was lost; the page stays in the "
                    "list: ") +
           page +
           PickText("；再次加工前机器会要求在面板上确认",
                    "; the machine asks for confirmation on its panel before working it again") +
           (error.empty() ? "" : " (" + error + ")");
}

namespace worklog {

// The name comes first and the size right after it, because SplitColumns finds the end of the name
// by searching back from the size. An empty folder leaves out the preset as well.
void FileTaken(const std::string& name, int64_t bytes, size_t pages, const std::string& folder,
               const std::string& preset) {
    std::string from;
    if (!folder.empty()) {
        from = PickText("，来自监视文件夹 ", ", from watched folder ") + EscapeText(folder) +
               PickText("，预设 ", ", preset ") + EscapeText(preset);
    }
    Log(PickText("接收文件 ", "File taken: ") + EscapeText(name) + PickText("，", ", ") +
        std::to_string(bytes) + PickText(" 字节，", " bytes, ") + std::to_string(pages) +
        PickText(" 页", " page(s)") + from);
}

// The place follows the bracketed reason; the parser cuts it off first and then looks for the
// bracket.
void FileSetAside(const std::string& name, const std::string& reason, const std::string& where) {
    Log(PickText("文件已移开 ", "File set aside: ") + EscapeText(name) + " (" + Reason(reason) +
        ")" + PickText("，现在位于 ", ", now at ") + EscapeText(where));
}

void FileNotice(const std::string& name, const std::string& notice) {
    Log(PickText("文件 ", "File ") + EscapeText(name) +
        PickText(" 有未导入的内容：", " left out: ") + Reason(notice));
}

void FileNotDeleted(const std::string& name, const std::string& reason) {
    Log(PickText("文件无法删除，不会再次接收：",
                 "File cannot be deleted and is not taken again: ") +
        EscapeText(name) + " (" + Reason(reason) + ")");
}

void FileNotMoved(const std::string& name, const std::string& reason) {
    Log(PickText("文件被拒绝且无法移开，不会再次读取：",
                 "File refused and it cannot be set aside; it is not read again: ") +
        EscapeText(name) + " (" + Reason(reason) + ")");
}

void PageWaits(const std::string& page, const std::string& folder, const std::string& preset) {
    Log(PickText("等待操作员开始 ", "Waiting for the operator's start: ") + EscapeText(page) +
        PickText("，来自监视文件夹 ", ", from watched folder ") + EscapeText(folder) +
        PickText("，预设 ", ", preset ") + EscapeText(preset) +
        PickText("：该文件夹的页不自动开始", ": the folder's pages do not start by themselves"));
}

void JobStarted(const std::string& page, int copies, bool viaNet) {
    Log(PickText("开始加工 ", "Job started: ") + EscapeText(page) +
        PickText("，份数 ", ", copies ") + std::to_string(copies) + PickText("，连接 ", ", link ") +
        (viaNet ? "TCP" : "USB"));
}

void JobFinished(const std::string& page, double seconds) {
    Log(PickText("加工完成 ", "Job finished: ") + EscapeText(page) + PickText("，用时 ", " in ") +
        Seconds(seconds) + PickText(" 秒", " s"));
}

// pagesNow is a finished phrase and is added as it is, after the bracket; when empty, its
// separator is left out too.
void JobFailed(const std::string& page, const std::string& reason, const std::string& pagesNow) {
    Log(PickText("加工失败 ", "Job failed: ") + EscapeText(page) + " (" + Reason(reason) + ")" +
        (pagesNow.empty() ? std::string() : PickText("；", "; ") + pagesNow));
}

void JobCancelled(const std::string& page, const std::string& pagesNow) {
    Log(PickText("加工已取消 ", "Job cancelled: ") + EscapeText(page) +
        (pagesNow.empty() ? std::string() : PickText("；", "; ") + pagesNow));
}

// An empty error stays empty, so that EndNotSeenNote adds no brackets.
void JobEndNotSeen(const std::string& page, const std::string& heldPath, const std::string& error) {
    Log(EndNotSeenNote(EscapeText(page), heldPath, error.empty() ? error : Reason(error)));
}

void JobEndUnsure(const std::string& page, const std::string& cause) {
    Log(PickText("加工结束不明 ", "Job end unsure: ") + EscapeText(page) + " (" + Reason(cause) +
        ")");
}

void SendTried(const std::string& page, int code, int attempt, int tries) {
    Log(PickText("发送失败 ", "Send failed: ") + EscapeText(page) +
        PickText("（错误码 ", " (code ") + std::to_string(code) + PickText("，第 ", ", try ") +
        std::to_string(attempt) + PickText(" 次，共 ", " of ") + std::to_string(tries) +
        PickText(" 次），稍后重试", "); trying again"));
}

void LinkLost() {
    Log(PickText("与机器的连接中断", "Link to the machine lost"));
}

void LinkBack() {
    Log(PickText("与机器已连接", "Link to the machine up"));
}

// The note arrives as finished text: nothing is escaped here, and Write only turns its line breaks
// into spaces.
void PagesHeld(const std::string& note) {
    Log(note);
}

void RecoveryCopy(const std::string& note) {
    Log(note);
}

void RecoveryRestored(size_t pages) {
    Log(PickText("上次运行异常结束，已恢复的页数：",
                 "The previous run ended abnormally; pages restored: ") +
        std::to_string(pages));
}

}  // namespace worklog

}  // namespace quorlax
