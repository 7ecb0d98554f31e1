#pragma once

// A small tmpfs mounted over a test's directory, to be filled to its last byte: a full disk for
// the tests of what the programs do then. Mounting needs root; Mounted() says whether it worked.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quorlax::test {

class SmallMount {
  public:
    SmallMount(std::string dir, const std::string& size) : dir_(std::move(dir)) {
        const std::string options = "size=" + size;
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallMount() {
        if (mounted_) {
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Writes a filler file until no byte more fits; true when the disk is full.
    bool Fill() {
        const std::string path = Filler();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return errno == ENOSPC;
        }
        static const char block[4096] = {};
        for (size_t n = sizeof block; n > 0;) {
            if (::write(fd, block, n) < 0) {
                if (errno != ENOSPC) {
                    ::close(fd);
                    return false;
                }
                n /= 2;
            }
        }
        ::close(fd);
        return true;
    }
    // Removes the filler again.
    void Free() { ::unlink(Filler().c_str()); }

  private:
    std::string Filler() const { return dir_ + "/filler"; }

    std::string dir_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace quorlax::test
