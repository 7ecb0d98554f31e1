#pragma once

// Another user of the machine, for the tests of what one user can do to another's program: the
// user is made with useradd when missing (the tests run as root), and the attacker's side runs
// in a child process that has taken the user's ids. No test framework here: the window's tests
// (Qt Test) and the end-to-end tests (GoogleTest) both use it.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorlax::test {

struct OtherUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user name, made (a system user without home or login) when missing. None, with the reason
// in *why, when this process is not root or the user cannot be made.
inline std::optional<OtherUser> EnsureOtherUser(const std::string& name, std::string* why) {
    if (::geteuid() != 0) {
        *why = "needs root to make a second user";
        return std::nullopt;
    }
    // Tests running side by side may make the same user at once: useradd then finds the user
    // database locked, or the user already made.
    const std::string command =
        "useradd --system --no-create-home --shell /usr/sbin/nologin " + name + " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 5 && ::getpwnam(name.c_str()) == nullptr; ++attempt) {
        if (std::system(command.c_str()) != 0) {
            ::usleep(200000);
        }
    }
    const passwd* pw = ::getpwnam(name.c_str());
    if (pw == nullptr) {
        *why = "useradd " + name + " failed";
        return std::nullopt;
    }
    return OtherUser{name, pw->pw_uid, pw->pw_gid};
}

// Takes the user's ids in a child process; false when the system refuses.
inline bool BecomeUser(const OtherUser& user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 &&
           ::getuid() == user.uid;
}

inline bool UnixAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A child process as another user that makes the directories dirs (mode 0777) and the empty
// files files, listens on a local socket at each of paths, answers "ok\n" to whatever comes
// and tells how many bytes it received. Killed at the end of the scope.
class OtherUserListener {
  public:
    OtherUserListener(const OtherUser& user, const std::vector<std::string>& dirs,
                      const std::vector<std::string>& files,
                      const std::vector<std::string>& paths) {
        int ready[2];
        int report[2];
        if (::pipe(ready) != 0 || ::pipe(report) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(report[0]);
            Serve(user, dirs, files, paths, ready[1], report[1]);
        }
        ::close(ready[1]);
        ::close(report[1]);
        report_ = report[0];
        ::fcntl(report_, F_SETFL, O_NONBLOCK);
        char byte = 0;
        ready_ = ::read(ready[0], &byte, 1) == 1 && byte == 'r';
        ::close(ready[0]);
    }
    ~OtherUserListener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0) {
            ::close(report_);
        }
    }
    OtherUserListener(const OtherUserListener&) = delete;
    OtherUserListener& operator=(const OtherUserListener&) = delete;

    // Every directory, file and socket is in place.
    bool Ready() const { return ready_; }
    // The bytes received so far, over all connections.
    size_t Received() {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(report_, buffer, sizeof buffer)) > 0) {
            received_ += static_cast<size_t>(n);
        }
        return received_;
    }

  private:
    [[noreturn]] static void Serve(const OtherUser& user, const std::vector<std::string>& dirs,
                                   const std::vector<std::string>& files,
                                   const std::vector<std::string>& paths, int ready, int report) {
        if (!BecomeUser(user)) {
            ::_exit(1);
        }
        ::umask(0);
        for (const std::string& d : dirs) {
            ::mkdir(d.c_str(), 0777);
        }
        for (const std::string& f : files) {
            const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) {
                ::_exit(1);
            }
            ::close(fd);
        }
        std::vector<pollfd> listeners;
        for (const std::string& p : paths) {
            sockaddr_un address;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || !UnixAddress(p, address) ||
                ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(fd, 64) != 0) {
                ::_exit(1);
            }
            ::chmod(p.c_str(), 0777);
            listeners.push_back({fd, POLLIN, 0});
        }
        if (::write(ready, "r", 1) != 1) {
            ::_exit(1);
        }
        for (;;) {
            if (::poll(listeners.data(), listeners.size(), -1) <= 0) {
                continue;
            }
            for (pollfd& l : listeners) {
                if ((l.revents & POLLIN) == 0) {
                    continue;
                }
                const int client = ::accept(l.fd, nullptr, nullptr);
                if (client < 0) {
                    continue;
                }
                // What comes within half a second; each byte is reported as one byte.
                pollfd c{client, POLLIN, 0};
                char buffer[4096];
                while (::poll(&c, 1, 500) > 0) {
                    const ssize_t n = ::read(client, buffer, sizeof buffer);
                    if (n <= 0 || ::write(report, buffer, static_cast<size_t>(n)) != n) {
                        break;
                    }
                    if (std::string(buffer, static_cast<size_t>(n)).find("end\n") !=
                        std::string::npos) {
                        break;
                    }
                }
                (void)!::write(client, "ok\n", 3);
                ::close(client);
            }
        }
    }

    pid_t pid_ = -1;
    int report_ = -1;
    bool ready_ = false;
    size_t received_ = 0;
};

// A child process as another user that connects to the local socket at path, sends request and
// reads the answer until the other end closes or a few seconds pass.
class OtherUserClient {
  public:
    OtherUserClient(const OtherUser& user, const std::string& path, const std::string& request) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(out[0]);
            Run(user, path, request, out[1]);
        }
        ::close(out[1]);
        out_ = out[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~OtherUserClient() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    OtherUserClient(const OtherUserClient&) = delete;
    OtherUserClient& operator=(const OtherUserClient&) = delete;

    // The child has ended; its first output line says whether it could connect ("connected"
    // or "refused: why"), the rest is the answer it read.
    bool Done() {
        Drain();
        if (!done_ && pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            done_ = true;
            Drain();
        }
        return done_;
    }
    const std::string& Output() const { return output_; }

  private:
    void Drain() {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) {
            output_.append(buffer, static_cast<size_t>(n));
        }
    }
    [[noreturn]] static void Run(const OtherUser& user, const std::string& path,
                                 const std::string& request, int out) {
        const auto say = [out](const std::string& text) {
            (void)!::write(out, text.data(), text.size());
        };
        sockaddr_un address;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (!BecomeUser(user) || fd < 0 || !UnixAddress(path, address)) {
            say("refused: set-up\n");
            ::_exit(1);
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            say(std::string("refused: ") + std::strerror(errno) + "\n");
            ::_exit(0);
        }
        say("connected\n");
        (void)!::write(fd, request.data(), request.size());
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        while (::poll(&p, 1, 3000) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            say(std::string(buffer, static_cast<size_t>(n)));
        }
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool done_ = false;
    std::string output_;
};

}  // namespace quorlax::test
