#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/platform/file_identity.h"

namespace quorlax {

// How long a file of the data directory must stay unchanged before it is taken, kept in a file
// of its own in the application directory: section [Intake], key SettleSeconds, whole seconds
// from kMinSettleSeconds to kMaxSettleSeconds (a value outside them, or no number, gives the
// default). The writer of an upload by another user cannot be seen, and such writers (file
// servers) add a chunk every few seconds.
inline constexpr const char* kIntakeSettingsFile = "intake.ini";
inline constexpr int kDefaultSettleSeconds = 3;
inline constexpr int kMinSettleSeconds = 0;
inline constexpr int kMaxSettleSeconds = 600;

struct IntakeSettings {
    int settleSeconds = kDefaultSettleSeconds;
};
// The defaults when the file is missing, unreadable or larger than a settings file can be.
IntakeSettings LoadIntakeSettings(const std::string& appDir);

// A monotonic clock in nanoseconds.
using SteadyClock = std::function<int64_t()>;
int64_t SteadyNowNs();

// The rule that says when a file has settled: it was seen at an earlier look with the identity
// (device, inode, size, modification time) it has now, and that identity has not changed for the
// settle time. Files are known by name; the time is the caller's, so the rule needs no clock.
class CSettleRule {
  public:
    void SetSettleTime(int64_t settleNs) { settleNs_ = settleNs < 0 ? 0 : settleNs; }
    int64_t SettleTime() const { return settleNs_; }

    // A look at the file at time nowNs: true when it has settled (and it is forgotten then, so
    // that a file put back under the name settles afresh), false when it has to wait.
    bool Settled(const std::string& name, const FileIdentity& seen, int64_t nowNs);
    // The file has had this identity since sinceNs but was not taken (changed before it was
    // read, or not readable now): it settles from then on.
    void Note(const std::string& name, const FileIdentity& seen, int64_t sinceNs);
    void Forget(const std::string& name) { seen_.erase(name); }
    // Forgets every file for which gone is true.
    void ForgetIf(const std::function<bool(const std::string& name)>& gone);
    void Clear() { seen_.clear(); }

  private:
    struct Seen {
        FileIdentity identity;
        int64_t sinceNs = 0;  // when the file was first seen with that identity
    };
    int64_t settleNs_ = int64_t{kDefaultSettleSeconds} * 1000000000;
    std::map<std::string, Seen> seen_;
};

}  // namespace quorlax
