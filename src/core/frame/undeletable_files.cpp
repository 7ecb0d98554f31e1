/*
 * Mirrors a list of path and identity pairs in a text file. Load fills the list and sets the file
 * name that Save writes to, so it has to run before an Add or Prune whose result is to last. Add
 * rewrites the whole file each time, Prune when it dropped something, and Has just looks through
 * memory. Save writes a header and then one line per entry, which Load takes apart again with
 * Number and Unhex.
 */
#include "core/frame/undeletable_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/platform/atomic_file.h"
#include "core/platform/outside_file.h"

namespace quorlax {
namespace {

constexpr const char* kHeader = "quorlax undeletable files 1";
// A path is at most 4096 bytes, twice that in hexadecimal, and four numbers beside it.
constexpr size_t kMaxLineBytes = 2 * 4096 + 100;
// 256 lines of 8292 bytes and 100 more for the header line: 2122852 bytes.
constexpr size_t kMaxFileBytes = kMaxUndeletableFiles * kMaxLineBytes + 100;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and c >> 4
    // would index before the table. The byte 0xC3 gives "c3".
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Takes lower case digits alone, as Hex writes them. A pair "00" is refused too, since no path can
// hold a zero byte. After a failure bytes may hold the part decoded so far.
bool Unhex(std::string_view hex, std::string& bytes) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Reads the field before the next space and moves rest past that space: "12 7f" gives 12 and
// leaves "7f". On failure rest stays where it was.
template <typename T>
bool Number(std::string_view& rest, T& value) {
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    const std::string_view field = rest.substr(0, space);
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character that doesn't fit without calling it an error, so the
    // end is compared as well: "12x" is refused.
    if (ec != std::errc() || end != field.data() + field.size()) {
        return false;
    }
    rest.remove_prefix(space + 1);
    return true;
}

}  // namespace

void CUndeletableFiles::Load(const std::string& appDir) {
    files_.clear();
    file_ = appDir.empty() ? std::string() : appDir + kUndeletableFilesFile;
    std::string bytes;
    if (file_.empty() || !ReadOutsideFile(file_, kMaxFileBytes, OverLimit::Refuse, bytes)) {
        return;
    }
    std::string_view text = bytes;
    bool first = true;
    while (!text.empty() && files_.size() < kMaxUndeletableFiles) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (first) {
            first = false;
            if (line != kHeader) {
                return;  // not the list this program writes
            }
            continue;
        }
        Entry entry;
        // The order of these calls is the order in which Save writes the fields: each Number moves
        // line on, and what is left after the fourth is the path. A line that fails is skipped and
        // the ones after it are still read.
        if (line.size() <= kMaxLineBytes && Number(line, entry.identity.device) &&
            Number(line, entry.identity.inode) && Number(line, entry.identity.size) &&
            Number(line, entry.identity.mtimeNs) && entry.identity.Known() &&
            Unhex(line, entry.path)) {
            files_.push_back(std::move(entry));
        }
    }
}

bool CUndeletableFiles::Has(const std::string& path, const FileIdentity& identity) const {
    return std::any_of(files_.begin(), files_.end(),
                       [&](const Entry& e) { return e.path == path && e.identity == identity; });
}

void CUndeletableFiles::Add(const std::string& path, const FileIdentity& identity) {
    // Keeps a path in the list at most once and moves it to the end, as the newest.
    std::erase_if(files_, [&](const Entry& e) { return e.path == path; });
    if (files_.size() >= kMaxUndeletableFiles) {
        // With 256 entries this drops 256 - 256 + 1 = 1 from the front, which makes room for the
        // new one.
        files_.erase(
            files_.begin(),
            files_.begin() + static_cast<std::ptrdiff_t>(files_.size() - kMaxUndeletableFiles + 1));
    }
    files_.push_back({path, identity});
    Save();
}

void CUndeletableFiles::Prune(const std::string& dir,
                              const std::map<std::string, FileIdentity>& present) {
    const size_t before = files_.size();
    std::erase_if(files_, [&](const Entry& e) {
        if (e.path.size() <= dir.size() || e.path.compare(0, dir.size(), dir) != 0) {
            return false;
        }
        const std::string name = e.path.substr(dir.size());
        if (name.find('/') != std::string::npos) {
            return false;  // a file of a folder inside dir: another data directory's
        }
        const auto it = present.find(name);
        return it == present.end() || !(it->second == e.identity);
    });
    if (files_.size() != before) {
        Save();
    }
}

void CUndeletableFiles::Save() const {
    if (file_.empty()) {
        return;
    }
    std::string text = std::string(kHeader) + "\n";
    for (const Entry& e : files_) {
        text += std::to_string(e.identity.device) + " " + std::to_string(e.identity.inode) + " " +
                std::to_string(e.identity.size) + " " + std::to_string(e.identity.mtimeNs) + " " +
                Hex(e.path) + "\n";
    }
    // Not kept, the file is only worked again after a restart: nothing to tell.
    WriteFileAtomically(file_, text.data(), text.size());
}

}  // namespace quorlax
