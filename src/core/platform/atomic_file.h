#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quorlax {

// Writes all size bytes to fd, going on after interrupted and partial writes. False on an
// error (errno says which).
bool WriteAll(int fd, const void* data, size_t size);

// The local date and time formatted by strftime's format.
std::string LocalTimeText(const char* format);

// Writes size bytes to path through a temporary file beside it, flushed to disk and then renamed
// over path, so that a crash or a failed write never leaves a partial or truncated file. A
// symbolic link at path is written through: the file it leads to is replaced, the link stays.
// A beforeRename hook (tests) may veto the rename. The file gets mode 0644 less the umask. On
// failure errno says why.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         const std::function<bool(const std::string& tempPath)>& beforeRename = {});

}  // namespace quorlax
