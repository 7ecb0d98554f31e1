#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/link/link_transport.h"
#include "core/link/machine_commands.h"

namespace quorlax {

inline constexpr int kMachinePort = 5766;
inline constexpr int kEthSendTimeoutMs = 3000;
inline constexpr int kEthDefaultReceiveTimeoutMs = 1000;
inline constexpr int kEthChunkSize = 1400;
// Shown (in Chinese only) when no socket can be created.
inline constexpr const char* kSocketCreateFailedText = "Winsock创建失败!\n";

// The Ethernet transport: one TCP connection to MachineIP, opened by the first exchange and kept
// until Reset. Bulk data goes out in 1400-byte chunks, each acknowledged by one state byte.
class CMyEth final : public CLinkTransport {
  public:
    CMyEth() = default;
    ~CMyEth() override;
    CMyEth(const CMyEth&) = delete;
    CMyEth& operator=(const CMyEth&) = delete;

    // Sends length bytes as whole chunks; the bytes after the data in the last chunk are zeros.
    // progress, when given, hears of every acknowledged chunk.
    int SendBulk(const uint8_t* data, int length, const BulkProgress& progress = {}) override;

    // Drops the connection so that the next exchange starts from scratch.
    void Reset();
    // Resets so far, whoever made them (the status thread waits no longer for its next attempt
    // once the operator has reset the link).
    uint64_t ResetCount() const { return resets_.load(); }

    bool Connected();
    bool Started();

  protected:
    int Exchange(const uint8_t* frame, int length, uint8_t* reply, int replyLength) override;

  private:
    int Connect();
    bool SendAll(const uint8_t* bytes, int size);
    int ReceiveReply(uint8_t* buffer);

    std::mutex mutex_;
    int connected_ = 0;
    int socket_ = -1;
    int started_ = 0;
    std::atomic<uint64_t> resets_{0};
};

// The remote port: the override when one is set, else the environment variable
// QUORLAX_MACHINE_PORT when it holds a port number, else 5766. Meant for simulators on loopback.
int MachinePort();
// Sets the port override (0 removes it).
void SetMachinePortOverride(int port);

// The receive time-out of every reply and chunk acknowledgement, applied when a connection is
// made.
int EthReceiveTimeoutMs();
void SetEthReceiveTimeoutMs(int milliseconds);

// With the restriction on, the transport connects to 127.0.0.0/8 only and fails at once for any
// other address. Test programs turn it on so that nothing of theirs can reach a real network;
// the environment variable QUORLAX_LOOPBACK_ONLY=1 turns it on for a whole process.
void SetLoopbackOnly(bool on);
bool LoopbackOnly();

}  // namespace quorlax
