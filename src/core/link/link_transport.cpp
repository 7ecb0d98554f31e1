/*
 * Turns commands and requests into frames, passes them to the transport's Exchange and judges the
 * outcome by the reply's length.
 */
#include "core/link/link_transport.h"

namespace quorlax {

int CLinkTransport::SendCommand(uint8_t code) {
    FrameBuffer frame;
    BuildFrame(code, 0, nullptr, frame);
    ReplyBuffer reply{};
    // The frame is two bytes, but room for 64 reply bytes is offered so that an overlong reply
    // shows up as -2.
    const int received = Exchange(frame.data(), 2, reply.data(), kMaxReplyLength);
    if (received == kFrameNotWritten) {
        return -1;
    }
    return AcceptCommandReply(received, reply[0]);
}

int CLinkTransport::SendRequest(uint8_t code, int count, const uint8_t* params, int replyLength,
                                ReplyBuffer& reply) {
    FrameBuffer frame;
    const int length = BuildFrame(code, count, params, frame);
    if (length < 0 || !ValidReplyLength(replyLength)) {
        return -1;
    }
    const int received = Exchange(frame.data(), length, reply.data(), replyLength);
    if (received == kFrameNotWritten) {
        return -1;
    }
    return AcceptRequestReply(received, replyLength, reply);
}

}  // namespace quorlax
