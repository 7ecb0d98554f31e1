/*
 * Carries frames and bulk data over a single TCP connection that is opened on demand. Exchange and
 * SendBulk take the mutex, then go through Connect, SendAll and ReceiveReply, which do not lock
 * and count on the caller holding it. A failed send or receive does not close the connection: it
 * counts as connected until Reset, which the owner of the retry policy has to call. The port,
 * receive time-out and loopback restriction are process-wide atomics that can be changed from any
 * thread.
 */
#include "core/link/my_eth.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/app/settings.h"
#include "core/platform/message.h"

namespace quorlax {
namespace {

std::atomic<int> gPortOverride{0};
std::atomic<int> gReceiveTimeoutMs{kEthDefaultReceiveTimeoutMs};
std::atomic<bool> gLoopbackOnly{false};

int PortFromEnvironment() {
    // Evaluated once, so a later change of the variable has no effect in this process.
    static const int port = [] {
        const char* text = std::getenv("QUORLAX_MACHINE_PORT");
        if (text == nullptr) {
            return 0;
        }
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        // The whole text must be a number in range: "5766x" and "70000" both give 0, which makes
        // MachinePort fall back to the default.
        return (end != text && *end == '\0' && value > 0 && value <= 65535)
                   ? static_cast<int>(value)
                   : 0;
    }();
    return port;
}

timeval ToTimeval(int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    // The remainder keeps tv_usec below one million: 1500 ms becomes 1 s and 500000 µs.
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return tv;
}

}  // namespace

int MachinePort() {
    if (int port = gPortOverride.load(); port > 0) {
        return port;
    }
    if (int port = PortFromEnvironment(); port > 0) {
        return port;
    }
    return kMachinePort;
}

void SetMachinePortOverride(int port) {
    // A port outside 1..65535 removes the override rather than being stored.
    gPortOverride.store(port > 0 && port <= 65535 ? port : 0);
}

int EthReceiveTimeoutMs() {
    return gReceiveTimeoutMs.load();
}

void SetEthReceiveTimeoutMs(int milliseconds) {
    // Kept at 1 or more because a zero SO_RCVTIMEO means waiting without limit.
    gReceiveTimeoutMs.store(std::max(1, milliseconds));
}

void SetLoopbackOnly(bool on) {
    gLoopbackOnly.store(on);
}

bool LoopbackOnly() {
    static const bool fromEnvironment = [] {
        const char* text = std::getenv("QUORLAX_LOOPBACK_ONLY");
        return text != nullptr && std::strcmp(text, "1") == 0;
    }();
    // Either source is enough, so SetLoopbackOnly(false) does not lift a restriction set by the
    // environment.
    return gLoopbackOnly.load() || fromEnvironment;
}

CMyEth::~CMyEth() {
    Reset();
}

bool CMyEth::Connected() {
    std::lock_guard lock(mutex_);
    return connected_ == 1;
}

bool CMyEth::Started() {
    std::lock_guard lock(mutex_);
    return started_ == 1;
}

void CMyEth::Reset() {
    // Waits for an exchange or bulk transfer under way, so the socket is not closed beneath it.
    std::lock_guard lock(mutex_);
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    connected_ = 0;
    // POSIX sockets need no start or stop of a socket layer.
    started_ = 0;
    // Raised after the close, and even when no socket was open, so whoever sees the new count can
    // rely on the old connection being gone.
    resets_.fetch_add(1);
}

int CMyEth::Connect() {
    if (connected_ == 1) {
        return 0;
    }
    started_ = 1;
    if (socket_ < 0) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0) {
            ShowMessage(PickText(kSocketCreateFailedText, "Cannot create a network socket\n"));
            return -1;
        }
    }
    // Set before connecting, because on Linux the send time-out also limits how long connect may
    // block.
    timeval sendTimeout = ToTimeval(kEthSendTimeoutMs);
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    timeval receiveTimeout = ToTimeval(EthReceiveTimeoutMs());
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    int one = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // MachineIP holds the first octet in its lowest byte.
    uint32_t ip = Settings().MachineIP.load();
    // The first octet is the low byte, so 127 there means loopback. The unconnected socket is kept
    // for the next attempt.
    if (LoopbackOnly() && (ip & 0xFFu) != 127u) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(MachinePort()));
    // Reverses the octets into host order before htonl: 0x0100007F becomes 0x7F000001, which is
    // 127.0.0.1.
    address.sin_addr.s_addr = htonl(((ip & 0xFFu) << 24) | (((ip >> 8) & 0xFFu) << 16) |
                                    (((ip >> 16) & 0xFFu) << 8) | ((ip >> 24) & 0xFFu));
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // After a failed connect the socket's state is unspecified; the next attempt uses a
        // fresh one.
        ::close(socket_);
        socket_ = -1;
        return -1;
    }
    connected_ = 1;
    return 0;
}

bool CMyEth::SendAll(const uint8_t* bytes, int size) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process. A partial send counts as a failure.
    ssize_t sent = ::send(socket_, bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
    return sent == size;
}

int CMyEth::ReceiveReply(uint8_t* buffer) {
    // Up to 64 bytes are read whatever length is due, so an overlong reply keeps its real count. A
    // time-out gives -1 and an orderly close 0, which NoteReply tells apart.
    ssize_t count = ::recv(socket_, buffer, kMaxReplyLength, 0);
    if (count < 0) {
        // A connection the machine reset answers as one it closed.
        return errno == ECONNRESET ? 0 : -1;
    }
    return static_cast<int>(count);
}

int CMyEth::Exchange(const uint8_t* frame, int length, uint8_t* reply, int /*replyLength*/) {
    std::lock_guard lock(mutex_);
    if (Connect() != 0 || !SendAll(frame, length)) {
        return kFrameNotWritten;
    }
    // One receive takes the whole reply: the machine answers each frame with one short packet.
    return ReceiveReply(reply);
}

int CMyEth::SendBulk(const uint8_t* data, int length, const BulkProgress& progress) {
    if (length < 0 || (length > 0 && data == nullptr)) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    if (Connect() != 0) {
        NoteFrameNotWritten();
        return -1;
    }
    // For 3000 bytes this gives 3 chunks, the last holding 200 data bytes and 1200 zeros. A length
    // of 0 still connects, then sends nothing and returns 0.
    int chunks = length / kEthChunkSize + (length % kEthChunkSize != 0 ? 1 : 0);
    for (int k = 0; k < chunks; ++k) {
        int64_t offset = int64_t{k} * kEthChunkSize;
        int dataBytes = static_cast<int>(std::min<int64_t>(kEthChunkSize, length - offset));
        uint8_t tail[kEthChunkSize];
        const uint8_t* chunk = data + offset;
        // The last chunk goes out full length; its padding is built here, so nothing past the
        // caller's length is read.
        if (dataBytes < kEthChunkSize) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, chunk, static_cast<size_t>(dataBytes));
            chunk = tail;
        }
        if (!SendAll(chunk, kEthChunkSize)) {
            NoteFrameNotWritten();
            return -1;
        }
        uint8_t ack[kMaxReplyLength];
        // The next chunk is not sent until this one is acknowledged, so a failure stops the
        // transfer at a chunk boundary.
        int received = ReceiveReply(ack);
        NoteReply(received, 1);
        if (AcceptCommandReply(received, ack[0]) != 0) {
            return -1;
        }
        if (progress) {
            // Counts the caller's data without the padding, so the last call reports the full
            // length. It runs with the mutex held: a callback that calls Reset or Connected on
            // this object would deadlock.
            progress(offset + dataBytes, length);
        }
    }
    return length;
}

}  // namespace quorlax
