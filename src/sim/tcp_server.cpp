/*
 * Serves the machine model to one TCP host at a time from a single background thread. Start opens
 * the listening socket and a pipe, then launches Serve, which waits for a host and hands it to
 * ServeConnection; that loop collects bytes, cuts them into frames or chunks, passes them to the
 * model and sends the replies through Answer. Stop writes one byte to the pipe, which is never
 * read out, so later polls on the pipe also return at once. The listening socket and the pipe are
 * closed after the thread has been joined.
 */
#include "sim/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/link/my_eth.h"

namespace quorlax::sim {
namespace {

// In receive mode a short run of bytes that forms a whole frame is a command, not the start of
// a chunk, once nothing more has arrived for this long.
constexpr int kFrameQuietMs = 10;

bool ParseLoopback(const std::string& text, in_addr& out) {
    if (inet_pton(AF_INET, text.c_str(), &out) != 1) {
        return false;
    }
    return (ntohl(out.s_addr) >> 24) == 127;
}

}  // namespace

TcpServer::TcpServer(MachineModel& model) : model_(model) {}

TcpServer::~TcpServer() {
    Stop();
}

// Call it again only after Stop: assigning to thread_ while it is joinable terminates the program.
bool TcpServer::Start(const std::string& address, int port) {
    in_addr addr{};
    if (!ParseLoopback(address, addr)) {
        error_ = "refusing to serve on " + address + ": only loopback addresses (127.x.x.x)";
        return false;
    }
    if (port < 0 || port > 65535) {
        error_ = "port out of range";
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        error_ = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                 std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // With port 0 the system chooses the port in bind, so the real number is read back for Port().
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Can be called again, as the destructor does: after the first call thread_ is no longer joinable
// and the descriptors are -1. The flag alone would not end the thread, because its main polls have
// no time-out.
void TcpServer::Stop() {
    if (thread_.joinable()) {
        stop_ = true;
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
        thread_.join();
    }
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void TcpServer::Serve() {
    while (!stop_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        // The host is served on this same thread, so Serve does not poll again until the
        // connection ends; ServeConnection therefore watches listenFd_ too.
        if (int fd = AcceptHost(); fd >= 0) {
            ServeConnection(fd);
        }
    }
}

int TcpServer::AcceptHost() {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        model_.ConnectionOpened();
    }
    return fd;
}

bool TcpServer::Answer(int fd, const SimReply& reply) {
    // Waits on the pipe instead of sleeping, so Stop cuts a long delay short; the reply is then
    // dropped and the connection ends.
    if (reply.delayMs > 0) {
        pollfd wake{wakePipe_[0], POLLIN, 0};
        if (::poll(&wake, 1, reply.delayMs) > 0) {
            return false;
        }
    }
    if (reply.answer && !reply.bytes.empty()) {
        ::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
    }
    if (reply.resetConnection) {
        // Closed at once with a reset, as a link that breaks does.
        linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return false;
    }
    return !reply.closeConnection;
}

void TcpServer::ServeConnection(int fd) {
    std::vector<uint8_t> buffer;
    bool open = true;
    while (open && !stop_) {
        // Answer whatever is complete in the buffer.
        bool progressed = true;
        while (open && progressed) {
            progressed = false;
            // Asked anew for each item, since the frame or chunk just handled can switch the model
            // between commands and stream.
            if (model_.TakesStream()) {
                if (buffer.size() >= static_cast<size_t>(kEthChunkSize)) {
                    open = Answer(fd, model_.HandleBulk(buffer.data(), kEthChunkSize));
                    buffer.erase(buffer.begin(), buffer.begin() + kEthChunkSize);
                    progressed = true;
                    continue;
                }
                // A frame begins with its own length, so 5 bytes starting with 5 may be a command
                // or the head of a chunk. If more bytes come within the quiet time, progressed
                // stays false and the outer loop reads them before judging again.
                bool looksLikeFrame = buffer.size() >= 2 && buffer[0] == buffer.size();
                if (looksLikeFrame) {
                    pollfd more{fd, POLLIN, 0};
                    if (::poll(&more, 1, kFrameQuietMs) == 0) {
                        open = Answer(fd, model_.HandleFrame(buffer.data(), buffer.size()));
                        buffer.clear();
                        progressed = true;
                    }
                }
                continue;
            }
            if (buffer.empty()) {
                continue;
            }
            size_t length = buffer[0];
            if (length < 2 || length > static_cast<size_t>(kMaxFrameLength)) {
                // Not a frame: a machine drops what it cannot parse.
                buffer.clear();
                continue;
            }
            if (buffer.size() >= length) {
                open = Answer(fd, model_.HandleFrame(buffer.data(), length));
                buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(length));
                progressed = true;
            }
        }
        if (!open) {
            break;
        }
        pollfd fds[3] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents != 0) {
            break;
        }
        if (fds[2].revents != 0) {
            // A new host connection replaces this one.
            if (int next = AcceptHost(); next >= 0) {
                ::close(fd);
                // The close at the end now applies to the new connection. The buffer is emptied so
                // that a half-received item of the old host is not joined to the new host's first
                // bytes.
                fd = next;
                buffer.clear();
                continue;
            }
        }
        if (fds[0].revents != 0) {
            uint8_t chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                break;
            }
            // Reads need not match items: 4096 bytes of stream give two 1400-byte chunks and leave
            // 1296 here for the next read.
            buffer.insert(buffer.end(), chunk, chunk + n);
        }
    }
    ::close(fd);
}

}  // namespace quorlax::sim
