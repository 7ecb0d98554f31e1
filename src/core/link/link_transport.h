#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/link/machine_commands.h"

namespace quorlax {

// Told after each acknowledged piece of a bulk transfer: data bytes sent so far of the total.
using BulkProgress = std::function<void(int64_t sent, int64_t total)>;

// What the Ethernet and the USB transports have in common: the framing of commands and requests
// and what their replies mean. A transport only moves one frame out and one reply back, and
// bulk data. Callable from any thread; each transport serialises its own exchanges.
// What went wrong in the last exchange that failed, whichever transport and thread made it, so
// that a program giving up on the machine can say more than that it could not be reached.
enum class ExchangeFault {
    None,
    NotWritten,   // the link could not be opened or the frame not written whole
    NoReply,      // nothing came back within the receive time-out
    Closed,       // the machine closed the connection instead of answering
    WrongLength,  // a reply came, with another length than the command's (split, or more)
};
struct ExchangeFailure {
    ExchangeFault fault = ExchangeFault::None;
    int received = 0;  // bytes of the reply (WrongLength)
    int expected = 0;  // bytes the command expects
};
// Notes the outcome of one reply read: received bytes where expected were due (a negative count
// when none came). Nothing is noted for a reply of the right length.
void NoteReply(int received, int expected);
void NoteFrameNotWritten();
ExchangeFailure LastExchangeFailure();
// Forgets the last failure (a new run, a test).
void ClearExchangeFailure();
// What the failure says, in English, for programs that report it: "the machine's replies have the
// wrong length (61 bytes where 60 were expected)"; empty for None.
std::string ExchangeFailureText(const ExchangeFailure& failure);

class CLinkTransport {
  public:
    virtual ~CLinkTransport() = default;

    // Bare command [2][code] with a one-byte reply stored in MachineState. 0 success, -1 link
    // not opened or frame not written, -2 reply not exactly one byte.
    int SendCommand(uint8_t code);
    // Command with count (0..62) parameter bytes and a reply of replyLength (1..64) bytes into
    // reply. 0 success, -1 otherwise. A one-byte reply is also stored in MachineState.
    int SendRequest(uint8_t code, int count, const uint8_t* params, int replyLength,
                    ReplyBuffer& reply);
    // Raw data without a frame. Returns what the transport accepted; anything other than
    // length is a failure. progress, when given, hears of the data acknowledged so far.
    virtual int SendBulk(const uint8_t* data, int length, const BulkProgress& progress = {}) = 0;

  protected:
    // Exchange's result when the link could not be opened or the frame not written whole.
    static constexpr int kFrameNotWritten = -1000;
    // Writes length bytes of frame, then reads one reply of at most replyLength bytes into
    // reply: the bytes read, a negative count when none came, or kFrameNotWritten.
    virtual int Exchange(const uint8_t* frame, int length, uint8_t* reply, int replyLength) = 0;
};

}  // namespace quorlax
