#include "core/frame/rejected_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/text_escape.h"

namespace quorlax {
namespace {

// Names tried before giving up: name, name.1, ... name.999.
constexpr int kMaxTargets = 1000;

// Closes a descriptor at the end of its scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

std::string SystemError(int error) {
    return std::strerror(error);
}

// Renames without replacing whatever holds the target name. A file system without the flag
// gets a hard link and the removal of the old name, which never replaces either.
int MoveNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) {
        return -1;
    }
    ::unlinkat(fromDir, from.c_str(), 0);
    return 0;
}

}  // namespace

std::string RejectedDirRefusedText() {
    return PickText("rejected 不是本用户的文件夹（链接、其他用户的文件夹或文件），文件未移入",
                    "rejected is not a folder of this user (a link, another user's folder or a "
                    "file): nothing is moved into it");
}

std::string MoveToRejected(const std::string& base, const std::string& name,
                           const std::string& reason, std::string& error) {
    const Fd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        error = SystemError(errno);
        return {};
    }
    // mkdirat never follows a link in the last component: a link there is EEXIST, and the open
    // below refuses it.
    if (::mkdirat(dir.Get(), kRejectedDirName, 0755) != 0 && errno != EEXIST) {
        error = SystemError(errno);
        return {};
    }
    const Fd rejected(
        ::openat(dir.Get(), kRejectedDirName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (rejected.Get() < 0) {
        error = errno == ELOOP || errno == ENOTDIR ? RejectedDirRefusedText() : SystemError(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(rejected.Get(), &st) != 0) {
        error = SystemError(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = RejectedDirRefusedText();
        return {};
    }
    const std::string line = EscapeText(reason) + "\n";
    for (int n = 0; n < kMaxTargets; ++n) {
        const std::string target = n == 0 ? name : name + "." + std::to_string(n);
        const std::string reasonName = target + kReasonSuffix;
        // The reason's name is taken first: O_EXCL fails on any entry there, a link included.
        const Fd reasonFd(::openat(rejected.Get(), reasonName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (reasonFd.Get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = SystemError(errno);
            return {};
        }
        if (MoveNoReplace(dir.Get(), name, rejected.Get(), target) != 0) {
            const int why = errno;
            ::unlinkat(rejected.Get(), reasonName.c_str(), 0);
            if (why == EEXIST) {
                continue;
            }
            error = SystemError(why);
            return {};
        }
        // The file is safe already; a reason that cannot be written is no reason to move it
        // back.
        if (WriteAll(reasonFd.Get(), line.data(), line.size())) {
            ::fsync(reasonFd.Get());
        }
        return base + kRejectedDirName + "/" + target;
    }
    error = SystemError(EEXIST);
    return {};
}

}  // namespace quorlax
