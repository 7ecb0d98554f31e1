/*
 * Turns the machine's state code, the link flag and the presence of a job thread into what the
 * control panel shows, allows and sends. The functions keep no state: each answer follows from the
 * arguments, and for the texts also from the current language. Window commands for start, pause
 * and cancel go through the same rule as the panel buttons.
 */
#include "core/frame/control_panel.h"

#include <cstdio>

#include "core/frame/command_ids.h"
#include "core/link/machine_commands.h"
#include "core/platform/message.h"

namespace quorlax {

std::string PanelStateText(int linkUp, uint8_t state, bool awaitingPanelConfirm) {
    if (linkUp == 0) {
        return PickText("未连接...", "Disconnected...");
    }
    // Tested before the switch, which would give the plain pause text; in any other state the flag
    // changes nothing.
    if (awaitingPanelConfirm && state == kStatePaused) {
        return PickText("请在机器面板上确认", "Confirm on the machine's panel");
    }
    switch (state) {
        case kStateInitialising:
            return "Init...";
        case kStateSeekingOrigin:
            return PickText("正在寻找原点...", "Seek ZP...");
        case kStateReady:
            return PickText("准备就绪", "READY");
        case kStateProcessingData:
            return PickText("处理中...", "Processing...");
        case kStateWorking:
            return PickText("工作中...", "Working...");
        case kStatePaused:
            return PickText("暂停中..", "Paused..");
        case kStateMemoryError:
            return PickText("内存错误...", "MEM ERROR...");
        default:
            return PickText("未连接...", "Disconnected...");
    }
}

std::string PanelPositionText(int linkUp, int32_t headPosX, int32_t headPosY, double xPulsePerMm,
                              double yPulsePerMm) {
    double x = 0;
    double y = 0;
    // The scales are used as divisors only while the link is up, and must not be zero then. A
    // position of 4000 at 40 pulses per mm shows as 100.0mm.
    if (linkUp != 0) {
        x = headPosX / xPulsePerMm;
        y = headPosY / yPulsePerMm;
    }
    char text[128];
    std::snprintf(text, sizeof text, "X %.1fmm  Y %.1fmm", x, y);
    return text;
}

bool PanelControlEnabled(int id, uint8_t state, bool jobThread) {
    const bool readyOrPaused = state == kStateReady || state == kStatePaused;
    // Drops the upper four bits of the state. The pump and the pause test in jobQuiet use this
    // value, while the other cases compare the whole byte, so a state with upper bits set can
    // still allow the pump but not jogging.
    const int low = state & 0x0F;
    // Outside a pause, a job thread is starting or watching a job: a command of the panel landing
    // between the job's begin command, its point stream and its start would spoil the job.
    const bool jobQuiet = !jobThread || low == kStatePaused;
    switch (id) {
        case kIdStartWork:
            // A paused machine can be resumed only through the job thread, but a ready one may
            // start without it.
            return state == kStateReady || (state == kStatePaused && jobThread);
        case kIdJogUp:
        case kIdJogDown:
        case kIdJogLeft:
        case kIdJogRight:
        case kIdPenDown:
        case kIdFullKnife:
        case kIdHalfKnife:
            return readyOrPaused && jobQuiet;
        case kIdAirPump:
            return (low == kStateReady || low == kStatePaused) && jobQuiet;
        case kIdSetStartPoint:
        case kIdGoOrigin:
            return state == kStateReady && !jobThread;
        case kIdPauseWork:
            return state == kStateWorking && jobThread;
        case kIdCancelJob:
            return jobThread || state == kStateWorking || state == kStatePaused;
        default:
            return true;
    }
}

bool WorkCommandEnabled(int commandId, uint8_t state, bool jobThread) {
    // The command number is passed on as a control number, so the build stops if the two sets ever
    // differ.
    static_assert(kCmdStartWork == kIdStartWork && kCmdPauseWork == kIdPauseWork &&
                  kCmdCancelWork == kIdCancelJob);
    switch (commandId) {
        case kCmdStartWork:
        case kCmdPauseWork:
        case kCmdCancelWork:
            return PanelControlEnabled(commandId, state, jobThread);
        default:
            return true;
    }
}

int JogCommand(int id, bool pressed) {
    if (id < kIdJogUp || id > kIdJogRight) {
        return -1;
    }
    // Needs the four jog commands numbered consecutively in the order of the button ids:
    // kIdJogLeft, 273, gives CMD_JOG_UP + 2. Release sends the same stop for all four.
    return pressed ? CMD_JOG_UP + (id - kIdJogUp) : CMD_JOG_STOP;
}

// Unlike the jog buttons, which share one stop, each tool has its own command for being switched
// off, so the id matters for both values of checked.
int ToolCommand(int id, bool checked) {
    switch (id) {
        case kIdAirPump:
            return checked ? CMD_AIR_PUMP_ON : CMD_AIR_PUMP_OFF;
        case kIdPenDown:
            return checked ? CMD_PEN_DOWN : CMD_PEN_UP;
        case kIdFullKnife:
            return checked ? CMD_FULL_KNIFE_DOWN : CMD_FULL_KNIFE_UP;
        case kIdHalfKnife:
            return checked ? CMD_HALF_KNIFE_DOWN : CMD_HALF_KNIFE_UP;
        default:
            return -1;
    }
}

}  // namespace quorlax
