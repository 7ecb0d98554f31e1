#include "core/plotfile/font_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "core/app/font_files.h"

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

// Read when the fonts are made: more than the header and directory of the fonts in use (the
// double-byte one has 58 KB of them), and the whole of the single-byte font.
constexpr size_t kFrontBytes = size_t{64} << 10;

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t NowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

// Reads up to count bytes from offset; returns how many it read, or -1 on an error.
ssize_t ReadAt(int fd, char* out, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// A font file kept open: its front read when it is opened, the rest read once, by the first
// thread that needs it, from the same open file. Opened without blocking (a FIFO at the path
// never holds the reader).
class FontFileOnDisk : public StrokeFontFile {
  public:
    explicit FontFileOnDisk(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    ~FontFileOnDisk() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FontFileOnDisk(const FontFileOnDisk&) = delete;
    FontFileOnDisk& operator=(const FontFileOnDisk&) = delete;

    // What the file is; false when it could not be opened or is no regular file.
    bool Identify(FileIdentity* id) const {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            return false;
        }
        *id = FileIdentity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                           Nanoseconds(st.st_ctim)};
        return true;
    }

    // Reads the front of a file of size bytes (as identified); false when it cannot be read or
    // is over the limit.
    bool ReadFront(off_t size) {
        if (size < 0 || static_cast<uint64_t>(size) > kMaxFontFileSize) {
            return false;
        }
        size_ = static_cast<size_t>(size);
        front_.resize(std::min(size_, kFrontBytes));
        const ssize_t n = ReadAt(fd_, front_.data(), front_.size(), 0);
        if (n < 0) {
            return false;
        }
        front_.resize(static_cast<size_t>(n));
        return true;
    }

    std::string_view Front(size_t count) const override {
        return count <= front_.size() ? std::string_view(front_).substr(0, count)
                                      : Whole().substr(0, count);
    }

    // A file cut short meanwhile gives what it still holds, a file that cannot be read any more
    // its front.
    std::string_view Whole() const override {
        if (front_.size() == size_) {
            return front_;
        }
        std::call_once(wholeRead_, [this] {
            std::string bytes(front_);
            bytes.resize(size_);
            const ssize_t n = ReadAt(fd_, bytes.data() + front_.size(), size_ - front_.size(),
                                     static_cast<off_t>(front_.size()));
            bytes.resize(front_.size() + static_cast<size_t>(std::max<ssize_t>(n, 0)));
            whole_ = std::move(bytes);
        });
        return whole_;
    }

  private:
    int fd_;
    size_t size_ = 0;
    std::string front_;
    mutable std::once_flag wholeRead_;
    mutable std::string whole_;
};

struct CachedFile {
    std::string path;  // empty for the built-in bytes
    FileIdentity id;
    bool recent = false;  // written too shortly before it was read to be told apart by its times
    std::shared_ptr<const StrokeFontFile> file;
};

// Brings cached up to date with the file at path (or the built-in bytes for an empty path).
// Returns false when it cannot be opened or read; sets changed when the file was taken again.
// The file is opened every time, so that one that cannot be opened fails the same way whether
// it was taken before or not.
bool Refresh(CachedFile& cached, const std::string& path, std::string_view builtIn, bool* changed) {
    if (path.empty()) {
        if (cached.file == nullptr || !cached.path.empty()) {
            cached = CachedFile{path, FileIdentity{}, false, StrokeFontBytes::View(builtIn)};
            *changed = true;
        }
        return true;
    }
    auto opened = std::make_shared<FontFileOnDisk>(path);
    FileIdentity id;
    if (!opened->Identify(&id)) {
        return false;
    }
    if (cached.file != nullptr && cached.path == path && cached.id == id && !cached.recent) {
        return true;
    }
    // Identified before it is read: bytes written after that make a newer identity, so they
    // are taken at the next call, never mistaken for the bytes held.
    const int64_t readNs = NowNs();
    if (!opened->ReadFront(id.size)) {
        cached.file = nullptr;
        return false;
    }
    const bool recent = std::max(id.modifiedNs, id.changedNs) > readNs - kTimeStepNs;
    cached = CachedFile{path, id, recent, std::move(opened)};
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
        const CStrokeFonts::ParseResult parsed = fonts->Parse(cache.en.file, cache.hz.file);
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
