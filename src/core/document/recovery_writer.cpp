/*
 * Passes snapshots of the list from the submitting thread to one writing thread through a single
 * slot, waiting_, guarded by mutex_. Submit fills the slot and wakes Run, which empties it, writes
 * with the lock released and reports the result. Flush waits on idle_ until the slot is empty and
 * no write is under way. RecoveryWrites takes no lock itself and matches reported numbers to the
 * changes they cover.
 */
#include "core/document/recovery_writer.h"

#include <algorithm>
#include <utility>

#include "core/document/recovery.h"

namespace quorlax {

// thread_ is declared last, so the mutex, conditions and flags exist before Run uses them.
CRecoveryWriter::CRecoveryWriter(std::string path, Result result)
    : path_(std::move(path)), result_(std::move(result)), thread_([this] { Run(); }) {}

CRecoveryWriter::~CRecoveryWriter() {
    Flush();
    Stop();
}

int64_t CRecoveryWriter::Submit(std::string bytes) {
    int64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (stop_) {
            return 0;
        }
        waiting_ = std::move(bytes);
        number = ++submitted_;
    }
    wake_.notify_one();
    return number;
}

void CRecoveryWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (!waiting_ && !writing_); });
}

void CRecoveryWriter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

int64_t CRecoveryWriter::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void CRecoveryWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || waiting_; });
        if (stop_) {
            break;
        }
        std::string bytes = std::move(*waiting_);
        waiting_.reset();
        const int64_t number = submitted_;
        // Set before the lock is released: with the slot already empty, Flush would otherwise
        // return during the write.
        writing_ = true;
        lock.unlock();
        const bool ok = WriteRecoveryBytes(path_, bytes);
        // Runs while writing_ is still set, so Flush also waits for the callback; a callback must
        // not call Flush itself.
        if (result_) {
            result_(ok, number);
        }
        lock.lock();
        writing_ = false;
        ++writes_;
        idle_.notify_all();
    }
    writing_ = false;
    idle_.notify_all();
}

// With (1, 10), (2, 14), (3, 20) queued, a success for 2 drops the first two and raises
// safeThrough_ to 14. A failure drops them as well but leaves safeThrough_ alone.
RecoveryWrites::Outcome RecoveryWrites::Written(bool ok, int64_t snapshot) {
    int64_t covers = -1;
    while (!submitted_.empty() && submitted_.front().first <= snapshot) {
        if (submitted_.front().first == snapshot) {
            covers = submitted_.front().second;
        }
        submitted_.pop_front();
    }
    Outcome outcome;
    if (ok) {
        safeThrough_ = std::max(safeThrough_, covers);
        failureReported_ = false;
        outcome.back = failing_;
        failing_ = false;
        return outcome;
    }
    outcome.failing = !failing_;
    failing_ = true;
    // Once until a write succeeds: an unattended program must not stack up boxes for a full
    // disk.
    outcome.report = !failureReported_;
    failureReported_ = true;
    return outcome;
}

}  // namespace quorlax
