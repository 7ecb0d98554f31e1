#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quorlax {

// Writes size bytes to path through a temporary file beside it, flushed to disk and then renamed
// over path, so that a crash or a failed write never leaves a partial or truncated file. A
// beforeRename hook (tests) may veto the rename. The file gets mode 0644 less the umask.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         const std::function<bool(const std::string& tempPath)>& beforeRename = {});

}  // namespace quorlax
