/*
 * Turns command codes into frames, passes them to the transport's Exchange and judges what comes
 * back. Both senders follow one path: build the frame, exchange it, note a failure, then let the
 * shared Accept functions decide the result. The noted failure is a single process-wide record
 * behind a mutex, so a later failure from another thread or transport replaces it, while a
 * successful exchange leaves it standing.
 */
#include "core/link/link_transport.h"

#include <mutex>

namespace quorlax {
namespace {

std::mutex gFailureMutex;
ExchangeFailure gLastFailure;

void NoteFailure(const ExchangeFailure& failure) {
    std::lock_guard lock(gFailureMutex);
    gLastFailure = failure;
}

}  // namespace

void NoteReply(int received, int expected) {
    if (received == expected) {
        return;
    }
    // With 60 bytes due, -1 becomes NoReply, 0 becomes Closed and 61 becomes WrongLength. The
    // count is stored as 0 unless bytes came, so the record holds no negative number.
    const ExchangeFault fault = received < 0    ? ExchangeFault::NoReply
                                : received == 0 ? ExchangeFault::Closed
                                                : ExchangeFault::WrongLength;
    NoteFailure({fault, received > 0 ? received : 0, expected});
}

void NoteFrameNotWritten() {
    NoteFailure({ExchangeFault::NotWritten, 0, 0});
}

ExchangeFailure LastExchangeFailure() {
    std::lock_guard lock(gFailureMutex);
    return gLastFailure;
}

void ClearExchangeFailure() {
    NoteFailure({});
}

std::string ExchangeFailureText(const ExchangeFailure& failure) {
    switch (failure.fault) {
        case ExchangeFault::None:
            return {};
        case ExchangeFault::NotWritten:
            return "the link to the machine could not be opened";
        case ExchangeFault::NoReply:
            return "the machine does not answer in time (no reply within the receive time-out)";
        case ExchangeFault::Closed:
            return "the machine closed the connection instead of answering";
        case ExchangeFault::WrongLength:
            return "the machine's replies have the wrong length (" +
                   std::to_string(failure.received) + " bytes where " +
                   std::to_string(failure.expected) + " were expected)";
    }
    // Reached only by a value outside the enumerators, since each named case returns above.
    return {};
}

int CLinkTransport::SendCommand(uint8_t code) {
    FrameBuffer frame;
    BuildFrame(code, 0, nullptr, frame);
    ReplyBuffer reply{};
    // Room for a full 64 bytes is offered although one is due, so that a longer reply shows up as
    // a wrong count instead of being cut to a valid one.
    const int received = Exchange(frame.data(), 2, reply.data(), kMaxReplyLength);
    // Tested before NoteReply, because this code is negative too and would be recorded there as
    // NoReply.
    if (received == kFrameNotWritten) {
        NoteFrameNotWritten();
        return -1;
    }
    NoteReply(received, 1);
    return AcceptCommandReply(received, reply[0]);
}

int CLinkTransport::SendRequest(uint8_t code, int count, const uint8_t* params, int replyLength,
                                ReplyBuffer& reply) {
    FrameBuffer frame;
    const int length = BuildFrame(code, count, params, frame);
    // Bad arguments are refused before anything is sent, and the failure record is left as it was.
    if (length < 0 || !ValidReplyLength(replyLength)) {
        return -1;
    }
    const int received = Exchange(frame.data(), length, reply.data(), replyLength);
    if (received == kFrameNotWritten) {
        NoteFrameNotWritten();
        return -1;
    }
    NoteReply(received, replyLength);
    return AcceptRequestReply(received, replyLength, reply);
}

}  // namespace quorlax
