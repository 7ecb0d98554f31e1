#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace quorlax {

// Which file, in which state: device, inode, size and modification time. Two equal identities
// name the same file with the same content as far as the file system tells.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtimeNs = 0;

    bool Known() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st);
// The identity of the file path names, symbolic links followed; an unknown one when it cannot
// be asked.
FileIdentity IdentityOf(const std::string& path);

}  // namespace quorlax
