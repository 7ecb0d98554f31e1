/*
 * Gives the tests scratch directories, recorded operator messages, whole-file reads and writes,
 * polling and a writer process under a second user id. The scoped helpers take hold of something
 * outside themselves, a directory, the process-wide message handlers or a child process, and their
 * destructors give it back. An upload goes through Start, optional Running checks and then Wait,
 * which share one stored pid, where 0 means there is no child to ask about.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/app/settings.h"

namespace quorlax::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorlax-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and pattern
    // holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

MessageRecorder::MessageRecorder(MsgResult answer) : answer_(answer) {
    static std::mutex m;
    // The handlers capture this, so the recorder must outlive their installation. Nested recorders
    // have to end in reverse order, since each puts back the handlers it found. The answer is read
    // at each message, so SetAnswer affects the later ones.
    previous_ = SetMessageHandler([this](const MessageRequest& r) {
        std::lock_guard lock(m);
        messages_.push_back(r);
        return answer_;
    });
    previousNotices_ = SetNoticeHandler([this](const std::string& text, NoticeLevel) {
        std::lock_guard lock(m);
        notices_.push_back(text);
    });
}

MessageRecorder::~MessageRecorder() {
    SetMessageHandler(previous_);
    SetNoticeHandler(previousNotices_);
}

std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) {
        out.push_back(m.text);
    }
    return out;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // On an error the iterator equals the end iterator, so the loop is skipped and the list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec)) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DataPath(const std::string& name) {
    return std::string(QUORLAX_TEST_DATA_DIR) + "/" + name;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is tried at least once even with a time-out
    // of 0.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SettingsTest::SetUp() {
    ResetSettings();
}
void SettingsTest::TearDown() {
    ResetSettings();
}

pid_t UploadOfAnotherUser::Start(const std::string& path, const std::string& bytes, int chunks,
                                 int gapMs, std::string& why) {
    if (::geteuid() != 0) {
        why = "making a second user needs root";
        return 0;
    }
    const char* user = "quorlax-upload";
    if (::getpwnam(user) == nullptr) {
        std::system((std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") +
                     user + " >/dev/null 2>&1")
                        .c_str());
    }
    const passwd* pw = ::getpwnam(user);
    if (pw == nullptr) {
        why = "no second user could be made here (useradd)";
        return 0;
    }
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    // Rounding up past the quotient keeps the step above zero and the number of writes within
    // chunks: 10 bytes in 3 chunks give a step of 4 and writes of 4, 4 and 2. chunks must not be
    // 0.
    const size_t chunk = bytes.size() / static_cast<size_t>(chunks) + 1;
    pid_ = ::fork();
    if (pid_ < 0) {
        why = "fork failed";
        pid_ = 0;
        return 0;
    }
    if (pid_ == 0) {
        // The user id goes last, because changing the groups needs the root rights that setuid
        // gives up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(2);
        }
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            if (at > 0) {
                ::usleep(static_cast<useconds_t>(gapMs) * 1000);
            }
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            const size_t n = std::min(chunk, bytes.size() - at);
            if (fd < 0 || ::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) {
                ::_exit(3);
            }
            ::close(fd);
        }
        ::_exit(0);
    }
    return pid_;
}

bool UploadOfAnotherUser::Running() const {
    // WNOWAIT leaves an ended child to be reaped by Wait, which still needs its exit status.
    // si_pid stays 0 while the child runs.
    siginfo_t info{};
    return pid_ > 0 &&
           ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool UploadOfAnotherUser::Wait() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, 0);
    // Once reaped, the pid may be reused by the system, so it is forgotten; a second Wait, such as
    // the destructor's, returns false at once.
    pid_ = 0;
    return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

UploadOfAnotherUser::~UploadOfAnotherUser() {
    Wait();
}

}  // namespace quorlax::test
