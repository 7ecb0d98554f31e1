#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
