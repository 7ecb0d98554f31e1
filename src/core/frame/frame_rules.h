#pragma once

#include <cstdint>
#include <string>

#include "core/frame/command_ids.h"

namespace quorlax {

// The path a saved job list gets: ".plt" is appended unless the file's name is longer than four
// characters and already ends in ".plt" (any letter case).
std::string PltSaveName(const std::string& chosen);

// The file a test-plot command opens ("TestPlt/10x10.plt" ... under appDir); empty for any other
// command number.
std::string TestPlotPath(int commandId, const std::string& appDir);
// The test plot file names in the order of the file menu's sub-menu, with their commands.
struct TestPlotEntry {
    const char* name;
    int commandId;
};
inline constexpr TestPlotEntry kTestPlots[] = {{"10x10.plt", kCmdTestPlot10},
                                               {"20x20.plt", kCmdTestPlot20},
                                               {"30x30.plt", kCmdTestPlot30},
                                               {"40x40.plt", kCmdTestPlot40},
                                               {"50x50.plt", kCmdTestPlot50}};

inline constexpr const char* kManualChinese = "平板喷切参数说明.pdf";
inline constexpr const char* kManualEnglish = "User Manual for Parameter.pdf";
// The parameter manual follows the machine panel's language, not the program's.
std::string ParameterManualPath(int lcdLanguage, const std::string& appDir);

// What the notification icon's message asks for.
struct TrayAnswer {
    int result = 0;
    bool restore = false;  // remove the icon and show the window again
};
TrayAnswer HandleTrayMessage(int iconId, int mouseMessage);

// Whether a menu or toolbar command shows its check mark: the language items follow Language,
// the connection items ConnectViaNet, 275 whether the control panel is shown. False for commands
// without a check mark.
struct CheckInputs {
    int language = 0;
    int connectViaNet = 0;
    int panelShown = 1;
};
bool CommandChecked(int commandId, const CheckInputs& in);

// Command 276 resets the Ethernet link only when it is selected and down.
bool ReconnectWanted(int connectViaNet, int linkUp);

// Whether a window command may run now. The connection choice (1120, 1121) and the reconnect
// (276) change or reset the link, so they wait while a job thread exists: a new link mid-job
// would cut the point stream and the job's own recovery of a lost connection. The alignment to
// printed marks (1163) measures where the operator brings the head, which a job is moving.
bool CommandEnabled(int commandId, bool jobThreadExists);

}  // namespace quorlax

namespace quorlax {

// What the status bar's progress shows during a job: the share of the point stream the machine
// has acknowledged while it is sent, then the machine's state until the job ends.
struct JobProgress {
    int percent = 0;  // 0..100
    std::string text;
};
JobProgress SendingProgress(int64_t sent, int64_t total);
JobProgress MachineProgress(uint8_t machineState);

}  // namespace quorlax
