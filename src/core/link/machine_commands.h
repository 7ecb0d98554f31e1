#pragma once

#include <array>
#include <cstdint>

namespace quorlax {

// Every command code the program sends to the machine.
inline constexpr uint8_t CMD_JOG_STOP = 0;
inline constexpr uint8_t CMD_JOG_UP = 1;
inline constexpr uint8_t CMD_JOG_DOWN = 2;
inline constexpr uint8_t CMD_JOG_LEFT = 3;
inline constexpr uint8_t CMD_JOG_RIGHT = 4;
inline constexpr uint8_t CMD_AIR_PUMP_ON = 5;
inline constexpr uint8_t CMD_AIR_PUMP_OFF = 6;
inline constexpr uint8_t CMD_PEN_DOWN = 7;
inline constexpr uint8_t CMD_PEN_UP = 8;
inline constexpr uint8_t CMD_FULL_KNIFE_DOWN = 9;
inline constexpr uint8_t CMD_FULL_KNIFE_UP = 10;
inline constexpr uint8_t CMD_HALF_KNIFE_DOWN = 11;
inline constexpr uint8_t CMD_HALF_KNIFE_UP = 12;
inline constexpr uint8_t CMD_SET_START_POINT = 13;
inline constexpr uint8_t CMD_GO_ORIGIN = 14;
inline constexpr uint8_t CMD_JOB_BEGIN = 16;
inline constexpr uint8_t CMD_PAUSE = 17;
inline constexpr uint8_t CMD_RESUME = 18;
inline constexpr uint8_t CMD_CANCEL = 19;
inline constexpr uint8_t CMD_READ_PARAMS = 32;
inline constexpr uint8_t CMD_READ_POSITION = 33;
inline constexpr uint8_t CMD_READ_JOB_ORIGIN = 34;
inline constexpr uint8_t CMD_PRECONNECT_QUERY = 42;
inline constexpr uint8_t CMD_WRITE_PARAMS = 50;
inline constexpr uint8_t CMD_START_AFTER_CONFIRM = 51;
inline constexpr uint8_t CMD_START_NOW = 52;
inline constexpr uint8_t CMD_STATUS = 58;

// Machine state codes (the one-byte replies).
inline constexpr uint8_t kStateInitialising = 0;
inline constexpr uint8_t kStateSeekingOrigin = 1;
inline constexpr uint8_t kStateReady = 4;
inline constexpr uint8_t kStateProcessingData = 11;
inline constexpr uint8_t kStateWorking = 12;
inline constexpr uint8_t kStatePaused = 13;
inline constexpr uint8_t kStateMemoryError = 15;
// Not a machine code: stored when the status thread declares the link lost.
inline constexpr uint8_t kStateLinkLost = 255;

// Command frame: [length = 2 + n][code][n parameter bytes], at most 64 bytes.
inline constexpr int kMaxFrameLength = 64;
inline constexpr int kMaxParamCount = kMaxFrameLength - 2;
inline constexpr int kMaxReplyLength = 64;

// Every reply is received into a 64-byte buffer, whatever its expected length.
using ReplyBuffer = std::array<uint8_t, kMaxReplyLength>;
using FrameBuffer = std::array<uint8_t, kMaxFrameLength>;

// Writes the frame for code and its parameters into frame (zero-filled first) and returns its
// length, or -1 when the parameter count is outside 0..62.
int BuildFrame(uint8_t code, int count, const uint8_t* params, FrameBuffer& frame);

// The reply rules shared by both transports. A bare command's reply is exactly one byte, stored
// in MachineState: 0, else -2.
int AcceptCommandReply(int received, uint8_t byte);
// A request's reply is exactly replyLength bytes, and a one-byte reply is stored in
// MachineState: 0, else -1.
int AcceptRequestReply(int received, int replyLength, const ReplyBuffer& reply);

// Whether a SendRequest reply length is one the framing allows (1..64).
constexpr bool ValidReplyLength(int length) {
    return length >= 1 && length <= kMaxReplyLength;
}

}  // namespace quorlax
