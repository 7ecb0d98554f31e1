/*
 * Turns the job list into bytes for a file and brings it back at the next start. CRecoveryStore
 * builds the page archive in steps, then appends each page's copies and, while a job runs, a
 * record of the page being worked; LoadRecovery takes such bytes apart from the end.
 * RestoreRecoveryFile reads the file, tries to move the copy in progress to a held file and
 * appends the remaining pages to the document, or renames a file it cannot load. The note
 * functions put the outcome into words, and CRecoveryThrottle says how long a pending write still
 * has to wait.
 */
#include "core/document/recovery.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/model/page_archive.h"
#include "core/platform/atomic_file.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"
#include "core/platform/paths.h"
#include "core/platform/text_escape.h"
#include "core/platform/work_log.h"

namespace quorlax {
namespace {

// The last four bytes of the file. They are appended last, so bytes cut short do not normally end
// in them.
constexpr char kCopiesMark[4] = {'Q', 'R', 'C', 'P'};
constexpr size_t kTrailerFixedBytes = 4 + sizeof(kCopiesMark);
// The worked page's record: position, copies at the start, page count, mark.
constexpr char kWorkedMark[4] = {'Q', 'R', 'W', 'K'};
// 16 bytes: the position at offset 0, the copies at 4, the page count at 8, the mark at 12.
// LoadRecovery reads by these offsets, so both sides must change together.
constexpr size_t kWorkedBytes = 3 * 4 + sizeof(kWorkedMark);

void AppendInt32(std::string& out, int32_t v) {
    char b[4];
    StoreLEInt32(reinterpret_cast<uint8_t*>(b), v);
    out.append(b, 4);
}

// Does no bounds check: the caller must know that four bytes lie at that offset.
int32_t Int32At(std::string_view bytes, size_t at) {
    return LoadLEInt32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

}  // namespace

std::string RecoveryPath(const std::string& appDir) {
    return appDir + kRecoveryFileName;
}

std::string StoreRecovery(const std::vector<std::unique_ptr<COnePage>>& pages,
                          WorkedRecord worked) {
    CRecoveryStore store(pages, worked);
    store.Step(SIZE_MAX);
    return store.TakeBytes();
}

std::string StoreRecovery(const std::vector<const COnePage*>& pages,
                          const std::vector<int32_t>& copies) {
    CRecoveryStore store(pages, copies);
    store.Step(SIZE_MAX);
    return store.TakeBytes();
}

CRecoveryStore::CRecoveryStore(const std::vector<std::unique_ptr<COnePage>>& pages,
                               WorkedRecord worked)
    : CRecoveryStore(
          [&pages] {
              std::vector<const COnePage*> list;
              list.reserve(pages.size());
              for (const auto& page : pages) {
                  list.push_back(page.get());
              }
              return list;
          }(),
          [&pages] {
              std::vector<int32_t> copies;
              copies.reserve(pages.size());
              for (const auto& page : pages) {
                  copies.push_back(page->Copies);
              }
              return copies;
          }()) {
    // An index outside the list is dropped here, because LoadRecovery would refuse the whole file
    // for it. The cast turns a negative index into a huge one, which fails the same test.
    if (worked.Present() && static_cast<size_t>(worked.index) < copies_.size()) {
        worked_ = worked;
    }
}

// The byte count passed on is the most TakeBytes can append: for 3 pages 12 + 8 + 16 = 36. It
// reads copies before they are moved away, which holds only while archive_ is declared before
// copies_, since members are initialised in declaration order.
CRecoveryStore::CRecoveryStore(std::vector<const COnePage*> pages, std::vector<int32_t> copies)
    : archive_(std::move(pages), 4 * copies.size() + kTrailerFixedBytes + kWorkedBytes),
      copies_(std::move(copies)) {}

bool CRecoveryStore::Step(size_t points) {
    return archive_.Step(points);
}

// The order is archive, worked record if there is one, copies, page count, end mark. The sizes
// that vary can then be worked out backwards from the end, without parsing the archive first.
std::string CRecoveryStore::TakeBytes() {
    std::string out = archive_.TakeBytes();
    if (worked_.Present()) {
        AppendInt32(out, static_cast<int32_t>(worked_.index));
        AppendInt32(out, worked_.copies);
        AppendInt32(out, static_cast<int32_t>(copies_.size()));
        out.append(kWorkedMark, sizeof(kWorkedMark));
    }
    for (const int32_t n : copies_) {
        AppendInt32(out, n);
    }
    AppendInt32(out, static_cast<int32_t>(copies_.size()));
    out.append(kCopiesMark, sizeof(kCopiesMark));
    return out;
}

// Looks at the length and the end mark only; the count in front of the mark is checked by
// LoadRecovery.
bool HasRecoveryTrailer(std::string_view bytes) {
    return bytes.size() >= kTrailerFixedBytes &&
           std::memcmp(bytes.data() + bytes.size() - sizeof(kCopiesMark), kCopiesMark,
                       sizeof(kCopiesMark)) == 0;
}

// Finds the parts from the end. With 1000 bytes and 3 pages the count is at 992, the copies start
// at 980, a worked record would start at 964, and the archive is what lies before it. out and
// worked are assigned only after every check has passed, so a failure leaves both as they were.
bool LoadRecovery(std::string_view bytes, std::vector<std::unique_ptr<COnePage>>& out,
                  std::string* error, WorkedRecord* worked) {
    auto fail = [error](const char* why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (!HasRecoveryTrailer(bytes)) {
        return fail("truncated (no end mark)");
    }
    const int32_t count = Int32At(bytes, bytes.size() - kTrailerFixedBytes);
    // How many copy numbers could fit before the count. Testing against it keeps the subtraction
    // for copiesAt from wrapping below zero.
    const size_t available = (bytes.size() - kTrailerFixedBytes) / 4;
    if (count < 0 || static_cast<size_t>(count) > available) {
        return fail("bad page count");
    }
    const size_t copiesAt = bytes.size() - kTrailerFixedBytes - 4 * static_cast<size_t>(count);
    // The worked page's record, when it is there: it names as many pages as the trailer.
    WorkedRecord record;
    size_t archiveEnd = copiesAt;
    // The record is optional: without it the archive runs up to the copies. Besides the mark, the
    // repeated page count must agree, so that archive bytes that happen to look like the mark are
    // less likely to be taken for a record.
    if (copiesAt >= kWorkedBytes &&
        std::memcmp(bytes.data() + copiesAt - sizeof(kWorkedMark), kWorkedMark,
                    sizeof(kWorkedMark)) == 0 &&
        Int32At(bytes, copiesAt - kWorkedBytes + 8) == count) {
        archiveEnd = copiesAt - kWorkedBytes;
        const int32_t index = Int32At(bytes, archiveEnd);
        if (index < 0 || index >= count) {
            return fail("bad worked page");
        }
        record = {index, Int32At(bytes, archiveEnd + 4)};
    }
    std::vector<std::unique_ptr<COnePage>> pages;
    if (LoadPageArchive(bytes.substr(0, archiveEnd), pages, error) != 0) {
        return false;
    }
    // The copies are matched to the pages by position, so the two numbers must agree before the
    // loop reads one for each page.
    if (pages.size() != static_cast<size_t>(count)) {
        return fail("page count does not match");
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->Copies = Int32At(bytes, copiesAt + 4 * i);
    }
    out = std::move(pages);
    if (worked != nullptr) {
        *worked = record;
    }
    return true;
}

bool WriteRecoveryFile(const std::string& path,
                       const std::vector<std::unique_ptr<COnePage>>& pages) {
    return WriteRecoveryBytes(path, pages.empty() ? std::string() : StoreRecovery(pages));
}

// Empty bytes mean an empty list. The result is then true when no file is left at path, including
// when there was none to remove.
bool WriteRecoveryBytes(const std::string& path, const std::string& bytes) {
    if (bytes.empty()) {
        // Nothing to restore: no file, so that the next start has nothing to report.
        return std::remove(path.c_str()) == 0 || !FileExists(path);
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

void RemoveRecoveryFile(const std::string& path) {
    std::remove(path.c_str());
}

namespace {

// The restore's line about the copy a job was working when the run ended.
std::string InterruptedCopyNote(const RecoveryRestore& r) {
    std::string note =
        PickText("上次运行结束时机器正在加工 ", "The machine was working ") + r.interruptedPage;
    note += r.interruptedHeld.empty()
                ? PickText("，该页无法单独保存，仍在列表中：",
                           " when the previous run ended; it could not be kept apart "
                           "and stays in the list: ") +
                      r.heldError
                : PickText(" 的一份，可能已加工完；这一份已单独保存到 ",
                           " when the previous run ended and may have cut that copy; "
                           "it was kept on its own in ") +
                      r.interruptedHeld +
                      PickText("，再次加工前请先核对材料。",
                               "; check the sheet before working it again.");
    return note;
}

// The copy a job was working when the run ended goes to a held file of its own; the page stays
// with the copies left, or goes when that was its last. Kept in the list when it cannot be held.
void SetAsideWorkedCopy(std::vector<std::unique_ptr<COnePage>>& pages, size_t index,
                        RecoveryRestore& r) {
    // The reference and the pointer handed to HoldPages are valid only until the erase below.
    COnePage& page = *pages[index];
    r.interruptedPage = JobListNameText(page);
    r.interruptedHeld =
        HoldPages(Settings().AppDir, {{&page, 1}}, HoldReason::Interrupted, &r.heldError);
    // Logged before the early return, so the log tells of a copy that could not be held as well.
    worklog::PagesHeld(InterruptedCopyNote(r));
    if (r.interruptedHeld.empty()) {
        return;
    }
    // The total stays the same: of 3 copies, 2 stay in the list and 1 is in the held file; a page
    // with a single copy leaves the list.
    if (page.Copies >= 2) {
        --page.Copies;
    } else {
        pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

}  // namespace

// A missing file gives back an untouched result. A file that loads stays where it is; any failure
// to read or load it, an exception included, ends as Damaged and the document is not touched.
RecoveryRestore RestoreRecoveryFile(const std::string& path, CQuorlaxDoc& doc) {
    RecoveryRestore r;
    if (!FileExists(path)) {
        return r;
    }
    std::string bytes;
    std::vector<std::unique_ptr<COnePage>> pages;
    WorkedRecord worked;
    bool loaded = false;
    try {
        loaded = ReadOutsideFile(path, kMaxArchiveFileBytes, OverLimit::Refuse, bytes, &r.error) &&
                 LoadRecovery(bytes, pages, &r.error, &worked);
    } catch (const std::exception& e) {
        // Out of memory on a huge list: start without it rather than not at all.
        r.error = e.what();
    }
    if (loaded) {
        r.outcome = RecoveryRestore::Outcome::Restored;
        // Must come before the pages are counted and appended: r.pages is what remains, and can be
        // 0 when the only page had one copy and that was held.
        if (worked.Present()) {
            SetAsideWorkedCopy(pages, static_cast<size_t>(worked.index), r);
        }
        r.pages = pages.size();
        doc.AppendPages(std::move(pages));
        return r;
    }
    r.outcome = RecoveryRestore::Outcome::Damaged;
    std::string aside = path + ".damaged";
    // Tries ".damaged", then ".damaged.1" up to ".damaged.999", so that earlier damaged files are
    // kept.
    for (int n = 1; FileExists(aside) && n < 1000; ++n) {
        aside = path + ".damaged." + std::to_string(n);
    }
    // Checked again because the loop may stop with every name taken, and a rename can replace an
    // existing file on some systems. If this fails, setAsideAs stays empty and RecoveryNote says
    // the file could not be renamed.
    if (!FileExists(aside) && std::rename(path.c_str(), aside.c_str()) == 0) {
        r.setAsideAs = aside;
    }
    return r;
}

std::string RecoveryNote(const RecoveryRestore& r) {
    switch (r.outcome) {
        case RecoveryRestore::Outcome::NoFile:
            return {};
        case RecoveryRestore::Outcome::Restored: {
            std::string note;
            if (r.pages > 0) {
                note = PickText("上次运行异常结束，已恢复作业列表：",
                                "The previous run ended abnormally; "
                                "pages restored to the job list: ") +
                       std::to_string(r.pages);
            }
            // Stands alone when no pages were restored, otherwise on a second line.
            if (!r.interruptedPage.empty()) {
                note += (note.empty() ? "" : "\n") + InterruptedCopyNote(r);
            }
            return note;
        }
        case RecoveryRestore::Outcome::Damaged:
            break;
    }
    std::string note = PickText("作业列表的恢复文件已损坏，未能恢复：",
                                "The job list's recovery file is damaged and was not restored: ") +
                       r.error;
    note += r.setAsideAs.empty()
                ? PickText("\n文件无法改名。", "\nThe file could not be renamed.")
                : PickText("\n文件已改名为：", "\nThe file was renamed to: ") + r.setAsideAs;
    return note;
}

// No value means nothing is waiting to be written, zero means write now, anything else is the time
// left. With an interval of 10 s and the last write 4 s ago, the answer is 6 s; the first write
// does not wait.
std::optional<CRecoveryThrottle::Clock::duration> CRecoveryThrottle::WaitBeforeWrite(
    Clock::time_point now) const {
    if (!pending_) {
        return std::nullopt;
    }
    if (!lastWrite_ || now - *lastWrite_ >= interval_) {
        return Clock::duration::zero();
    }
    return *lastWrite_ + interval_ - now;
}

std::string RecoveryFailingNote(const std::string& path) {
    return PickText("无法写入作业列表的恢复文件，数据目录中的文件暂停接收，稍后重试：",
                    "Cannot write the job list's recovery file; no file of the data directory is "
                    "taken until it can be written (trying again): ") +
           EscapeText(path);
}

std::string RecoveryBackNote() {
    return PickText("作业列表的恢复文件已可写入，继续接收数据目录中的文件",
                    "The job list's recovery file is written again; files of the data directory "
                    "are taken again");
}

}  // namespace quorlax
