/*
 * Loads the HTTP settings, keeps the access token in a file, and provides two checks for requests:
 * a bearer comparison and a rate limit. LoadOrCreateApiToken returns the stored token when
 * ReadToken accepts the file, and otherwise makes and stores a new one. An empty string means no
 * token throughout: it is what failures return, and BearerMatches never accepts it. RateLimit is a
 * token bucket whose state is guarded by a mutex.
 */
#include "core/app/http_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include "core/app/ini_file.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"

namespace quorlax {
namespace {

constexpr const char* kSection = "Http";
constexpr size_t kTokenBytes = 32;

// The whole text must be one number that fits an int. For "80x" value may already be 80 although
// the result is false, so callers use it only after true.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool IsTokenText(const std::string& text) {
    return text.size() == 2 * kTokenBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string NewToken() {
    std::random_device random;  // the system's random source (/dev/urandom)
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    // Each draw supplies four bytes, lowest first, so eight rounds give 32 bytes or 64 digits; the
    // byte 0xa7 is written as a7.
    for (size_t i = 0; i < kTokenBytes; i += 4) {
        const unsigned int word = random();
        for (int b = 0; b < 4; ++b) {
            const unsigned int byte = (word >> (8 * b)) & 0xFFu;
            token += kHex[byte >> 4];
            token += kHex[byte & 0xFu];
        }
    }
    return token;
}

// The token of a file that is a regular file of this user, mode 0600; empty otherwise.
std::string ReadToken(const std::string& path) {
    // O_NOFOLLOW refuses a link at the path, and O_NONBLOCK keeps the open from waiting on a FIFO.
    // Type, owner and mode are then tested on the open descriptor, so they describe the very file
    // that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0777) == 0600 && st.st_size <= 256) {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.assign(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // The token is stored with a line end, which has to go before the exact length test.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return IsTokenText(text) ? text : std::string();
}

}  // namespace

HttpSettings LoadHttpSettings(const std::string& appDir) {
    HttpSettings s;
    const IniFile ini = IniFile::Load(appDir + kHttpSettingsFile);
    int value = 0;
    // Any whole number other than 0 enables; text that is not a number leaves the default.
    if (auto v = ini.Get(kSection, "Enabled"); v && ParseInt(*v, value)) {
        s.enabled = value != 0;
    }
    // The range is tested only after parsing has succeeded, as value is shared by all the keys. 0
    // or 70000 keeps the default port.
    if (auto v = ini.Get(kSection, "Port");
        v && ParseInt(*v, value) && value > 0 && value <= 65535) {
        s.port = value;
    }
    if (auto v = ini.Get(kSection, "Address"); v && !v->empty()) {
        s.address = *v;
    }
    if (auto v = ini.Get(kSection, "RequestsPerMinute"); v && ParseInt(*v, value) && value > 0) {
        s.requestsPerMinute = value;
    }
    return s;
}

std::string LoadOrCreateApiToken(const std::string& appDir, std::string* error) {
    const std::string path = appDir + kHttpTokenFile;
    if (std::string token = ReadToken(path); !token.empty()) {
        return token;
    }
    // Something else is there: a regular file is replaced, anything else (a link, a directory)
    // stays and no token is kept.
    struct stat st {};
    // lstat looks at a link itself, not its target. The old file must be gone before the creation
    // below, because O_EXCL fails on any existing entry.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::unlink(path.c_str()) != 0) {
            if (error != nullptr) {
                *error =
                    PickText("无法替换令牌文件 ", "The token file cannot be replaced: ") + path;
            }
            return {};
        }
    }
    std::string token;
    // std::random_device throws when its source cannot be used.
    try {
        token = NewToken();
    } catch (const std::exception&) {
        if (error != nullptr) {
            *error = PickText("无法产生随机令牌", "No random token could be made");
        }
        return {};
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error != nullptr) {
            *error = PickText("无法写入令牌文件 ", "The token file cannot be written: ") + path +
                     " (" + std::strerror(errno) + ")";
        }
        return {};
    }
    const std::string line = token + "\n";
    // The umask may have taken bits from the mode given to open. ReadToken demands exactly 0600,
    // so without fchmod the token could be rejected and replaced on the next load.
    const bool written = WriteAll(fd, line.data(), line.size()) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    // A partly written file is removed, so no broken token stays behind.
    if (!written) {
        ::unlink(path.c_str());
        if (error != nullptr) {
            *error = PickText("无法写入令牌文件 ", "The token file cannot be written: ") + path;
        }
        return {};
    }
    return token;
}

bool BearerMatches(std::string_view authorization, std::string_view token) {
    constexpr std::string_view kScheme = "Bearer ";
    // The empty token is refused first, since a bare "Bearer " would otherwise match it. The equal
    // lengths make the indexing below valid.
    if (token.empty() || authorization.size() != kScheme.size() + token.size() ||
        authorization.substr(0, kScheme.size()) != kScheme) {
        return false;
    }
    const std::string_view given = authorization.substr(kScheme.size());
    // Differences are gathered over the full length, so the work done does not depend on where the
    // first wrong character is.
    unsigned char diff = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    }
    return diff == 0;
}

// The bucket starts full. Its capacity is at least 1, because a smaller one could never hold the
// whole token a request costs.
RateLimit::RateLimit(int perMinute)
    : capacity_(std::max(1, perMinute)), tokens_(std::max(1, perMinute)) {}

bool RateLimit::Take(Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first call only sets the clock. A time not later than last_ adds nothing and does not
    // move last_ back, so no interval is credited twice.
    if (started_ && now > last_) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        // With 30 per minute, 4 seconds add 2 tokens. The cap limits the burst after a long pause
        // to one minute's worth.
        tokens_ = std::min(capacity_, tokens_ + seconds * capacity_ / 60.0);
    }
    if (!started_ || now > last_) {
        last_ = now;
        started_ = true;
    }
    // A refused call costs nothing, and the fraction it leaves keeps growing towards the next
    // whole token.
    if (tokens_ < 1.0) {
        return false;
    }
    tokens_ -= 1.0;
    return true;
}

}  // namespace quorlax
