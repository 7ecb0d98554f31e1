#include "link/param_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "app/settings.h"

namespace quorlax {
namespace {

constexpr int kRestoredYStartPlotPos = 100;

bool EndsWithExtension(const std::string& name) {
    const size_t n = std::strlen(kParamFileExtension);
    if (name.size() < 7) {
        return false;
    }
    const std::string tail = name.substr(name.size() - n);
    for (size_t i = 0; i < n; ++i) {
        const char c = tail[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kParamFileExtension[i]) {
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string ParamFileName(const std::string& chosen) {
    return EndsWithExtension(chosen) ? chosen : chosen + kParamFileExtension;
}

int SaveParamFile(const std::string& path, const MachineParamBlock& block) {
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    const bool written = WriteAll(fd, block.data(), block.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return -1;
    }
    return 0;
}

int ReadParamFile(const std::string& path, MachineParamBlock& block) {
    // Non-blocking, so that a FIFO without a writer is refused at once instead of waited for.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    MachineParamBlock read = block;
    size_t got = 0;
    while (got < read.size()) {
        const ssize_t n = ::read(fd, read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    block = read;
    return static_cast<int>(got);
}

int RestoreParamFile(const std::string& path) {
    MachineParamBlock block = GetParamBlock();
    if (ReadParamFile(path, block) < 0) {
        return -1;
    }
    SetParamBlock(block);
    UnpackParams();
    Settings().YStartPlotPos.store(kRestoredYStartPlotPos);
    return 0;
}

}  // namespace quorlax
