/*
 * Gives callers one entry point to the machine and chooses the transport anew on every call from
 * ConnectViaNet. The facade and the Ethernet transport are function-local statics, while the USB
 * transport sits behind a mutex and an atomic pointer because it can be replaced.
 */
#include "core/link/my_commu.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/app/settings.h"
#include "core/link/usb_api.h"

namespace quorlax {
namespace {

std::mutex gUsbMutex;
std::unique_ptr<CMyUSB> gUsb;
std::atomic<CMyUSB*> gUsbPointer{nullptr};

}  // namespace

CMyCommu& MyCommu() {
    static CMyCommu commu;
    return commu;
}

CMyEth& MyEth() {
    static CMyEth eth;
    return eth;
}

CMyUSB& MyUSB() {
    // Fast path without the lock: the acquire load pairs with the release store, so a non-null
    // pointer leads to a fully constructed transport.
    if (CMyUSB* usb = gUsbPointer.load(std::memory_order_acquire)) {
        return *usb;
    }
    std::lock_guard lock(gUsbMutex);
    if (!gUsb) {
        gUsb = std::make_unique<CMyUSB>(Usb());
        gUsbPointer.store(gUsb.get(), std::memory_order_release);
    }
    return *gUsb;
}

void RecreateUsbTransport() {
    std::lock_guard lock(gUsbMutex);
    gUsbPointer.store(nullptr);
    // Destroys the old transport before building the new one; references obtained from MyUSB
    // earlier are dangling from here on.
    gUsb.reset();
    gUsb = std::make_unique<CMyUSB>(Usb());
    gUsbPointer.store(gUsb.get(), std::memory_order_release);
}

CLinkTransport& CMyCommu::Transport() {
    if (Settings().ConnectViaNet.load() != 0) {
        return MyEth();
    }
    return MyUSB();
}

int CMyCommu::SendCommand(uint8_t code) {
    return Transport().SendCommand(code);
}

int CMyCommu::SendRequest(uint8_t code, int count, const uint8_t* params, int replyLength,
                          ReplyBuffer& reply) {
    return Transport().SendRequest(code, count, params, replyLength, reply);
}

int CMyCommu::SendBulk(const uint8_t* data, int length, const BulkProgress& progress) {
    return Transport().SendBulk(data, length, progress);
}

}  // namespace quorlax
