/*
 * Hands snapshots of the job list to a background thread through a single slot, waiting_. Submit
 * fills the slot and signals wake_; Run empties it, writes with the mutex released, then signals
 * idle_, on which Flush waits. The mutex guards waiting_, writing_, stop_ and writes_.
 */
#include "core/document/recovery_writer.h"

#include <utility>

#include "core/document/recovery.h"

namespace quorlax {

// thread_ is declared last, so the mutex, conditions and flags exist before Run starts using them.
CRecoveryWriter::CRecoveryWriter(std::string path, std::function<void(bool)> result)
    : path_(std::move(path)), result_(std::move(result)), thread_([this] { Run(); }) {}

CRecoveryWriter::~CRecoveryWriter() {
    // Flush must come first, because Stop discards a snapshot still waiting.
    Flush();
    Stop();
}

void CRecoveryWriter::Submit(std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) {
            return;
        }
        waiting_ = std::move(bytes);
    }
    wake_.notify_one();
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
        // Set before unlocking, so Flush cannot see an empty slot and return during the write.
        writing_ = true;
        lock.unlock();
        const bool ok = WriteRecoveryBytes(path_, bytes);
        if (result_) {
            result_(ok);
        }
        lock.lock();
        writing_ = false;
        ++writes_;
        idle_.notify_all();
    }
    writing_ = false;
    idle_.notify_all();
}

}  // namespace quorlax
