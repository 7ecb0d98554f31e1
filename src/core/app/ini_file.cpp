/*
 * Keeps an ini file as its plain lines and interprets them anew at every lookup, so no parsed
 * table can drift from the text. Load reads the file and hands it to Parse, which fills lines_;
 * Get, Entries and Set then walk those lines with SectionOf and SplitEntry, and Set edits them in
 * memory only. Nothing reaches the disk until Save joins the lines through Text and writes them.
 * Load also keeps a process-wide set of unreadable paths under a mutex, so that a bad file warns
 * once and not at every read.
 */
#include "core/app/ini_file.h"

#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

namespace quorlax {
namespace {

// Strips spaces and tabs only; a string of nothing else comes back empty, which is how SplitEntry
// recognises a blank line.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The sizes are compared first because strncasecmp looks at a.size() characters only and would
// otherwise match "Port" with "PortName".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The section a line opens, if it is a section header.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    // Text after the first ']' is ignored, so "[ Plan ] x" opens "Plan". A '[' without a ']' makes
    // no header.
    if (t.size() >= 2 && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            return Trim(t.substr(1, close - 1));
        }
    }
    return std::nullopt;
}

// Splits key=value; comments and lines without '=' are no entries.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
        return false;
    }
    // The first '=' splits, so a value may hold more of them: "a = b=c" gives "a" and "b=c". An
    // empty value still makes an entry, an empty key does not.
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> told;  // the files said to be unreadable since last read
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return {};
    }
    std::string text;
    if (ReadOutsideFile(path, kMaxBytes, OverLimit::Refuse, text)) {
        std::lock_guard lock(mutex);
        told.erase(path);
        return Parse(text);
    }
    bool first = false;
    {
        std::lock_guard lock(mutex);
        // insert reports true only for a path not yet in the set, so of several threads failing on
        // one file a single one shows the notice, and it does so after the lock is released.
        first = told.insert(path).second;
    }
    if (first) {
        ShowNotice(PickText("无法读取设置文件 ", "Cannot read the settings file ") + path +
                       PickText("（须为不大于 1 MiB 的普通文件），已使用默认值",
                                " (it must be a regular file of at most 1 MiB); the defaults "
                                "are used"),
                   NoticeLevel::Warning);
    }
    return {};
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile f;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // The '\r' of a CRLF ending is dropped here and Text ends lines with '\n' alone, so a file
        // loaded and saved again has LF endings.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        f.lines_.push_back(std::move(line));
        if (nl == std::string::npos) {
            break;
        }
        pos = nl + 1;
    }
    return f;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (auto s = SectionOf(line)) {
            // Worked out afresh at each header, so a section that appears twice is searched in
            // both places and the first match wins.
            inSection = SameName(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && SplitEntry(line, k, v) && SameName(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(
    const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> out;
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (auto s = SectionOf(line)) {
            inSection = SameName(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && SplitEntry(line, k, v)) {
            out.emplace_back(std::move(k), std::move(v));
        }
    }
    return out;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::optional<size_t> sectionEnd;  // index after the section's last entry
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto s = SectionOf(lines_[i])) {
            if (inSection) {
                break;
            }
            inSection = SameName(*s, section);
            if (inSection) {
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        std::string k, v;
        if (SplitEntry(lines_[i], k, v)) {
            if (SameName(k, key)) {
                lines_[i] = entry;
                return;
            }
            // Only entries move the mark, so comments and blank lines that close the section stay
            // below a new key: for "[Plan]", "A=1", "" it is 2, and the entry lands before the
            // blank line.
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
}

std::string IniFile::Text() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

bool IniFile::Save(const std::string& path,
                   const std::function<bool(const std::string& tempPath)>& beforeRename) const {
    struct stat link {};
    struct stat target {};
    // A link that leads nowhere passes, since stat fails on it. errno is set by hand because no
    // system call has failed at this point.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const std::string text = Text();
    return WriteFileAtomically(path, text.data(), text.size(), beforeRename);
}

}  // namespace quorlax
