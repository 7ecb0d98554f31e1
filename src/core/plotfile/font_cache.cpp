#include "core/plotfile/font_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "core/app/font_files.h"
#include "core/platform/outside_file.h"

namespace quorlax {

namespace {

// What a file on disk is: another file put at the path, or the same file written again (also
// with its old modification time restored), differs in one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// File times advance in steps of a clock tick (or of two seconds on some file systems), so a
// file written again within one step at the same size looks unchanged. A file whose times lie
// this close to the moment it was read is read again at the next call.
constexpr int64_t kTimeStepNs = int64_t{2} * 1000000000;

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t NowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

// Opens the file as the reading would (so that a file that cannot be opened fails the same
// way every time, cached or not) and tells what it is. False when it cannot be opened or is no
// regular file.
bool IdentifyFile(const std::string& path, FileIdentity* id) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (ok) {
        *id = FileIdentity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                           Nanoseconds(st.st_ctim)};
    }
    return ok;
}

struct CachedFile {
    std::string path;  // empty for the built-in bytes
    FileIdentity id;
    bool recent = false;  // written too shortly before it was read to be told apart by its times
    FontFileBytes bytes;
    bool held = false;
};

// Brings file up to date with the file at path (or the built-in bytes for an empty path).
// Returns false when it cannot be opened or read; sets changed when the bytes differ from what
// it held.
bool Refresh(CachedFile& file, const std::string& path, std::string_view builtIn, bool* changed) {
    if (path.empty()) {
        if (!file.held || !file.path.empty()) {
            file = CachedFile{path, FileIdentity{}, false, FontFileBytes{builtIn, nullptr}, true};
            *changed = true;
        }
        return true;
    }
    FileIdentity id;
    if (!IdentifyFile(path, &id)) {
        return false;
    }
    const bool samePath = file.held && file.path == path;
    if (samePath && file.id == id && !file.recent) {
        return true;
    }
    // Identified before it is read: a file replaced in between is newer than its identity and
    // is read again at the next call, never kept stale.
    const int64_t readNs = NowNs();
    auto bytes = std::make_shared<std::string>();
    if (!ReadOutsideFile(path, kMaxFontFileSize, OverLimit::Refuse, *bytes)) {
        file.held = false;
        return false;
    }
    const bool recent = std::max(id.modifiedNs, id.changedNs) > readNs - kTimeStepNs;
    if (samePath && file.bytes.bytes == *bytes) {
        file.id = id;
        file.recent = recent;
        return true;
    }
    file = CachedFile{path, id, recent, FontFileBytes{*bytes, bytes}, true};
    *changed = true;
    return true;
}

struct FontCache {
    std::mutex mutex;
    CachedFile en;
    CachedFile hz;
    std::shared_ptr<const CStrokeFonts> fonts;
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const CStrokeFonts> SharedStrokeFonts(const std::string& enPath,
                                                      const std::string& hzPath,
                                                      std::string* failedPath) {
    FontCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    bool changed = cache.fonts == nullptr;
    const std::string* failed = nullptr;
    if (!Refresh(cache.en, enPath, BuiltInEnFont(), &changed)) {
        failed = &enPath;
    } else if (!Refresh(cache.hz, hzPath, BuiltInHzFont(), &changed)) {
        failed = &hzPath;
    } else if (changed) {
        auto fonts = std::make_shared<CStrokeFonts>();
        const CStrokeFonts::ParseResult parsed = fonts->Parse(cache.en.bytes, cache.hz.bytes);
        if (parsed == CStrokeFonts::ParseResult::Ok) {
            cache.fonts = std::move(fonts);
        } else {
            failed = parsed == CStrokeFonts::ParseResult::EnTooShort ? &enPath : &hzPath;
        }
    }
    if (failed != nullptr) {
        // The fonts are made again from both files at the next call, so that they never mix
        // one file's new bytes with the other's old ones.
        cache.fonts = nullptr;
        *failedPath = *failed;
        return nullptr;
    }
    return cache.fonts;
}

}  // namespace quorlax
