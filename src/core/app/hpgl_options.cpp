/*
 * Answers from a process-wide override or, while none is set, from the file, which is read again
 * on each such call.
 */
#include "core/app/hpgl_options.h"

#include <atomic>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

namespace quorlax {

namespace {

// -1 none, 0 off, 1 on.
std::atomic<int> g_override{-1};

}  // namespace

bool LoadHpglFullReading(const std::string& appDir) {
    const IniFile file = IniFile::Load(appDir + kHpglOptionsFile);
    return file.Get("Hpgl", "HpglFull") == std::optional<std::string>("1");
}

void SetHpglFullReadingOverride(std::optional<bool> full) {
    g_override = full.has_value() ? (*full ? 1 : 0) : -1;
}

bool HpglFullReadingChosen() {
    // Read once, so both tests below see the same value if another thread changes it.
    const int chosen = g_override.load();
    if (chosen >= 0) {
        return chosen == 1;
    }
    // An empty AppDir would make the file name relative to the working directory.
    return !Settings().AppDir.empty() && LoadHpglFullReading(Settings().AppDir);
}

}  // namespace quorlax
