#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace quorlax::test {

// A program running in the background for one test, its standard output and error read
// together; ended with SIGTERM at the end of the scope unless it has exited.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            ExecChild(argv, env);
        }
        ::close(out[1]);
        fd_ = out[0];
    }
    ~BackgroundProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Reads output until pattern matches it (true) or timeoutMs pass.
    bool WaitFor(const std::regex& pattern, std::smatch* match = nullptr, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::smatch m;
        while (!std::regex_search(output_, m, pattern)) {
            if (std::chrono::steady_clock::now() > end || !ReadSome(100)) {
                return false;
            }
        }
        if (match != nullptr) {
            *match = m;
        }
        return true;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // Waits for the exit and returns the exit status, -1 when it did not exit in time.
    int Wait(int timeoutMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (ReadSome(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ReadSome(10);
        }
        return -1;
    }
    const std::string& Output() const { return output_; }

  private:
    // False once the output has ended.
    bool ReadSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return timeoutMs > 0;
        }
        char buf[4096];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        output_.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    std::string output_;
};

}  // namespace quorlax::test
