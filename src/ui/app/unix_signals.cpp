/*
 * Carries SIGTERM and SIGINT out of the signal handler into Qt's event loop through a socket pair.
 * The handler writes the signal number as one byte to the first descriptor, and a notifier on the
 * second reads it and emits TerminationRequested. A byte written before a CUnixSignals exists
 * stays in the socket until its notifier is served. The descriptors are shared by the whole
 * process, so only one CUnixSignals should exist at a time.
 */
#include "ui/app/unix_signals.h"

#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlax {
namespace {

int g_signalFds[2] = {-1, -1};

void OnSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only async-signal-safe calls here; the window thread does the rest.
    [[maybe_unused]] ssize_t n = ::write(g_signalFds[0], &byte, 1);
}

}  // namespace

void CatchTerminationSignals() {
    if (g_signalFds[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

CUnixSignals::CUnixSignals(QObject* parent) : QObject(parent) {
    CatchTerminationSignals();
    if (g_signalFds[1] < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(g_signalFds[1], &byte, 1) == 1) {
            emit TerminationRequested(byte);
        }
    });
}

// The default actions are restored before the descriptors are closed, so that a later signal does
// not make the handler write to a closed or reused one. Setting them to -1 lets
// CatchTerminationSignals create a new pair.
CUnixSignals::~CUnixSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : g_signalFds) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

}  // namespace quorlax
