#include "core/render/paint_worker.h"

#include <utility>

namespace quorlax {

CPaintWorker::~CPaintWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CPaintWorker::Start(std::function<void()> work) {
    // Started before any work is handed over: a thread that cannot be made leaves nobody
    // waiting for it.
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Loop(); });
    }
    {
        std::lock_guard lock(mutex_);
        work_ = std::move(work);
        busy_ = true;
        error_ = nullptr;
    }
    cv_.notify_all();
}

void CPaintWorker::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
}

void CPaintWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Work handed over is always run, so that a waiting caller is always answered.
        cv_.wait(lock, [this] { return busy_ || stop_; });
        if (!busy_) {
            return;
        }
        std::function<void()> work = std::move(work_);
        lock.unlock();
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        busy_ = false;
        cv_.notify_all();
    }
}

}  // namespace quorlax
