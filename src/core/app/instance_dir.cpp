/*
 * Finds a directory for the single-instance lock by trying places in turn and accepting the first
 * that is private to the user. ChooseInstanceDir takes the places read from the environment, tests
 * them with CheckPrivateDir or MakePrivateDir and records each refusal; InstanceDirNotice turns
 * that record into text for the operator. PeerUserOf stands apart and identifies the user behind a
 * connected socket. Nothing is stored between calls, but an Unusable result leaves its reason in
 * errno, which has to be read before another call overwrites it.
 */
#include "core/app/instance_dir.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/platform/message.h"

namespace quorlax {
namespace {

// An unset and an empty variable both give an empty string, so the fallbacks below treat them
// alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The directory without the slashes it may end in ("/" stays).
std::string WithoutSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string WhyText(const InstanceDirChoice::Refusal& r) {
    switch (r.why) {
        case PrivateDir::NotADir:
            return PickText("不是目录（或是链接）", "not a directory (or a link)");
        case PrivateDir::OtherOwner:
            return PickText("属于其他用户", "belongs to another user");
        case PrivateDir::OpenMode:
            return PickText("其他用户可以进入", "other users may enter it");
        case PrivateDir::Unusable:
            return std::strerror(r.error);
        case PrivateDir::Ok:
        case PrivateDir::Missing:
            break;
    }
    return PickText("不存在", "missing");
}

}  // namespace

// Type, owner and mode are tested in that order, and the first test that fails names the reason.
PrivateDir CheckPrivateDir(const std::string& dir, uid_t uid) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        return errno == ENOENT ? PrivateDir::Missing : PrivateDir::Unusable;
    }
    if (!S_ISDIR(st.st_mode)) {
        return PrivateDir::NotADir;
    }
    if (st.st_uid != uid) {
        return PrivateDir::OtherOwner;
    }
    // 077 covers the group and other bits: 0750 leaves 050 and is refused, 0700 leaves 0 and
    // passes.
    if ((st.st_mode & 077) != 0) {
        return PrivateDir::OpenMode;
    }
    return PrivateDir::Ok;
}

PrivateDir MakePrivateDir(const std::string& dir, uid_t uid) {
    // EEXIST goes on to the check, so a directory from an earlier start is taken again if it is
    // still private. Other failures return with mkdir's errno in place.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return PrivateDir::Unusable;
    }
    // Whatever was there or was made: only what lstat sees now counts.
    return CheckPrivateDir(dir, uid);
}

InstanceDirPlaces InstanceDirPlacesFromEnvironment() {
    InstanceDirPlaces places;
    places.runtimeDir = Env("XDG_RUNTIME_DIR");
    places.tempDir = Env("TMPDIR");
    if (places.tempDir.empty()) {
        places.tempDir = "/tmp";
    }
    places.cacheHome = Env("XDG_CACHE_HOME");
    if (places.cacheHome.empty() && !Env("HOME").empty()) {
        places.cacheHome = Env("HOME") + "/.cache";
    }
    return places;
}

InstanceDirChoice ChooseInstanceDir(const InstanceDirPlaces& places, uid_t uid) {
    InstanceDirChoice choice;
    // A path with a trailing slash makes lstat follow a link, which would hide the link from
    // CheckPrivateDir, so the slashes come off first.
    const std::string runtimeDir = WithoutSlash(places.runtimeDir);
    const std::string tempDir = WithoutSlash(places.tempDir);
    const std::string cacheHome = WithoutSlash(places.cacheHome);
    const auto take = [&](const std::string& dir, PrivateDir state) {
        if (state == PrivateDir::Ok) {
            choice.dir = dir;
            return true;
        }
        // errno belongs to this check only when the state is Unusable; for the other states it
        // could be left from an older call, so 0 is stored.
        choice.refused.push_back({dir, state, state == PrivateDir::Unusable ? errno : 0});
        return false;
    };
    // Only an absolute path counts, as for every XDG base directory.
    if (!runtimeDir.empty() && runtimeDir.front() == '/') {
        const PrivateDir state = CheckPrivateDir(runtimeDir, uid);
        // Missing stops the condition before take runs, so it leaves no refusal behind. Any other
        // bad state is recorded and the search goes on.
        if (state != PrivateDir::Missing && take(runtimeDir, state)) {
            return choice;
        }
    }
    // The uid keeps users who share a temporary directory apart: user 1000 gets
    // "/tmp/quorlax-1000" by default.
    const std::string name = "/quorlax-" + std::to_string(uid);
    if (!tempDir.empty() && take(tempDir + name, MakePrivateDir(tempDir + name, uid))) {
        return choice;
    }
    // This is the last place, so take's result is not needed: after a refusal choice.dir is still
    // empty, which means no lock.
    if (!cacheHome.empty()) {
        // The cache directory itself is the user's; made private when it is new.
        ::mkdir(cacheHome.c_str(), 0700);
        take(cacheHome + name, MakePrivateDir(cacheHome + name, uid));
    }
    return choice;
}

std::optional<uid_t> PeerUserOf(int socketFd) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    // A length other than the full struct counts as no answer. Without these checks the zeroed
    // cred would be returned as uid 0, which is root.
    if (socketFd < 0 || ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred) {
        return std::nullopt;
    }
    return cred.uid;
}

std::string InstanceDirNotice(const InstanceDirChoice& choice) {
    // A refusal is reported even when a later place worked, since the lock is then not where it
    // would first be looked for.
    if (choice.refused.empty() && !choice.dir.empty()) {
        return {};
    }
    std::string text =
        PickText("单实例锁的目录不可用：", "Not usable for the single-instance lock: ");
    for (size_t i = 0; i < choice.refused.size(); ++i) {
        text +=
            (i == 0 ? "" : "; ") + choice.refused[i].path + " (" + WhyText(choice.refused[i]) + ")";
    }
    if (!choice.dir.empty()) {
        return text + PickText("；改用 ", "; using ") + choice.dir;
    }
    return text + PickText("；本窗口不带单实例锁运行，再次启动会打开另一个窗口",
                           "; this window runs without it, and a second start opens a window of "
                           "its own");
}

std::string InstanceListenFailedNotice(const std::string& socketPath, const std::string& reason) {
    return PickText("单实例套接字无法监听：", "The single-instance socket cannot listen: ") +
           socketPath + " (" + reason + ")" +
           PickText("；再次启动无法把文件交给本窗口",
                    "; a second start cannot hand its files to this window");
}

}  // namespace quorlax
