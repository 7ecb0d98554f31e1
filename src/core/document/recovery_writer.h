#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace quorlax {

// Writes the recovery copy on a thread of its own, so that a long list costs the window only
// the moment of taking its bytes. One write at a time; a snapshot handed over while another is
// written replaces any that waits, so the newest snapshot always ends on disk and stale ones
// are never written after it.
class CRecoveryWriter {
  public:
    // result hears of every write, on the writer's thread: whether it succeeded, and the number
    // Submit gave the snapshot written.
    using Result = std::function<void(bool ok, int64_t snapshot)>;
    explicit CRecoveryWriter(std::string path, Result result = {});
    CRecoveryWriter(const CRecoveryWriter&) = delete;
    CRecoveryWriter& operator=(const CRecoveryWriter&) = delete;
    // Writes what waits, then ends.
    ~CRecoveryWriter();

    // The list's bytes as StoreRecovery made them; empty for an empty list (the copy goes).
    // Returns the snapshot's number: 1 for the first, then one more each time (0 once stopped).
    int64_t Submit(std::string bytes);
    // Waits until every snapshot handed over so far is written (or replaced and the newer one
    // written).
    void Flush();
    // Drops a snapshot that waits, waits for a write under way and ends the thread: nothing is
    // written after it returns. Idempotent.
    void Stop();
    // Snapshots written so far (for tests: replaced ones are never written).
    int64_t Writes() const;

  private:
    void Run();

    const std::string path_;
    Result result_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::string> waiting_;
    int64_t submitted_ = 0;
    bool writing_ = false;
    bool stop_ = false;
    int64_t writes_ = 0;
    std::thread thread_;
};

// What the writes of the recovery copy have made safe, and whether they are failing: the
// snapshots handed to the writer, each with the changes of the list it covers, and the results
// the writer gives back. A result names the last snapshot written; those handed before it were
// replaced.
class RecoveryWrites {
  public:
    // What a write's result asks of whoever shows it.
    struct Outcome {
        bool back = false;     // the writes succeed again after failing: say so
        bool failing = false;  // the writes begin to fail: say so
        bool report = false;   // tell the operator in a box: the first failure since a success
    };

    void Submitted(int64_t snapshot, int64_t covers) { submitted_.emplace_back(snapshot, covers); }
    Outcome Written(bool ok, int64_t snapshot);

    // Every change up to mark is on disk.
    bool Safe(int64_t mark) const { return safeThrough_ >= mark; }
    bool Failing() const { return failing_; }

  private:
    std::deque<std::pair<int64_t, int64_t>> submitted_;  // snapshot, changes it covers
    int64_t safeThrough_ = 0;
    bool failing_ = false;
    bool failureReported_ = false;
};

}  // namespace quorlax
