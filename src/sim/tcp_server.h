#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "sim/machine_model.h"

namespace quorlax::sim {

// Carries a machine model over TCP, the way the machine's Ethernet port does: one host at a
// time (a new connection replaces the old one), command frames answered by their replies, and
// after command 16 the point stream in 1400-byte chunks, each acknowledged by a state byte.
class TcpServer {
  public:
    explicit TcpServer(MachineModel& model);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Binds address:port (port 0 picks a free one) and starts serving. Only loopback
    // addresses (127.0.0.0/8) are accepted. Returns false with Error() set on failure.
    bool Start(const std::string& address, int port);
    void Stop();
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }

  private:
    void Serve();
    // Accepts the waiting host connection; -1 when there is none.
    int AcceptHost();
    // Reads and answers everything one connection sends; returns when it closes or must end.
    void ServeConnection(int fd);
    bool Answer(int fd, const SimReply& reply);

    MachineModel& model_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quorlax::sim
