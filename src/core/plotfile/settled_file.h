#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "core/platform/file_identity.h"

namespace quorlax {

// A plot file opened for reading only when no program holds it open for writing: Linux has no
// exclusive sharing, so a file still being written is detected instead and left for later.
class SettledFile {
  public:
    SettledFile() = default;
    ~SettledFile();
    SettledFile(const SettledFile&) = delete;
    SettledFile& operator=(const SettledFile&) = delete;

    // False when the path is no regular file, cannot be opened, or is open for writing
    // somewhere; OpenError then says why the system refused it (0 when it was open for writing
    // or no regular file).
    bool Open(const std::string& path);
    int OpenError() const { return openError_; }
    // The file opened, as it was when opened.
    FileIdentity Identity() const { return identity_; }
    int64_t Size() const { return size_; }
    // Reads up to count bytes; returns the number read, 0 at the end, -1 on an error.
    ssize_t Read(void* buffer, size_t count);
    // Reads until count bytes are read or the file ends; returns the number read, -1 on an
    // error.
    ssize_t ReadUpTo(void* buffer, size_t count);
    // True when the file still has the size and modification time it had when opened.
    bool Unchanged() const;

  private:
    int fd_ = -1;
    int openError_ = 0;
    FileIdentity identity_;
    int64_t size_ = 0;
    int64_t mtimeNs_ = 0;
};

// True when some process other than through excludeFd holds the file open for writing.
// Used where a lease cannot tell.
bool OpenForWritingElsewhere(const std::string& path, int excludeFd);

}  // namespace quorlax
