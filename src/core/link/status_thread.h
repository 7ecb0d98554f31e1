#pragma once

#include <cstdint>

namespace quorlax {

// The waits of one status cycle, in milliseconds. Tests shorten them.
struct StatusTiming {
    int startDelayMs = 100;
    int positionDelayMs = 100;
    int tickPauseMs = 50;
    int cyclePauseMs = 100;
    // Over Ethernet, after a failed connection or a lost link, the wait before the next
    // connection attempt: this long first, then twice as long after each failed attempt, at
    // most reopenMaxMs.
    int reopenFirstMs = 2000;
    int reopenMaxMs = 10000;
};

// The parameter byte of the preconnect query (its value is free).
inline constexpr uint8_t kPreconnectParam = 4;
inline constexpr int kPreconnectReplyLength = 4;
// Failed state queries in a row that end the link.
inline constexpr int kLinkLossFailures = 3;

// The head position query (code 33, parameter byte 8, reply of 8 bytes), asked by the status
// thread and by the job thread alike: on an answer HeadPosX and HeadPosY take the two
// little-endian int32 of the reply; a failed query changes nothing. Whether it was answered.
bool QueryHeadPosition();

// Starts StatusThread, which keeps LinkUp, MachineState and the head position current and gives
// the main window its data-directory ticks and ready events. Does nothing when it already runs.
void StartStatusThread(const StatusTiming& timing = {});
// Ends the thread and waits for it (process end, tests). Its current exchange completes first.
// A main-window event the thread is sending must be able to finish meanwhile, so the thread
// that handles those events must not be the one waiting here while it still takes them.
void StopStatusThread();
bool StatusThreadRunning();
// Completed cycles since the thread started (tests wait on it).
uint64_t StatusCycles();

}  // namespace quorlax
