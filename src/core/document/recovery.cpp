#include "core/document/recovery.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/document/quorlax_doc.h"
#include "core/model/page_archive.h"
#include "core/platform/atomic_file.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"
#include "core/platform/paths.h"
#include "core/platform/text_escape.h"

namespace quorlax {
namespace {

constexpr char kCopiesMark[4] = {'Q', 'R', 'C', 'P'};
constexpr size_t kTrailerFixedBytes = 4 + sizeof(kCopiesMark);

void AppendInt32(std::string& out, int32_t v) {
    char b[4];
    StoreLEInt32(reinterpret_cast<uint8_t*>(b), v);
    out.append(b, 4);
}

int32_t Int32At(std::string_view bytes, size_t at) {
    return LoadLEInt32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

}  // namespace

std::string RecoveryPath(const std::string& appDir) {
    return appDir + kRecoveryFileName;
}

std::string StoreRecovery(const std::vector<std::unique_ptr<COnePage>>& pages) {
    CRecoveryStore store(pages);
    store.Step(SIZE_MAX);
    return store.TakeBytes();
}

std::string StoreRecovery(const std::vector<const COnePage*>& pages,
                          const std::vector<int32_t>& copies) {
    CRecoveryStore store(pages, copies);
    store.Step(SIZE_MAX);
    return store.TakeBytes();
}

CRecoveryStore::CRecoveryStore(const std::vector<std::unique_ptr<COnePage>>& pages)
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
          }()) {}

CRecoveryStore::CRecoveryStore(std::vector<const COnePage*> pages, std::vector<int32_t> copies)
    : archive_(std::move(pages), 4 * copies.size() + kTrailerFixedBytes),
      copies_(std::move(copies)) {}

bool CRecoveryStore::Step(size_t points) {
    return archive_.Step(points);
}

std::string CRecoveryStore::TakeBytes() {
    std::string out = archive_.TakeBytes();
    for (const int32_t n : copies_) {
        AppendInt32(out, n);
    }
    AppendInt32(out, static_cast<int32_t>(copies_.size()));
    out.append(kCopiesMark, sizeof(kCopiesMark));
    return out;
}

bool HasRecoveryTrailer(std::string_view bytes) {
    return bytes.size() >= kTrailerFixedBytes &&
           std::memcmp(bytes.data() + bytes.size() - sizeof(kCopiesMark), kCopiesMark,
                       sizeof(kCopiesMark)) == 0;
}

bool LoadRecovery(std::string_view bytes, std::vector<std::unique_ptr<COnePage>>& out,
                  std::string* error) {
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
    const size_t available = (bytes.size() - kTrailerFixedBytes) / 4;
    if (count < 0 || static_cast<size_t>(count) > available) {
        return fail("bad page count");
    }
    const size_t copiesAt = bytes.size() - kTrailerFixedBytes - 4 * static_cast<size_t>(count);
    std::vector<std::unique_ptr<COnePage>> pages;
    if (LoadPageArchive(bytes.substr(0, copiesAt), pages, error) != 0) {
        return false;
    }
    if (pages.size() != static_cast<size_t>(count)) {
        return fail("page count does not match");
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->Copies = Int32At(bytes, copiesAt + 4 * i);
    }
    out = std::move(pages);
    return true;
}

bool WriteRecoveryFile(const std::string& path,
                       const std::vector<std::unique_ptr<COnePage>>& pages) {
    return WriteRecoveryBytes(path, pages.empty() ? std::string() : StoreRecovery(pages));
}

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

RecoveryRestore RestoreRecoveryFile(const std::string& path, CQuorlaxDoc& doc) {
    RecoveryRestore r;
    if (!FileExists(path)) {
        return r;
    }
    std::string bytes;
    std::vector<std::unique_ptr<COnePage>> pages;
    bool loaded = false;
    try {
        loaded = ReadOutsideFile(path, kMaxArchiveFileBytes, OverLimit::Refuse, bytes, &r.error) &&
                 LoadRecovery(bytes, pages, &r.error);
    } catch (const std::exception& e) {
        // Out of memory on a huge list: start without it rather than not at all.
        r.error = e.what();
    }
    if (loaded) {
        r.outcome = RecoveryRestore::Outcome::Restored;
        r.pages = pages.size();
        doc.AppendPages(std::move(pages));
        return r;
    }
    r.outcome = RecoveryRestore::Outcome::Damaged;
    std::string aside = path + ".damaged";
    for (int n = 1; FileExists(aside) && n < 1000; ++n) {
        aside = path + ".damaged." + std::to_string(n);
    }
    if (!FileExists(aside) && std::rename(path.c_str(), aside.c_str()) == 0) {
        r.setAsideAs = aside;
    }
    return r;
}

std::string RecoveryNote(const RecoveryRestore& r) {
    switch (r.outcome) {
        case RecoveryRestore::Outcome::NoFile:
            return {};
        case RecoveryRestore::Outcome::Restored:
            if (r.pages == 0) {
                return {};
            }
            return PickText("上次运行异常结束，已恢复作业列表：",
                            "The previous run ended abnormally; "
                            "pages restored to the job list: ") +
                   std::to_string(r.pages);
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
