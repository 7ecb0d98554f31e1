/*
 * Turns stat results into comparable identities.
 */
#include "core/platform/file_identity.h"

namespace quorlax {

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

FileIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // The default size of -1 makes Known() false.
        return {};
    }
    return IdentityOf(st);
}

}  // namespace quorlax
