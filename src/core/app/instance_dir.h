#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quorlax {

// Where the single-instance lock and socket live: a directory only the user can enter, so that
// no other user can take the socket's name or put a lock in the way.

// What a directory is, for that purpose (asked with lstat: a link is never followed).
enum class PrivateDir {
    Ok,       // a directory of the user's own that only the user may enter (no group or other bits)
    Missing,  // nothing there
    NotADir,  // a symbolic link, a file or anything else that is not a plain directory
    OtherOwner,  // a directory of another user
    OpenMode,    // a directory of the user's own that group or others may enter or write
    Unusable,    // it cannot be asked or created (the reason is in errno)
};

PrivateDir CheckPrivateDir(const std::string& dir, uid_t uid);
// Creates dir with mode 0700 when it is missing (its parent must exist), then checks it. An
// existing directory is never changed.
PrivateDir MakePrivateDir(const std::string& dir, uid_t uid);

// The environment the choice depends on (empty: unset).
struct InstanceDirPlaces {
    std::string runtimeDir;  // $XDG_RUNTIME_DIR
    std::string tempDir;     // $TMPDIR, else /tmp
    std::string cacheHome;   // $XDG_CACHE_HOME, else $HOME/.cache (empty without a home)
};
InstanceDirPlaces InstanceDirPlacesFromEnvironment();

struct InstanceDirChoice {
    struct Refusal {
        std::string path;
        PrivateDir why;
        int error;  // errno for Unusable
    };
    std::string dir;  // empty: none usable, the program runs without a single-instance lock
    // The candidates passed over, for the notice; an unset or missing $XDG_RUNTIME_DIR is none.
    std::vector<Refusal> refused;
};

// In order: $XDG_RUNTIME_DIR as it is (never created), then TEMP/quorlax-<uid> and then
// CACHE/quorlax-<uid>, both created 0700 when missing. The first that is private wins.
InstanceDirChoice ChooseInstanceDir(const InstanceDirPlaces& places, uid_t uid);

// The user id of the process at the other end of a connected local socket (SO_PEERCRED), none
// when the system cannot tell.
std::optional<uid_t> PeerUserOf(int socketFd);

// The notice of the window's start about the choice: empty when the first usable place was
// taken without a word; else which places were passed over and why, and where the lock is now
// or, when none was usable, that a second start opens a window of its own.
std::string InstanceDirNotice(const InstanceDirChoice& choice);
// The notice when the socket cannot listen: a second start then cannot reach this window.
std::string InstanceListenFailedNotice(const std::string& socketPath, const std::string& reason);

// How long a client of the single-instance socket may take to send its request before it is
// dropped, and how many may be connected at once (more are closed at once).
inline constexpr int kInstanceClientTimeoutMs = 5000;
inline constexpr int kMaxInstanceClients = 16;

}  // namespace quorlax
