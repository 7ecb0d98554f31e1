/*
 * Finds the directories the program works with and answers simple questions about files.
 * ApplicationDirectory gathers the environment, the executable's place and its write access, then
 * leaves the decision to ChooseApplicationDirectory, which touches neither the environment nor the
 * disk. Directory results end in a slash, so file names can be appended directly.
 */
#include "core/platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quorlax {
namespace {

// Where the package puts the program's read-only files, seen from the executable's directory.
constexpr const char* kInstalledShareDir = "../share/quorlax/";

// An empty argument becomes "/", which is why ExecutableDirectory substitutes "." before calling.
std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// Unset and empty variables look the same to callers, so an empty QUORLAX_APPDIR does not count as
// a choice.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// HOME wins; the password database is asked only when it is unset or empty, and the result may
// still be empty.
std::string HomeDirectory() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    return home;
}

}  // namespace

std::string ChooseApplicationDirectory(const AppDirInputs& in) {
    if (!in.envAppDir.empty()) {
        return WithSlash(in.envAppDir);
    }
    if (in.exeDirWritable && !in.installed) {
        return WithSlash(in.exeDir);
    }
    // Per the XDG base directory rules a relative XDG_DATA_HOME is ignored.
    if (!in.xdgDataHome.empty() && in.xdgDataHome.front() == '/') {
        return WithSlash(in.xdgDataHome) + "quorlax/";
    }
    if (!in.home.empty()) {
        return WithSlash(in.home) + ".local/share/quorlax/";
    }
    // Last resort without any home directory, even if the executable's directory is not writable.
    return WithSlash(in.exeDir);
}

std::string ExecutableDirectory() {
    std::string dir;
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        const std::string exe(buf, static_cast<size_t>(n));
        const size_t slash = exe.rfind('/');
        dir = slash == std::string::npos ? std::string() : exe.substr(0, slash);
    }
    return WithSlash(dir.empty() ? std::string(".") : dir);
}

std::string ApplicationDirectory() {
    AppDirInputs in;
    in.envAppDir = Environment("QUORLAX_APPDIR");
    in.exeDir = ExecutableDirectory();
    in.exeDirWritable = ::access(in.exeDir.c_str(), W_OK) == 0;
    // From /usr/bin/ this tests /usr/bin/../share/quorlax/.
    in.installed = DirectoryExists(in.exeDir + kInstalledShareDir);
    in.xdgDataHome = Environment("XDG_DATA_HOME");
    in.home = HomeDirectory();
    return ChooseApplicationDirectory(in);
}

std::vector<std::string> ShippedFileDirectories() {
    const std::string exeDir = ExecutableDirectory();
    return {exeDir, exeDir + kInstalledShareDir};
}

std::string FindShippedFile(const std::string& name) {
    for (const std::string& dir : ShippedFileDirectories()) {
        if (FileExists(dir + name)) {
            return dir + name;
        }
    }
    return {};
}

// Links are followed, so a dangling link counts as absent; a directory counts as existing.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Starting at 1 skips a leading slash: "/a/b" tries "/a", then "/a/b". A trailing slash only
    // repeats the last directory, which then already exists.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        // An existing part may still refuse mkdir (read-only file system): only its absence counts.
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && !DirectoryExists(part)) {
            return false;
        }
        if (at == std::string::npos) {
            break;
        }
    }
    return DirectoryExists(path);
}

// A path that cannot be examined gives false, even when both names are equal.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quorlax
