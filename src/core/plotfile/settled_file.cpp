/*
 * Opens a plot file for reading and refuses it while a writer has it open. Open checks the file
 * through its descriptor, notes identity, size and modification time, then probes for writers with
 * a lease or, failing that, by searching /proc. Reading and Unchanged work on that same
 * descriptor, so they need a successful Open first. Unchanged compares against the noted values
 * and is of use after the reading is done.
 */
#include "core/plotfile/settled_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorlax {

namespace {

// Seconds and nanoseconds are joined into one value, so that two writes within the same second can
// still differ: 2 s and 5 ns give 2000000005.
int64_t MtimeNs(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Picks the process and descriptor entries out of /proc listings; names such as "self", "." and
// ".." fail the digit test.
bool IsNumber(const char* s) {
    if (*s == '\0') {
        return false;
    }
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') {
            return false;
        }
    }
    return true;
}

// The access mode from /proc/<pid>/fdinfo/<fd> ("flags:" in octal).
bool FdInfoWritable(const std::string& infoPath) {
    // The process or descriptor may have gone since it was listed; a file that cannot be opened
    // counts as not writable.
    std::FILE* f = std::fopen(infoPath.c_str(), "re");
    if (f == nullptr) {
        return false;
    }
    char line[128];
    bool writable = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "flags:", 6) == 0) {
            // The access mode is a small number within the flags, not a single bit, hence the
            // mask: octal 0100002 leaves 2 (O_RDWR), which is writable, while 0100000 leaves
            // O_RDONLY.
            long flags = std::strtol(line + 6, nullptr, 8);
            writable = (flags & O_ACCMODE) != O_RDONLY;
            break;
        }
    }
    std::fclose(f);
    return writable;
}

}  // namespace

SettledFile::~SettledFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SettledFile::Open(const std::string& path) {
    // O_NONBLOCK keeps a FIFO in the data directory from blocking the open.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        openError_ = errno;
        return false;
    }
    struct stat st {};
    // Asking the descriptor rather than the path describes the very file that was opened, even if
    // the path has been renamed or replaced since.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    identity_ = IdentityOf(st);
    size_ = st.st_size;
    mtimeNs_ = MtimeNs(st);
    // A read lease is granted only while nobody has the file open for writing. Without the
    // right to take one (another owner, a file system without leases) the process table is
    // asked instead.
    if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        // The lease was only a probe and is given back at once, so a writer that comes later is
        // not held up; its changes show through Unchanged.
        return true;
    }
    // These codes mean that the lease conflicts with another open of the file, which is the answer
    // sought; other errors only say that no lease can be had here.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return false;
    }
    return !OpenForWritingElsewhere(path, fd_);
}

ssize_t SettledFile::Read(void* buffer, size_t count) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

// One read may return fewer bytes than asked, so reading goes on until count or the end. An error
// gives -1 even when some bytes have already arrived.
ssize_t SettledFile::ReadUpTo(void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = Read(static_cast<char*>(buffer) + done, count - done);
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

bool SettledFile::Unchanged() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && st.st_size == size_ && MtimeNs(st) == mtimeNs_;
}

// Returns false as well when the path or /proc cannot be examined, and skips processes whose
// descriptors cannot be listed, so false means that no writer was seen.
bool OpenForWritingElsewhere(const std::string& path, int excludeFd) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        return false;
    }
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return false;
    }
    bool found = false;
    while (!found) {
        dirent* p = ::readdir(proc);
        if (p == nullptr) {
            break;
        }
        if (!IsNumber(p->d_name)) {
            continue;
        }
        const std::string base = std::string("/proc/") + p->d_name;
        DIR* fds = ::opendir((base + "/fd").c_str());
        if (fds == nullptr) {
            continue;
        }
        while (dirent* f = ::readdir(fds)) {
            if (!IsNumber(f->d_name)) {
                continue;
            }
            // Descriptor numbers repeat from process to process, so the number is excluded only
            // within this process.
            if (p->d_name == self && std::atoi(f->d_name) == excludeFd) {
                continue;
            }
            // stat follows the descriptor's link to the open file, and device and inode together
            // identify it whatever name it was opened by. The fdinfo file is read last, only for
            // descriptors that match.
            struct stat st {};
            if (::stat((base + "/fd/" + f->d_name).c_str(), &st) == 0 &&
                st.st_dev == target.st_dev && st.st_ino == target.st_ino &&
                FdInfoWritable(base + "/fdinfo/" + f->d_name)) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

}  // namespace quorlax
