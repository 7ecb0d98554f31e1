#include "core/link/usb_api.h"

#include <atomic>

namespace quorlax {
namespace {

class LibUsb0 : public UsbApi {
  public:
    void Init() override { usb_init(); }
    int FindBusses() override { return usb_find_busses(); }
    int FindDevices() override { return usb_find_devices(); }
    struct usb_bus* GetBusses() override {
        return usb_get_busses();
    }
    usb_dev_handle* Open(struct usb_device* device) override { return usb_open(device); }
    int Close(usb_dev_handle* handle) override { return usb_close(handle); }
    int ClaimInterface(usb_dev_handle* handle, int interface) override {
        return usb_claim_interface(handle, interface);
    }
    int ReleaseInterface(usb_dev_handle* handle, int interface) override {
        return usb_release_interface(handle, interface);
    }
    int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override {
        return usb_bulk_write(handle, endpoint, bytes, size, timeoutMs);
    }
    int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                 int timeoutMs) override {
        return usb_bulk_read(handle, endpoint, bytes, size, timeoutMs);
    }
};

std::atomic<UsbApi*> gStandIn{nullptr};

}  // namespace

UsbApi& RealUsbApi() {
    // Never destroyed: the USB transport may still close a handle during process exit.
    static UsbApi* real = new LibUsb0;
    return *real;
}

UsbApi& Usb() {
    UsbApi* api = gStandIn.load();
    return api != nullptr ? *api : RealUsbApi();
}

UsbApi* SetUsbApi(UsbApi* api) {
    return gStandIn.exchange(api);
}

}  // namespace quorlax
