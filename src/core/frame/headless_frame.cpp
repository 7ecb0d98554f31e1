/*
 * Passes events from the worker threads to the thread that runs RunUntil. Post queues a pointer to
 * the sender's Pending and blocks until the loop has run its handler or Detach has released it.
 * mutex_ guards the queue, the done flags and detached_, and cv_ wakes both sides.
 */
#include "core/frame/headless_frame.h"

#include <chrono>

#include "core/app/settings.h"
#include "core/job/job_runner.h"

namespace quorlax {

CHeadlessFrame::CHeadlessFrame(CQuorlaxDoc& doc, CJobRunner& runner)
    : runner_(runner), handlers_(doc, runner, views_), previous_(SetMainWindowEvents(this)) {
    handlers_.SetDataDirWatch(nullptr);
}

CHeadlessFrame::~CHeadlessFrame() {
    // Blocked senders are released before the previous receiver is put back.
    Detach();
    SetMainWindowEvents(previous_);
}

void CHeadlessFrame::Detach() {
    std::lock_guard lock(mutex_);
    detached_ = true;
    for (Pending* p : queue_) {
        // Marks the waiting events done without running their handlers.
        p->done = true;
    }
    queue_.clear();
    cv_.notify_all();
}

// Pending lives on the sender's stack, which is sound because the wait ends only after its pointer
// has left the queue. Never call this on the loop thread: it would wait for itself.
void CHeadlessFrame::Post(std::function<void()> handler) {
    Pending pending{std::move(handler)};
    std::unique_lock lock(mutex_);
    if (detached_) {
        return;
    }
    queue_.push_back(&pending);
    cv_.notify_all();
    cv_.wait(lock, [&] { return pending.done; });
}

void CHeadlessFrame::JobDone(int result) {
    Post([this, result] {
        if (onJobDone) {
            onJobDone(result);
        }
        handlers_.OnJobDone(result);
    });
}

void CHeadlessFrame::ScanDataDir() {
    Post([this] {
        handlers_.OnScanDataDir();
        if (onTick) {
            onTick();
        }
    });
}

void CHeadlessFrame::MachineReady() {
    Post([this] { handlers_.OnMachineReady(); });
}

void CHeadlessFrame::RunAutomaticWork(const StatusTiming& timing, const std::function<bool()>& stop,
                                      const std::function<bool()>& closeRunner) {
    Settings().AutoStartWork = 1;
    Settings().SetPolling(1);
    StartStatusThread(timing);
    RunUntil(stop);
    // Must precede WaitForJobThread: a job thread blocked in Post would otherwise never end, as
    // the loop no longer runs.
    Detach();
    if (closeRunner()) {
        runner_.Close();
    }
    runner_.WaitForJobThread();
    StopStatusThread();
}

void CHeadlessFrame::RunUntil(const std::function<bool()>& stop, int pollMs) {
    while (!stop()) {
        Pending* next = nullptr;
        {
            std::unique_lock lock(mutex_);
            cv_.wait_for(lock, std::chrono::milliseconds(pollMs),
                         [&] { return !queue_.empty() || detached_; });
            if (detached_) {
                return;
            }
            if (queue_.empty()) {
                continue;
            }
            next = queue_.front();
            queue_.pop_front();
        }
        // Runs without the mutex, so other threads can queue events and a handler may call Detach.
        next->handler();
        std::lock_guard lock(mutex_);
        // Set under the mutex; once it is released the sender may return and its Pending is gone.
        next->done = true;
        cv_.notify_all();
    }
}

}  // namespace quorlax
