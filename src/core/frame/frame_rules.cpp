/*
 * Answers small questions for the window's handlers from plain values: which path a command opens
 * or saves, whether a command is checked or may run, and what the tray icon and the progress
 * display get. The functions keep no state and do not call one another, so they can be asked in
 * any order. A command number they do not list falls to a default: an empty path, unchecked,
 * enabled.
 */
#include "core/frame/frame_rules.h"

#include <algorithm>
#include <cctype>

#include "core/frame/command_ids.h"
#include "core/link/machine_commands.h"
#include "core/platform/message.h"

namespace quorlax {

std::string PltSaveName(const std::string& chosen) {
    // The rule looks at the file's name: a dialog hands back the whole path.
    const size_t slash = chosen.rfind('/');
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    const size_t n = name.size();
    auto upperAt = [&](size_t i) { return std::toupper(static_cast<unsigned char>(name[i])); };
    // The length test comes first, so n - 4 cannot wrap below zero. A file named just ".plt" has n
    // = 4, fails it and becomes ".plt.plt", while "a.PLT" stays as chosen.
    if (n > 4 && name[n - 4] == '.' && upperAt(n - 3) == 'P' && upperAt(n - 2) == 'L' &&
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

bool CommandChecked(int commandId, const CheckInputs& in) {
    switch (commandId) {
        case kCmdLanguageChinese:
            return in.language == 0;
        case kCmdLanguageEnglish:
            return in.language == 1;
        case kCmdConnectUsb:
            return in.connectViaNet == 0;
        case kCmdConnectNet:
            return in.connectViaNet != 0;
        case kCmdTogglePanel:
            return in.panelShown != 0;
        default:
            return false;
    }
}

bool ReconnectWanted(int connectViaNet, int linkUp) {
    return connectViaNet != 0 && linkUp == 0;
}

bool CommandEnabled(int commandId, bool jobThreadExists) {
    switch (commandId) {
        case kCmdConnectUsb:
        case kCmdConnectNet:
        case kCmdReconnect:
        case kCmdAlignToMarks:
            return !jobThreadExists;
        default:
            return true;
    }
}

}  // namespace quorlax

namespace quorlax {

JobProgress SendingProgress(int64_t sent, int64_t total) {
    int percent = 100;
    if (total > 0) {
        // Clamping first keeps the result within 0..100 even when sent is negative or beyond
        // total. The division rounds down: 999 of 1000 shows 99, and 100 appears only once sent
        // reaches total.
        percent = static_cast<int>(std::clamp<int64_t>(sent, 0, total) * 100 / total);
    }
    return {percent, std::string(PickText("正在发送数据", "Sending data")) + " " +
                         std::to_string(percent) + "%"};
}

JobProgress MachineProgress(uint8_t machineState) {
    // Only the low four bits choose the text, so states that differ just in the high bits read the
    // same.
    switch (machineState & 0x0F) {
        case kStateProcessingData:
            return {100, PickText("机器正在处理数据", "Machine processing data")};
        case kStateWorking:
            return {100, PickText("机器正在工作", "Machine working")};
        case kStatePaused:
            return {100, PickText("机器已暂停", "Machine paused")};
        default:
            return {100, PickText("等待机器", "Waiting for the machine")};
    }
}

}  // namespace quorlax
