#include "core/link/command_queue.h"

#include <utility>

namespace quorlax {

CCommandQueue::CCommandQueue(HandBack handBack) : handBack_(std::move(handBack)) {
    thread_ = std::thread(&CCommandQueue::Run, this);
}

CCommandQueue::~CCommandQueue() {
    Stop();
}

void CCommandQueue::Push(Work work, Done done, bool runAtStop) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        waiting_.push_back({std::move(work), std::move(done), runAtStop});
    }
    wake_.notify_one();
}

void CCommandQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        std::erase_if(waiting_, [](const Command& c) { return !c.runAtStop; });
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CCommandQueue::Run() {
    for (;;) {
        Command command;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            command = std::move(waiting_.front());
            waiting_.pop_front();
        }
        const int result = command.work ? command.work() : 0;
        // Under the lock, so that no result goes back once Stop has begun.
        std::lock_guard lock(mutex_);
        if (!stopping_ && command.done && handBack_) {
            handBack_([done = std::move(command.done), result] { done(result); });
        }
    }
}

}  // namespace quorlax
