/*
 * Answers USB library calls from memory and hands the written data to the machine model. A caller
 * scans, opens and claims the device, then writes a frame and reads its reply, which waits between
 * the two calls in a single pending slot. One mutex guards the plug state, the claim, the counters
 * and that slot, but it is not held while the model works or a reply delay runs. The last two
 * functions switch the USB transport between this device and the real library.
 */
#include "sim/sim_usb.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/link/my_commu.h"
#include "core/link/my_usb.h"

namespace quorlax::sim {

// The bus has no device list until FindDevices links one, so a caller that skips the scan finds
// nothing.
SimUsbDevice::SimUsbDevice(MachineModel& model, bool pluggedIn)
    : model_(model), plugged_(pluggedIn) {
    std::strcpy(bus_.dirname, "001");
    hub_.bus = &bus_;
    hub_.descriptor.idVendor = 0x1D6B;
    hub_.descriptor.idProduct = 0x0002;
    std::strcpy(hub_.filename, "001");
    machine_.bus = &bus_;
    machine_.descriptor.idVendor = kUsbVendorId;
    machine_.descriptor.idProduct = kUsbProductId;
    std::strcpy(machine_.filename, "002");
}

SimUsbDevice::~SimUsbDevice() = default;

// Leaves the scanned list alone. After unplugging, the machine stays listed until the next
// FindDevices, but Open already returns null and BulkWrite gives -ENODEV.
void SimUsbDevice::SetPlugged(bool plugged) {
    std::lock_guard lock(mutex_);
    plugged_ = plugged;
}

void SimUsbDevice::FailClaims(int count) {
    std::lock_guard lock(mutex_);
    failClaims_ = count;
}

SimUsbDevice::Counters SimUsbDevice::Count() {
    std::lock_guard lock(mutex_);
    return counters_;
}

void SimUsbDevice::Init() {}

int SimUsbDevice::FindBusses() {
    return 1;
}

int SimUsbDevice::FindDevices() {
    std::lock_guard lock(mutex_);
    ++counters_.findDevices;
    // Compares with the previous scan, not with the start: a plugged machine gives 1 on the first
    // scan, 0 on the second, and 1 again on the scan after it is pulled.
    int changes = plugged_ != listed_ ? 1 : 0;
    listed_ = plugged_;
    hub_.next = listed_ ? &machine_ : nullptr;
    machine_.prev = &hub_;
    bus_.devices = &hub_;
    return changes;
}

struct usb_bus* SimUsbDevice::GetBusses() {
    return &bus_;
}

usb_dev_handle* SimUsbDevice::Open(struct usb_device* device) {
    std::lock_guard lock(mutex_);
    if (device != &machine_ || !plugged_) {
        return nullptr;
    }
    ++counters_.opens;
    ++counters_.openHandles;
    // The handle is just the address of a private byte, to be compared and not dereferenced. Every
    // successful Open returns the same one.
    return reinterpret_cast<usb_dev_handle*>(&handleToken_);
}

bool SimUsbDevice::ValidHandle(usb_dev_handle* handle) const {
    return handle == reinterpret_cast<const usb_dev_handle*>(&handleToken_);
}

int SimUsbDevice::Close(usb_dev_handle* handle) {
    std::lock_guard lock(mutex_);
    if (!ValidHandle(handle)) {
        return -EINVAL;
    }
    ++counters_.closes;
    --counters_.openHandles;
    // The claim belongs to the device rather than to one open, so any valid Close drops it.
    claimed_ = false;
    return 0;
}

int SimUsbDevice::ClaimInterface(usb_dev_handle* handle, int interface) {
    std::lock_guard lock(mutex_);
    if (!ValidHandle(handle) || interface != kUsbInterface) {
        return -EINVAL;
    }
    // Refused claims count too. After FailClaims(2), two claims return -EBUSY, the third succeeds,
    // and the counter has risen by 3.
    ++counters_.claims;
    if (failClaims_ > 0) {
        --failClaims_;
        return -EBUSY;
    }
    claimed_ = true;
    return 0;
}

int SimUsbDevice::ReleaseInterface(usb_dev_handle* handle, int interface) {
    std::lock_guard lock(mutex_);
    if (!ValidHandle(handle) || interface != kUsbInterface) {
        return -EINVAL;
    }
    ++counters_.releases;
    claimed_ = false;
    return 0;
}

int SimUsbDevice::BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                            int timeoutMs) {
    {
        // The lock ends with this block: the mutex is not recursive, so storing the reply below
        // would deadlock if it were still held.
        std::lock_guard lock(mutex_);
        if (!ValidHandle(handle) || !claimed_ || size < 0) {
            return -EINVAL;
        }
        if (!plugged_) {
            return -ENODEV;
        }
        ++counters_.transfers[endpoint];
        counters_.timeouts[endpoint] = timeoutMs;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes);
    if (endpoint == kUsbFrameEndpoint) {
        SimReply reply = model_.HandleFrame(data, static_cast<size_t>(size));
        std::lock_guard lock(mutex_);
        // Replaces a reply that nobody has read, so a late read gets the answer to the newest
        // frame.
        pending_ = std::move(reply);
        return size;
    }
    if (endpoint == kUsbBulkEndpoint) {
        // The model's result is dropped here, so bulk data leaves the pending slot as it was.
        model_.HandleBulk(data, static_cast<size_t>(size));
        return size;
    }
    return -EINVAL;
}

int SimUsbDevice::BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                           int timeoutMs) {
    std::optional<SimReply> reply;
    {
        std::lock_guard lock(mutex_);
        if (!ValidHandle(handle) || !claimed_ || endpoint != kUsbReplyEndpoint || size < 0) {
            return -EINVAL;
        }
        ++counters_.transfers[endpoint];
        counters_.timeouts[endpoint] = timeoutMs;
        // Swapping with an empty optional takes the reply out, so it can be read once at most,
        // even if this read then times out or its buffer is too small.
        reply.swap(pending_);
    }
    // Reports the time-out at once instead of waiting for it. With a time-out of 500, a delay of
    // 499 sleeps and delivers, while 500 fails.
    if (!reply || !reply->answer || reply->bytes.empty() || reply->delayMs >= timeoutMs) {
        return -ETIMEDOUT;
    }
    if (reply->delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(reply->delayMs));
    }
    if (reply->bytes.size() > static_cast<size_t>(size)) {
        return -EOVERFLOW;
    }
    std::memcpy(bytes, reply->bytes.data(), reply->bytes.size());
    return static_cast<int>(reply->bytes.size());
}

void PlugSimulatedUsb(SimUsbDevice& device) {
    // The interface must be switched before the transport is recreated, or the new transport would
    // scan the old one. Only a pointer is handed over, so the device has to outlive its use.
    SetUsbApi(&device);
    RecreateUsbTransport();
}

void RestoreRealUsb() {
    SetUsbApi(nullptr);
    RecreateUsbTransport();
}

}  // namespace quorlax::sim
