#pragma once

#include <usb.h>

namespace quorlax {

// The libusb-0.1 calls the USB transport makes. The program calls the real library; tests put a
// simulated device in its place.
class UsbApi {
  public:
    virtual ~UsbApi() = default;
    virtual void Init() = 0;
    virtual int FindBusses() = 0;
    virtual int FindDevices() = 0;
    virtual struct usb_bus* GetBusses() = 0;
    virtual usb_dev_handle* Open(struct usb_device* device) = 0;
    virtual int Close(usb_dev_handle* handle) = 0;
    virtual int ClaimInterface(usb_dev_handle* handle, int interface) = 0;
    virtual int ReleaseInterface(usb_dev_handle* handle, int interface) = 0;
    virtual int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size,
                          int timeoutMs) = 0;
    virtual int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size,
                         int timeoutMs) = 0;
};

// The interface in force: the real library unless a stand-in was installed.
UsbApi& Usb();
// Installs a stand-in (nullptr: the real library again) and returns the previous stand-in, or
// nullptr when the real library was in force. Only while no exchange is under way.
UsbApi* SetUsbApi(UsbApi* api);
// The real library.
UsbApi& RealUsbApi();

}  // namespace quorlax
