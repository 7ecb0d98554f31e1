#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/archive.h"
#include "core/model/page.h"

namespace quorlax {

// The tag every stored curve carries. Loading an archive takes over the last tag it read, so
// later stores write what was loaded.
std::string& ArchiveTag();
inline constexpr const char* kDefaultArchiveTag = "VRQN";
// Puts the tag back to its initial value (tests).
void ResetArchiveTag();

// The job list's archive form: the page count, then each page as an object.
std::string StorePageArchive(const std::vector<std::unique_ptr<COnePage>>& pages);
std::string StorePageArchive(const std::vector<const COnePage*>& pages);

// Stores the same bytes a slice at a time, so that a long list can be stored between other work
// of the thread that owns it. The pages must not change until it is done.
class CPageArchiveStore {
  public:
    // extraBytes: room kept for what the caller appends after the archive.
    explicit CPageArchiveStore(std::vector<const COnePage*> pages, size_t extraBytes = 16);
    // Stores curves of about this many points more (at least one curve); true once all is
    // stored.
    bool Step(size_t points);
    bool Done() const { return page_ == pages_.size(); }
    // The bytes stored so far, leaving the store empty.
    std::string TakeBytes() { return ar_.TakeBytes(); }

  private:
    CArchive ar_;
    std::vector<const COnePage*> pages_;
    size_t page_ = 0;
    size_t curve_ = 0;
    bool begun_ = false;  // the current page's own fields are stored
};

// Replaces out with the pages read from bytes and returns 0. On any fault returns a negative
// value, leaves out (and ArchiveTag) as they were and, when error is given, says what was wrong.
int LoadPageArchive(std::string_view bytes, std::vector<std::unique_ptr<COnePage>>& out,
                    std::string* error);
// The largest archive file read. A plot file within the reader's limits gives at most about
// 16 million points, some 128 MiB of point records; this holds several such files.
inline constexpr size_t kMaxArchiveFileBytes = size_t{1} << 30;

// The same, reading the file at path first: a regular file of at most kMaxArchiveFileBytes.
int LoadPageArchiveFile(const std::string& path, std::vector<std::unique_ptr<COnePage>>& out,
                        std::string* error);

}  // namespace quorlax
