/*
 * Reads the settle time from the intake settings and decides when a file has stopped changing.
 * CSettleRule keeps one entry per name, the identity last seen and since when; a look with another
 * identity restarts the wait, and a settled file loses its entry.
 */
#include "core/frame/settle_rule.h"

#include <chrono>
#include <optional>

#include "core/app/ini_file.h"
#include "core/platform/outside_file.h"

namespace quorlax {
namespace {

// Far more than the few lines such a file holds.
constexpr size_t kMaxIntakeSettingsBytes = 64 * 1024;

// Blanks around the number are dropped, and what is left must be one to six digits, so the sum
// below can't overflow an int. " 12 " gives 12; "+5", "3s" and "1234567" give nothing.
std::optional<int> WholeNumber(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos || end - begin >= 6) {
        return std::nullopt;
    }
    int value = 0;
    for (size_t i = begin; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

IntakeSettings LoadIntakeSettings(const std::string& appDir) {
    IntakeSettings settings;
    if (appDir.empty()) {
        return settings;
    }
    std::string bytes;
    if (!ReadOutsideFile(appDir + kIntakeSettingsFile, kMaxIntakeSettingsBytes, OverLimit::Refuse,
                         bytes)) {
        return settings;
    }
    const IniFile file = IniFile::Parse(bytes);
    if (const auto value = file.Get("Intake", "SettleSeconds")) {
        // A refused value leaves the default in place instead of being clamped to the nearest
        // limit.
        if (const std::optional<int> seconds = WholeNumber(*value);
            seconds && *seconds >= kMinSettleSeconds && *seconds <= kMaxSettleSeconds) {
            settings.settleSeconds = *seconds;
        }
    }
    return settings;
}

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With 3 s to settle, a file first seen at 10 s waits at 12 s and settles at 13 s. The first look
// answers false even with a settle time of 0, so at least two looks are needed unless Note made
// the entry.
bool CSettleRule::Settled(const std::string& name, const FileIdentity& seen, int64_t nowNs) {
    auto it = seen_.find(name);
    if (it == seen_.end() || !(it->second.identity == seen)) {
        seen_[name] = {seen, nowNs};
        return false;
    }
    if (nowNs - it->second.sinceNs < settleNs_) {
        return false;
    }
    seen_.erase(it);
    return true;
}

void CSettleRule::Note(const std::string& name, const FileIdentity& seen, int64_t sinceNs) {
    seen_[name] = {seen, sinceNs};
}

void CSettleRule::ForgetIf(const std::function<bool(const std::string& name)>& gone) {
    std::erase_if(seen_, [&](const auto& entry) { return gone(entry.first); });
}

}  // namespace quorlax
