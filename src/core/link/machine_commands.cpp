/*
 * Builds outgoing frames and checks reply lengths; an accepted one-byte reply becomes the new
 * MachineState, and a rejected one leaves it as it was.
 */
#include "core/link/machine_commands.h"

#include <cstring>

#include "core/link/link_state.h"

namespace quorlax {

int BuildFrame(uint8_t code, int count, const uint8_t* params, FrameBuffer& frame) {
    frame.fill(0);
    if (count < 0 || count > kMaxParamCount || (count > 0 && params == nullptr)) {
        return -1;
    }
    // The length byte counts itself and the code: three parameters give 5, which is also the
    // returned length.
    frame[0] = static_cast<uint8_t>(count + 2);
    frame[1] = code;
    if (count > 0) {
        std::memcpy(frame.data() + 2, params, static_cast<size_t>(count));
    }
    return count + 2;
}

int AcceptCommandReply(int received, uint8_t byte) {
    if (received != 1) {
        return -2;
    }
    MachineState.store(byte);
    return 0;
}

int AcceptRequestReply(int received, int replyLength, const ReplyBuffer& reply) {
    if (received != replyLength) {
        return -1;
    }
    if (replyLength == 1) {
        MachineState.store(reply[0]);
    }
    return 0;
}

}  // namespace quorlax
