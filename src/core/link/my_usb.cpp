/*
 * Reaches the machine over USB through the UsbApi interface. Each transfer opens the device,
 * claims its interface, moves data once and closes it again, so one exchange opens the device
 * twice: for the frame and for the reply. The mutex is held across both halves, which keeps
 * another caller in this process from taking the reply in between.
 */
#include "core/link/my_usb.h"

#include "core/link/usb_api.h"

namespace quorlax {

CMyUSB::CMyUSB(UsbApi& api) : api_(api) {
    // The busses are searched before the devices, and the device scan's result is kept to tell
    // Open whether to scan again.
    api_.Init();
    api_.FindBusses();
    lastScan_ = api_.FindDevices();
}

CMyUSB::~CMyUSB() {
    std::lock_guard lock(mutex_);
    Close();
}

int CMyUSB::LastScanResult() const {
    return lastScan_;
}

bool CMyUSB::Open() {
    if (handle_ != nullptr) {
        return true;
    }
    // A scan that reported exactly one change found the machine; until then every open rescans.
    if (lastScan_ != 1) {
        lastScan_ = api_.FindDevices();
    }
    struct usb_device* found = nullptr;
    for (struct usb_bus* bus = api_.GetBusses(); bus != nullptr && found == nullptr;
         bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            if (dev->descriptor.idVendor == kUsbVendorId &&
                dev->descriptor.idProduct == kUsbProductId) {
                found = dev;
                break;
            }
        }
    }
    if (found == nullptr) {
        return false;
    }
    handle_ = api_.Open(found);
    if (handle_ == nullptr) {
        return false;
    }
    // The handle must be closed and cleared when the claim fails; if it stayed set, the next Open
    // would report success without a claimed interface.
    if (api_.ClaimInterface(handle_, kUsbInterface) < 0) {
        api_.Close(handle_);
        handle_ = nullptr;
        return false;
    }
    return true;
}

void CMyUSB::Close() {
    if (handle_ != nullptr) {
        api_.ReleaseInterface(handle_, kUsbInterface);
        api_.Close(handle_);
        handle_ = nullptr;
    }
}

int CMyUSB::WriteFrame(const uint8_t* frame, int size) {
    if (!Open()) {
        return -1;
    }
    int written = api_.BulkWrite(handle_, kUsbFrameEndpoint, reinterpret_cast<const char*>(frame),
                                 size, kUsbFrameTimeoutMs);
    // Closes whatever the write returned, so handle_ is null again before the next transfer.
    Close();
    return written;
}

int CMyUSB::ReadReply(uint8_t* buffer, int size) {
    if (!Open()) {
        return -1;
    }
    int count = api_.BulkRead(handle_, kUsbReplyEndpoint, reinterpret_cast<char*>(buffer), size,
                              kUsbReplyTimeoutMs);
    Close();
    return count;
}

int CMyUSB::Exchange(const uint8_t* frame, int length, uint8_t* reply, int replyLength) {
    std::lock_guard lock(mutex_);
    // A short write counts as not written, and no reply is then waited for.
    if (WriteFrame(frame, length) != length) {
        return kFrameNotWritten;
    }
    return ReadReply(reply, replyLength);
}

int CMyUSB::SendBulk(const uint8_t* data, int length, const BulkProgress& progress) {
    if (length < 0 || (length > 0 && data == nullptr)) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    if (!Open()) {
        return -1;
    }
    // The data goes out in one call, with no chunks or padding. No acknowledgement is read here,
    // so MachineState stays as it was.
    int written = api_.BulkWrite(handle_, kUsbBulkEndpoint, reinterpret_cast<const char*>(data),
                                 length, kUsbBulkTimeoutMs);
    Close();
    if (progress && written == length) {
        // The device is closed by now but mutex_ is still held, so the callback must not use this
        // transport.
        progress(length, length);
    }
    return written;
}

}  // namespace quorlax
