#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace quorlax::test {

// Runs a built executable with its standard output on a pipe; the destructor ends it with
// SIGTERM and reaps it.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads standard output up to the first newline, waiting at most timeoutMs.
    std::string ReadLine(int timeoutMs = 5000) {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            char c;
            if (::read(out_, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line;
    }

    // Everything left on standard output until the process closes it.
    std::string ReadAll() {
        std::string all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) {
            all.append(buffer, static_cast<size_t>(n));
        }
        return all;
    }

    // Waits for the exit and returns its status code (-1 when killed by a signal).
    int Wait() {
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

inline std::string SimPath() {
    return std::string(QUORLAX_BIN_DIR) + "/quorlax-sim";
}

// Starts quorlax-sim on a free loopback port with the given options and reads its port.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> options) : child_(Args(std::move(options))) {
        std::string line = child_.ReadLine();
        auto colon = line.rfind(':');
        if (line.find("listening on 127.0.0.1:") != std::string::npos &&
            colon != std::string::npos) {
            port_ = std::stoi(line.substr(colon + 1));
        }
    }
    int Port() const { return port_; }

  private:
    static std::vector<std::string> Args(std::vector<std::string> options) {
        std::vector<std::string> args = {SimPath(), "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    ChildProcess child_;
    int port_ = 0;
};

}  // namespace quorlax::test
