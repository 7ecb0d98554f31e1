#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace quorlax {

// The work log: one line per event of the work (files taken or set aside, jobs started, ended,
// failed or cancelled and where their pages went, the link lost and back, a restored job list),
// each appended and handed to the system at once, so that an unattended shop can answer "what
// happened to file X" after any end of the program. Lines are in the display language. When the
// file passes rotateBytes it becomes work.log.1 (the older ones move up, keepOld are kept).
// Thread-safe; logs nothing until opened.
class CWorkLog {
  public:
    static constexpr const char* kFileName = "work.log";
    static constexpr int64_t kDefaultRotateBytes = 1 << 20;
    static constexpr int kDefaultKeepOld = 4;

    CWorkLog() = default;
    CWorkLog(const CWorkLog&) = delete;
    CWorkLog& operator=(const CWorkLog&) = delete;
    ~CWorkLog();

    // Logs into dir (created when missing) from now on; false, and nothing logged, when the file
    // cannot be opened.
    bool Open(const std::string& dir, int64_t rotateBytes = kDefaultRotateBytes,
              int keepOld = kDefaultKeepOld);
    void Close();
    bool IsOpen() const;
    // The log file's path; empty while closed.
    std::string Path() const;
    // Appends one line: the local date and time, then text (line breaks and control bytes
    // escaped).
    void Write(const std::string& text);

  private:
    void RotateLocked();

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::string path_;
    int64_t size_ = 0;
    int64_t rotateBytes_ = kDefaultRotateBytes;
    int keepOld_ = kDefaultKeepOld;
};

// The process's work log: the window and `quorlax-cli watch` open it in AppDir + "log/".
CWorkLog& WorkLog();

// What became of a page whose job's end a lost link hid, for the operator and the work log alike:
// kept on its own in heldPath, or (heldPath empty, error saying why) still in the list, where the
// machine asks for confirmation on its panel before working it again.
std::string EndNotSeenNote(const std::string& page, const std::string& heldPath,
                           const std::string& error = {});

// The events, worded once for every program that logs them.
namespace worklog {
// folder and preset: the watched folder the file was taken from and its preset (empty: the data
// directory).
void FileTaken(const std::string& name, int64_t bytes, size_t pages, const std::string& folder = {},
               const std::string& preset = {});
void FileSetAside(const std::string& name, const std::string& reason, const std::string& where);
// What the reader of a taken or added file left out.
void FileNotice(const std::string& name, const std::string& notice);
void FileNotDeleted(const std::string& name, const std::string& reason);
void FileNotMoved(const std::string& name, const std::string& reason);
// The page, first in the list, waits for the operator's start: the watched folder it came from
// (its preset named) starts none of its pages by itself.
void PageWaits(const std::string& page, const std::string& folder, const std::string& preset);
void JobStarted(const std::string& page, int copies, bool viaNet);
void JobFinished(const std::string& page, double seconds);
void JobFailed(const std::string& page, const std::string& reason, const std::string& pagesNow);
void JobCancelled(const std::string& page, const std::string& pagesNow);
// The link was lost while the machine worked the page and it came back without the job's end:
// EndNotSeenNote's line.
void JobEndNotSeen(const std::string& page, const std::string& heldPath,
                   const std::string& error = {});
// The job ended, but not normally (cause says how): its copy is not counted as worked.
void JobEndUnsure(const std::string& page, const std::string& cause);
// Try `attempt` of `tries` to send the job failed with code before its start command.
void SendTried(const std::string& page, int code, int attempt, int tries);
void LinkLost();
void LinkBack();
void RecoveryRestored(size_t pages);
void PagesHeld(const std::string& note);
// The recovery copy could not be written, or can be written again (the note says which).
void RecoveryCopy(const std::string& note);
}  // namespace worklog

}  // namespace quorlax
