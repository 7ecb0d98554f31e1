#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/link/usb_api.h"
#include "sim/machine_model.h"

namespace quorlax::sim {

// The machine model behind the libusb-0.1 interface: one bus holding an unrelated device and,
// while plugged in, the machine (0xA728:0x0707). Device scans report changes the way the library
// does, and the bus list is the one of the last scan.
class SimUsbDevice : public UsbApi {
  public:
    explicit SimUsbDevice(MachineModel& model, bool pluggedIn = true);
    ~SimUsbDevice() override;

    void SetPlugged(bool plugged);
    // The next count interface claims fail as if another program held the device.
    void FailClaims(int count);

    struct Counters {
        int findDevices = 0;
        int opens = 0;
        int closes = 0;
        int claims = 0;
        int releases = 0;
        int openHandles = 0;
        // Writes and reads per endpoint, with the time-outs they asked for.
        std::map<int, int> transfers;
        std::map<int, int> timeouts;
    };
    Counters Count();

    void Init() override;
    int FindBusses() override;
    int FindDevices() override;
    struct usb_bus* GetBusses() override;
    usb_dev_handle* Open(struct usb_device* device) override;
    int Close(usb_dev_handle* handle) override;
    int ClaimInterface(usb_dev_handle* handle, int interface) override;
    int ReleaseInterface(usb_dev_handle* handle, int interface) override;
    int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override;
    int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                 int timeoutMs) override;

  private:
    bool ValidHandle(usb_dev_handle* handle) const;

    MachineModel& model_;
    std::mutex mutex_;
    bool plugged_;
    bool listed_ = false;
    int failClaims_ = 0;
    bool claimed_ = false;
    struct usb_bus bus_ {};
    struct usb_device hub_ {};
    struct usb_device machine_ {};
    char handleToken_ = 0;
    std::optional<SimReply> pending_;
    Counters counters_;
};

// Puts the simulated device in place of the library and makes the USB transport scan it.
void PlugSimulatedUsb(SimUsbDevice& device);
// Puts the real library back and makes the USB transport scan it.
void RestoreRealUsb();

// Both for one scope.
class ScopedSimulatedUsb {
  public:
    explicit ScopedSimulatedUsb(SimUsbDevice& device) { PlugSimulatedUsb(device); }
    ~ScopedSimulatedUsb() { RestoreRealUsb(); }
    ScopedSimulatedUsb(const ScopedSimulatedUsb&) = delete;
    ScopedSimulatedUsb& operator=(const ScopedSimulatedUsb&) = delete;
};

}  // namespace quorlax::sim
