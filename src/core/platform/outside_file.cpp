#include "core/platform/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quorlax {
namespace {

bool Fail(std::string* error, const std::string& why, std::string& bytes) {
    bytes.clear();
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool ReadOutsideFile(const std::string& path, size_t maxBytes, OverLimit over, std::string& bytes,
                     std::string* error) {
    bytes.clear();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        return Fail(error, "cannot open " + path + ": " + std::strerror(errno), bytes);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Fail(error, path + " is not a regular file", bytes);
    }
    const auto tooLarge = [&] {
        return Fail(error, path + " is larger than " + std::to_string(maxBytes) + " bytes", bytes);
    };
    if (over == OverLimit::Refuse && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        return tooLarge();
    }
    // The size only sizes the first allocation; the reading itself stops at the limit, so a
    // file that grows meanwhile (or a size the file system makes up) changes nothing.
    const size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    bytes.reserve(std::min(expected, maxBytes) + 1);
    char buffer[65536];
    for (;;) {
        // One byte past the limit tells a file at the limit from a longer one.
        const size_t room = maxBytes + 1 - bytes.size();
        const ssize_t n = ::read(fd.Get(), buffer, std::min(room, sizeof buffer));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(error, "cannot read " + path + ": " + std::strerror(errno), bytes);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > maxBytes) {
            if (over == OverLimit::Refuse) {
                return tooLarge();
            }
            bytes.resize(maxBytes);
            break;
        }
    }
    return true;
}

}  // namespace quorlax
