#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/worked_page.h"
#include "core/model/page.h"
#include "core/model/page_archive.h"

namespace quorlax {

class CQuorlaxDoc;

// The recovery copy of the job list, kept in the application directory while the program runs
// and removed at a clean exit; finding it at start-up means the previous run ended abnormally.
inline constexpr const char* kRecoveryFileName = "joblist.recovery";
std::string RecoveryPath(const std::string& appDir);

// The job list's archive form followed by a trailer with each page's copies (the archive form
// itself does not keep them): the copies in list order, their count and a four-byte mark. An
// archive reader ignores the trailer, so the file also opens as a job-list archive. When a job
// was working one of the pages, a record of it comes between the archive and the trailer (its
// position, its copies at the job's start, the page count and a mark of its own): a reader
// that does not know it takes it for bytes after the archive, which archive readers ignore.
std::string StoreRecovery(const std::vector<std::unique_ptr<COnePage>>& pages,
                          WorkedRecord worked = {});
// The same for chosen pages, each with the copies given beside it.
std::string StoreRecovery(const std::vector<const COnePage*>& pages,
                          const std::vector<int32_t>& copies);
// StoreRecovery a slice at a time (see CPageArchiveStore): the list must not change until it is
// done; whoever changes it starts a new one.
class CRecoveryStore {
  public:
    explicit CRecoveryStore(const std::vector<std::unique_ptr<COnePage>>& pages,
                            WorkedRecord worked = {});
    CRecoveryStore(std::vector<const COnePage*> pages, std::vector<int32_t> copies);
    // Stores curves of about this many points more; true once all is stored.
    bool Step(size_t points);
    bool Done() const { return archive_.Done(); }
    // StoreRecovery's bytes, once Done.
    std::string TakeBytes();

  private:
    CPageArchiveStore archive_;
    std::vector<int32_t> copies_;
    WorkedRecord worked_;
};

// Whether bytes end in the copies trailer StoreRecovery writes.
bool HasRecoveryTrailer(std::string_view bytes);
// Reads what StoreRecovery wrote. On any fault returns false, leaves out as it was and says why.
// worked, when given, receives the record of the page a job was working (absent when none).
bool LoadRecovery(std::string_view bytes, std::vector<std::unique_ptr<COnePage>>& out,
                  std::string* error, WorkedRecord* worked = nullptr);

// Writes the list to path atomically. False when it could not be written.
bool WriteRecoveryFile(const std::string& path,
                       const std::vector<std::unique_ptr<COnePage>>& pages);
// The same for what StoreRecovery made of the list; empty bytes stand for an empty list.
bool WriteRecoveryBytes(const std::string& path, const std::string& bytes);
void RemoveRecoveryFile(const std::string& path);

struct RecoveryRestore {
    enum class Outcome { NoFile, Restored, Damaged };
    Outcome outcome = Outcome::NoFile;
    size_t pages = 0;        // pages appended to the list
    std::string setAsideAs;  // Damaged: where the file now is (empty when it could not be moved)
    std::string error;       // Damaged: what was wrong
    // Restored: the page a job was working when the run ended (empty for none), and the held
    // file its copy was put in instead of the list (empty when it could not be kept: the page
    // then stays in the list with that copy, and heldError says why).
    std::string interruptedPage;
    std::string interruptedHeld;
    std::string heldError;
};

// At start-up: appends the pages of the recovery copy at path to the list, less the copy a job
// was working when the run ended: the machine may have cut it, so it goes to a held file of its
// own (reason Interrupted) to be checked against the sheet first. A file that cannot be
// read is renamed aside (path + ".damaged", numbered when that exists) so that the next run
// starts clean and the bytes stay for inspection; the list is then unchanged.
RecoveryRestore RestoreRecoveryFile(const std::string& path, CQuorlaxDoc& doc);

// The operator's note about a restore, in the display language; empty for NoFile.
std::string RecoveryNote(const RecoveryRestore& r);
// The operator's notes when the copy at path cannot be written (files of the data directory are
// taken again only once it can) and when it can be written again.
std::string RecoveryFailingNote(const std::string& path);
std::string RecoveryBackNote();

// When to write the recovery copy: at once after a quiet spell, then at most once per interval
// while changes keep coming; a pending change is always written when the interval has passed.
class CRecoveryThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    explicit CRecoveryThrottle(Clock::duration interval = std::chrono::seconds(1))
        : interval_(interval) {}

    void Changed() { pending_ = true; }
    bool Pending() const { return pending_; }
    // How long to wait before writing the pending change; nullopt when nothing is pending.
    std::optional<Clock::duration> WaitBeforeWrite(Clock::time_point now) const;
    void Written(Clock::time_point now) {
        pending_ = false;
        lastWrite_ = now;
    }

  private:
    Clock::duration interval_;
    std::optional<Clock::time_point> lastWrite_;
    bool pending_ = false;
};

}  // namespace quorlax
