/*
 * Runs a child program to its end and collects its output, with one deadline covering both the
 * reading and the wait for the exit. RunProcess makes two pipes and forks; the child points its
 * standard streams at them and goes into ExecChild, which never returns. The parent drains both
 * pipes until each has ended, then reaps the child. BackgroundProcess uses ExecChild too, after a
 * fork of its own.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace quorlax::test {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         int timeoutMs) {
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (argv.empty() || ::pipe(outPipe) != 0) {
        return result;
    }
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // With /dev/null as standard input, a program that reads it gets end of file at once
        // instead of waiting for the time limit.
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
        }
        ExecChild(argv, env);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are polled together, because a child blocked on a full error pipe would never
    // finish its standard output.
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[65536];
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    // poll ignores negative descriptors, so an ended pipe no longer wakes the loop
                    // while the other is still read.
                    fds[i].fd = -1;
                    --open;
                } else {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                }
            }
        }
    }
    for (auto& f : fds) {
        if (f.fd >= 0) {
            ::close(f.fd);
        }
    }
    int status = 0;
    // A child can close its output and keep running, so its exit is polled for separately, every 2
    // ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(2000);
    }
    if (!result.timedOut && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

void ExecChild(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env) {
    // This runs after the fork, so the caller's own environment stays unchanged; variables already
    // set are overwritten.
    for (const auto& [k, v] : env) {
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // execv needs a null pointer after the last argument. It does not search PATH, so argv[0] must
    // be a usable path.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

std::string BinPath(const std::string& name) {
    return std::string(QUORLAX_BIN_DIR) + "/" + name;
}

}  // namespace quorlax::test
