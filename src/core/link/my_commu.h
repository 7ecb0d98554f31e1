#pragma once

#include <cstdint>

#include "core/link/machine_commands.h"
#include "core/link/my_eth.h"
#include "core/link/my_usb.h"

namespace quorlax {

// The one door to the machine. Each call reads ConnectViaNet and goes to the Ethernet transport
// when it is non-zero, else to the USB transport, so a change of the setting takes effect at
// the next exchange. Callable from any thread.
class CMyCommu {
  public:
    // Bare command [2][code] with a one-byte reply stored in MachineState. 0 success, -1 link
    // not opened or frame not written, -2 reply not exactly one byte.
    int SendCommand(uint8_t code);
    // Command with count (0..62) parameter bytes and a reply of replyLength (1..64) bytes into
    // reply. 0 success, -1 otherwise. A one-byte reply is also stored in MachineState.
    int SendRequest(uint8_t code, int count, const uint8_t* params, int replyLength,
                    ReplyBuffer& reply);
    // Raw data without a frame. Returns what the transport accepted; anything other than
    // length is a failure. progress hears of each acknowledged Ethernet chunk, or once of the
    // whole transfer over USB.
    int SendBulk(const uint8_t* data, int length, const BulkProgress& progress = {});

  private:
    static CLinkTransport& Transport();
};

CMyCommu& MyCommu();
CMyUSB& MyUSB();
CMyEth& MyEth();

// Creates the USB transport anew, so that it initialises and scans with the library interface
// now installed (tests that plug in a simulated device). Only while no exchange is under way.
void RecreateUsbTransport();

}  // namespace quorlax
