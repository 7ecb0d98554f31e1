/*
 * Sorts files given at launch by their first bytes, and carries lists of files between two copies
 * of the program as text lines. LaunchFileKindOf reads a short head and leaves the verdict to
 * StartsLikeJobListArchive, which sees bytes only. FormatActivationRequest and
 * ParseActivationRequest are two ends of one protocol: they share the line constants, and Decode
 * must undo Encode exactly or paths change on the way. The parser remembers nothing between calls,
 * so the receiver passes everything gathered so far, from the first byte, each time.
 */
#include "core/app/launch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorlax {
namespace {

constexpr std::string_view kRaiseLine = "raise";
constexpr std::string_view kOpenPrefix = "open ";
constexpr std::string_view kOpenPlannedPrefix = "open-planned ";
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kPageClass = "COnePage";
// Count (2 + 4 bytes at most), class tag, schema, name length, name.
constexpr size_t kArchiveHeadBytes = 6 + 2 + 2 + 2 + kPageClass.size();

// Low byte first: 08 00 gives 8. There is no bounds check, so the caller makes sure that at + 1
// lies inside b.
unsigned U16(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::string Encode(const std::string& path) {
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        // '%' is encoded too, so that Decode cannot take a literal one for an escape: "a%b"
        // becomes "a%25b". Bytes from 0x80 up pass unchanged; the unsigned cast keeps them from
        // comparing as negative and so below 0x20.
        if (u < 0x20 || u == '%' || u == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%4" at the end fails. One bad escape fails the whole text,
        // so no altered path gets through.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}

}  // namespace

bool StartsLikeJobListArchive(std::string_view head, bool wholeFile) {
    if (head.size() < 2) {
        return false;
    }
    size_t at = 2;
    unsigned count = U16(head, 0);
    // The long form: FF FF 01 00 00 00 is a count of 1, and the class record then starts at byte 6
    // and not at 2.
    if (count == 0xFFFF) {
        if (head.size() < 6) {
            return false;
        }
        count = U16(head, 2) | U16(head, 4) << 16;
        at = 6;
    }
    // A count of 0 has no class record to recognise, so it is accepted only when the file ends
    // right after it; otherwise any file starting with two zero bytes would pass.
    if (count == 0) {
        return wholeFile && head.size() == at;
    }
    // The size is tested first to keep the later reads in bounds: 2 + 6 + 8 = 16 bytes with a
    // short count, 20 with a long one. The schema is not compared.
    return head.size() >= at + 6 + kPageClass.size() && U16(head, at) == 0xFFFF &&
           U16(head, at + 4) == kPageClass.size() &&
           head.substr(at + 6, kPageClass.size()) == kPageClass;
}

LaunchFileKind LaunchFileKindOf(const std::string& path) {
    // Only a plain file is opened, and without waiting: a pipe's open would wait for a writer
    // for ever, and a device's open may do something. The reader refuses the rest with its
    // reason, opening it the same way.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return LaunchFileKind::PlotFile;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return LaunchFileKind::PlotFile;
    }
    // One byte more than the longest head, so that a full buffer shows the file goes on and a
    // shorter read shows its end.
    char buf[kArchiveHeadBytes + 1];
    size_t n = 0;
    // Asked again of the open descriptor, because the path may lead to another file by now.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (n < sizeof buf) {
            const ssize_t got = ::read(fd, buf + n, sizeof buf - n);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            n += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    const bool whole = n < sizeof buf;
    return StartsLikeJobListArchive(std::string_view(buf, n), whole)
               ? LaunchFileKind::JobListArchive
               : LaunchFileKind::PlotFile;
}

std::string FormatActivationRequest(const std::vector<std::string>& files, bool planned) {
    std::string out(kRaiseLine);
    out += '\n';
    for (const std::string& f : files) {
        // An empty path would make the parser refuse the whole request. An empty list is valid and
        // gives just "raise" and "end".
        out += planned ? kOpenPlannedPrefix : kOpenPrefix;
        out += Encode(f);
        out += '\n';
    }
    out += kEndLine;
    out += '\n';
    return out;
}

std::optional<std::vector<HandedFile>> ParseActivationRequest(std::string_view bytes,
                                                              bool* broken) {
    *broken = true;
    // *broken starts as true, so every early return reports a broken request; only a line still
    // without its newline and a finished request clear it. The pointer must not be null.
    if (bytes.size() > kMaxActivationRequest) {
        return std::nullopt;
    }
    std::vector<HandedFile> files;
    size_t at = 0;
    for (bool first = true;; first = false) {
        const size_t nl = bytes.find('\n', at);
        if (nl == std::string_view::npos) {
            *broken = false;  // the rest is still to come
            return std::nullopt;
        }
        const std::string_view line = bytes.substr(at, nl - at);
        at = nl + 1;
        if (first) {
            if (line != kRaiseLine) {
                return std::nullopt;
            }
            continue;
        }
        // Bytes after this line are not looked at. With no files the result is an empty vector,
        // which is not the same as nothing.
        if (line == kEndLine) {
            *broken = false;
            return files;
        }
        // The two prefixes cannot be confused: "open-planned " has '-' where "open " has its
        // space.
        const bool planned = line.starts_with(kOpenPlannedPrefix);
        if (!planned && !line.starts_with(kOpenPrefix)) {
            return std::nullopt;
        }
        std::optional<std::string> path =
            Decode(line.substr((planned ? kOpenPlannedPrefix : kOpenPrefix).size()));
        if (!path || path->empty()) {
            return std::nullopt;
        }
        files.push_back({std::move(*path), planned});
    }
}

}  // namespace quorlax
