#pragma once

#include <cstdint>
#include <mutex>

#include "core/link/link_transport.h"
#include "core/link/machine_commands.h"

struct usb_dev_handle;

namespace quorlax {

class UsbApi;

inline constexpr int kUsbVendorId = 0xA728;
inline constexpr int kUsbProductId = 0x0707;
inline constexpr int kUsbInterface = 0;
inline constexpr int kUsbFrameEndpoint = 0x02;
inline constexpr int kUsbReplyEndpoint = 0x81;
inline constexpr int kUsbBulkEndpoint = 0x03;
inline constexpr int kUsbFrameTimeoutMs = 50;
inline constexpr int kUsbReplyTimeoutMs = 1000;
inline constexpr int kUsbBulkTimeoutMs = 1000;

// The USB transport. It holds the device only for one transfer: every write and every read
// finds, opens and claims it first and releases and closes it afterwards, so a machine that was
// switched off or replugged between exchanges needs no reconnect step.
class CMyUSB final : public CLinkTransport {
  public:
    // Initialises the library and scans the busses once.
    explicit CMyUSB(UsbApi& api);
    ~CMyUSB() override;
    CMyUSB(const CMyUSB&) = delete;
    CMyUSB& operator=(const CMyUSB&) = delete;

    // One bulk write of the whole data; progress hears once, of all of it, when it went out.
    int SendBulk(const uint8_t* data, int length, const BulkProgress& progress = {}) override;

    int LastScanResult() const;

  protected:
    int Exchange(const uint8_t* frame, int length, uint8_t* reply, int replyLength) override;

  private:
    bool Open();
    void Close();
    int WriteFrame(const uint8_t* frame, int size);
    int ReadReply(uint8_t* buffer, int size);

    UsbApi& api_;
    std::mutex mutex_;
    usb_dev_handle* handle_ = nullptr;
    int lastScan_ = 0;
};

}  // namespace quorlax
