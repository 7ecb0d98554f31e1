#include "core/platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quorlax {

std::string ApplicationDirectory() {
    std::string dir;
    if (const char* env = std::getenv("QUORLAX_APPDIR"); env != nullptr && *env != '\0') {
        dir = env;
    } else {
        std::vector<char> buf(4096);
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) {
            std::string exe(buf.data(), static_cast<size_t>(n));
            size_t slash = exe.rfind('/');
            dir = slash == std::string::npos ? std::string() : exe.substr(0, slash);
        }
        if (dir.empty()) {
            dir = ".";
        }
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quorlax
