#include "frame/frame_rules.h"

#include <cctype>

#include "frame/command_ids.h"

namespace quorlax {

std::string PltSaveName(const std::string& chosen) {
    const size_t n = chosen.size();
    auto upperAt = [&](size_t i) { return std::toupper(static_cast<unsigned char>(chosen[i])); };
    if (n > 4 && chosen[n - 4] == '.' && upperAt(n - 3) == 'P' && upperAt(n - 2) == 'L' &&
        upperAt(n - 1) == 'T') {
        return chosen;
    }
    return chosen + ".plt";
}

std::string TestPlotPath(int commandId, const std::string& appDir) {
    for (const TestPlotEntry& e : kTestPlots) {
        if (e.commandId == commandId) {
            return appDir + "TestPlt/" + e.name;
        }
    }
    return {};
}

std::string ParameterManualPath(int lcdLanguage, const std::string& appDir) {
    return appDir + (lcdLanguage != 0 ? kManualEnglish : kManualChinese);
}

TrayAnswer HandleTrayMessage(int iconId, int mouseMessage) {
    if (iconId != kTrayIconId) {
        return {1, false};
    }
    return {0, mouseMessage == kTrayDoubleClick};
}

bool ReconnectWanted(int connectViaNet, int linkUp) {
    return connectViaNet != 0 && linkUp == 0;
}

}  // namespace quorlax
