/*
 * Judges whether a directory may be the data directory, and whether two directories overlap, by
 * comparing resolved paths as text. Resolved follows links on the file system, and Within then
 * compares whole path components. CheckDataDirPlace returns the first refusal that fits, so the
 * order of its tests decides which reason is reported. DirsOverlap also has to judge directories
 * that do not exist, and falls back to Spelled for them.
 */
#include "core/app/data_dir_rule.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "core/platform/message.h"

namespace quorlax {
namespace {

// The directory a path resolves to, without a trailing slash; empty when it cannot be resolved.
std::string Resolved(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    char buffer[PATH_MAX];
    // realpath fails when a component is missing or cannot be searched, so such a path comes out
    // empty. Callers must test for that before comparing.
    if (::realpath(path.c_str(), buffer) == nullptr) {
        return {};
    }
    return buffer;
}

// Whether inner lies in outer or is outer (both resolved).
bool Within(const std::string& inner, const std::string& outer) {
    // The root is the one resolved path ending in a slash; the test below would look for a second
    // slash after it and miss /usr.
    if (outer == "/") {
        return true;
    }
    // The prefix must end at a component boundary: /usr/lib lies in /usr, but /usrdata only shares
    // its first letters.
    return inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == '/');
}

// An absolute path by its spelling: ".", ".." and repeated or trailing slashes taken out.
std::string Spelled(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    // Equality is allowed because a trailing slash leaves at on the end of the text; that round
    // yields an empty part, which is dropped.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(at, slash - at);
        // Removes the part before it, or nothing at the root. /a/./b//../c/ collects a and b,
        // drops b, adds c and ends as /a/c.
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

std::string ResolvedOrSpelled(const std::string& path) {
    std::string r = Resolved(path);
    return r.empty() ? Spelled(path) : r;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

}  // namespace

DataDirRefusal CheckDataDirPlace(const std::string& dir, const std::string& appDir,
                                 const std::string& home) {
    // Measured on the text as given, before links are followed. "/" is therefore reported as
    // TooShort, while Root is reached by longer spellings such as "/..".
    if (dir.size() < 3) {
        return DataDirRefusal::TooShort;
    }
    const std::string d = Resolved(dir);
    if (d.empty()) {
        return DataDirRefusal::None;
    }
    if (d == "/") {
        return DataDirRefusal::Root;
    }
    if (const std::string app = Resolved(appDir); !app.empty()) {
        if (d == app) {
            return DataDirRefusal::AppDir;
        }
        // The arguments are turned round here: the application directory is looked for inside d.
        // Equality has already returned, so a match means d is strictly above it.
        if (Within(app, d)) {
            return DataDirRefusal::AppDirAncestor;
        }
    }
    // Only the home directory itself is refused here; a directory inside it passes this test.
    if (const std::string h = Resolved(home); !h.empty() && d == h) {
        return DataDirRefusal::Home;
    }
    for (const char* tree : kSystemDirTrees) {
        // The system's own names may be links (/bin to /usr/bin), so they are resolved too.
        const std::string t = Resolved(tree);
        // Where /bin links to /usr/bin, d carries the resolved name, so the list's spelling alone
        // would miss it. t is empty when the tree does not exist, and must be skipped then: Within
        // with an empty outer holds for every absolute path.
        if (Within(d, tree) || (!t.empty() && Within(d, t))) {
            return DataDirRefusal::SystemDir;
        }
    }
    for (const char* itself : kSystemDirsItself) {
        // d is not empty at this point, so an entry that does not resolve cannot match it.
        if (d == itself || d == Resolved(itself)) {
            return DataDirRefusal::SystemDir;
        }
    }
    return DataDirRefusal::None;
}

DataDirRefusal CheckDataDirPlace(const std::string& dir, const std::string& appDir) {
    return CheckDataDirPlace(dir, appDir, HomeDirectory());
}

std::string UserHomeDirectory() {
    return HomeDirectory();
}

bool DirsOverlap(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    const std::string ra = ResolvedOrSpelled(a);
    const std::string rb = ResolvedOrSpelled(b);
    // Either one may be the outer directory, so both directions are tested.
    return Within(ra, rb) || Within(rb, ra);
}

std::string DataDirRefusalText(DataDirRefusal refusal) {
    switch (refusal) {
        case DataDirRefusal::None:
            return {};
        case DataDirRefusal::TooShort:
            return PickText("路径太短", "the path is too short");
        case DataDirRefusal::AppDir:
            return PickText("这是程序目录", "it is the program's own directory");
        case DataDirRefusal::AppDirAncestor:
            return PickText("它包含程序目录", "it holds the program's own directory");
        case DataDirRefusal::Root:
            return PickText("这是根目录", "it is the root directory");
        case DataDirRefusal::Home:
            return PickText("这是用户主目录", "it is the home directory");
        case DataDirRefusal::SystemDir:
            return PickText("这是系统目录", "it is a system directory");
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
}

}  // namespace quorlax
