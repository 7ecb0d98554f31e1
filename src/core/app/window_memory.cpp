/*
 * Keeps the main window's geometry and a short list of recent files in an INI file, and works out
 * where the window appears at start-up. The constructor reads the file into the fields, and Save
 * writes a new one from them; an empty directory turns both into no-ops. PlaceWindow works only
 * from the memory and the screens it is given and touches no file.
 */
#include "core/app/window_memory.h"

#include <algorithm>
#include <cstdint>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

namespace quorlax {
namespace {

const char* const kWindowSection = "Window";
const char* const kRecentSection = "RecentFiles";

std::optional<int> IntValue(const IniFile& ini, const char* key) {
    const auto text = ini.Get(kWindowSection, key);
    if (!text) {
        return std::nullopt;
    }
    return ParseIniInt(*text);
}

// Keys count from 1: index 0 is File1 and index 7 is File8.
std::string RecentKey(size_t i) {
    return "File" + std::to_string(i + 1);
}

// Zero or negative when the spans only touch or lie apart. Spans 0..100 and 80..180 give 100 - 80
// = 20; 0..100 and 150..250 give 100 - 150 = -50.
int Overlap(int a, int aLength, int b, int bLength) {
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}

}  // namespace

CWindowMemory::CWindowMemory(std::string appDir) : appDir_(std::move(appDir)) {
    if (appDir_.empty()) {
        return;
    }
    const IniFile ini = IniFile::Load(Path());
    const auto x = IntValue(ini, "X");
    const auto y = IntValue(ini, "Y");
    const auto w = IntValue(ini, "Width");
    const auto h = IntValue(ini, "Height");
    // All four values or none: one missing or a size that is not positive leaves normal empty, and
    // PlaceWindow then returns the default.
    if (x && y && w && h && *w > 0 && *h > 0) {
        normal = WindowRect{*x, *y, *w, *h};
    }
    maximised = IntValue(ini, "Maximized").value_or(0) != 0;
    jobListHeight = std::max(0, IntValue(ini, "JobListHeight").value_or(0));
    // Read from the last so that each earlier entry goes in front of it.
    for (size_t i = kMaxRecentFiles; i-- > 0;) {
        if (auto path = ini.Get(kRecentSection, RecentKey(i)); path && !path->empty()) {
            AddRecentFile(*path);
        }
    }
}

std::string CWindowMemory::Path() const {
    // The name is appended as it is, so appDir_ has to end with a separator.
    return appDir_.empty() ? std::string() : appDir_ + kWindowMemoryFileName;
}

void CWindowMemory::AddRecentFile(const std::string& path) {
    // The file keeps one line per entry, so a name with a line break cannot be kept.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    // Removing first moves a known path to the front instead of listing it twice.
    RemoveRecentFile(path);
    recent_.insert(recent_.begin(), path);
    if (recent_.size() > kMaxRecentFiles) {
        recent_.resize(kMaxRecentFiles);
    }
}

void CWindowMemory::RemoveRecentFile(const std::string& path) {
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
}

bool CWindowMemory::Save() const {
    if (appDir_.empty()) {
        return false;
    }
    // Starting from an empty file leaves no old FileN keys behind when the list has become
    // shorter.
    IniFile ini = IniFile::Parse({});
    if (normal) {
        ini.Set(kWindowSection, "X", std::to_string(normal->x));
        ini.Set(kWindowSection, "Y", std::to_string(normal->y));
        ini.Set(kWindowSection, "Width", std::to_string(normal->width));
        ini.Set(kWindowSection, "Height", std::to_string(normal->height));
    }
    ini.Set(kWindowSection, "Maximized", maximised ? "1" : "0");
    ini.Set(kWindowSection, "JobListHeight", std::to_string(jobListHeight));
    for (size_t i = 0; i < recent_.size(); ++i) {
        ini.Set(kRecentSection, RecentKey(i), recent_[i]);
    }
    return ini.Save(Path());
}

WindowPlacement PlaceWindow(const CWindowMemory& memory, const std::vector<WindowRect>& screens) {
    if (!memory.normal) {
        return {};
    }
    const WindowRect& saved = *memory.normal;
    // The screen holding most of the window, of those on which enough of it lies.
    const WindowRect* best = nullptr;
    int64_t bestArea = 0;
    for (const WindowRect& screen : screens) {
        const int w = Overlap(saved.x, saved.width, screen.x, screen.width);
        const int h = Overlap(saved.y, saved.height, screen.y, screen.height);
        // Each direction is tested before multiplying, since two negative overlaps would give a
        // positive area. On a tie the earlier screen stays.
        if (w >= kMinVisibleWindowPart && h >= kMinVisibleWindowPart && int64_t{w} * h > bestArea) {
            best = &screen;
            bestArea = int64_t{w} * h;
        }
    }
    if (best != nullptr) {
        // Moved wholly onto that screen, and shrunk when the screen is smaller now.
        WindowRect r = saved;
        // Shrinking comes first so that the upper limit of each clamp is not below its lower one.
        // A window 800 wide at x 1500 on a screen 0..1920 gets the limit 1920 - 800 = 1120 and
        // moves there.
        r.width = std::min(r.width, best->width);
        r.height = std::min(r.height, best->height);
        r.x = std::clamp(r.x, best->x, best->x + best->width - r.width);
        r.y = std::clamp(r.y, best->y, best->y + best->height - r.height);
        return {true, r, memory.maximised};
    }
    return {};
}

}  // namespace quorlax
