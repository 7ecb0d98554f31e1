#pragma once

#include <cstdint>
#include <string>

namespace quorlax {

// Control numbers of the control panel.
inline constexpr int kIdPanelStateText = 1008;
inline constexpr int kIdPanelPositionText = 1009;
inline constexpr int kIdStartWork = 265;
inline constexpr int kIdPauseWork = 266;
inline constexpr int kIdCancelJob = 267;
inline constexpr int kIdSetStartPoint = 268;
inline constexpr int kIdGoOrigin = 255;
inline constexpr int kIdAirPump = 210;
inline constexpr int kIdPenDown = 211;
inline constexpr int kIdFullKnife = 212;
inline constexpr int kIdHalfKnife = 213;
inline constexpr int kIdJogUp = 271;
inline constexpr int kIdJogDown = 272;
inline constexpr int kIdJogLeft = 273;
inline constexpr int kIdJogRight = 274;

// The message a panel button sends on press (second value 1) and release (0).
inline constexpr int kMsgButtonPress = 9999;
// The panel refreshes its state and position texts this often.
inline constexpr int kPanelTimerMs = 300;

// The state text for the control panel: "未连接..." / "Disconnected..." while the link is down
// or for a code the machine does not use, else the text of the state code. Picked by Language
// at the moment of the call. A job started to wait for the confirmation on the machine's panel
// shows, while the machine holds it, what the operator has to do instead of the pause.
std::string PanelStateText(int linkUp, uint8_t state, bool awaitingPanelConfirm = false);

// "X %.1fmm  Y %.1fmm" of the head position in millimetres; 0 and 0 while the link is down.
std::string PanelPositionText(int linkUp, int32_t headPosX, int32_t headPosY, double xPulsePerMm,
                              double yPulsePerMm);

// Whether a panel control is enabled, by the machine state and whether a job thread exists.
// Start (as resume) and pause act through the job thread, so without one they stay off even
// while the machine works a job (one this program started before a restart): cancel, which
// reaches the machine directly, stays on.
bool PanelControlEnabled(int id, uint8_t state, bool jobThread);

// Whether the window's start (265), pause (266) or cancel (267) command may act now: the panel's
// rule for its button of the same number, however the command is given (button, key, menu or the
// tray's menu). True for any other command.
bool WorkCommandEnabled(int commandId, uint8_t state, bool jobThread);

// The command a jog button sends when pressed (pressed true) or released; -1 for a control that
// is not a jog button.
int JogCommand(int id, bool pressed);

// The command a tool check box sends for its new value; -1 for another control.
int ToolCommand(int id, bool checked);

}  // namespace quorlax
