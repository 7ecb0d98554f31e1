#include "ui/platform/thread_post.h"

#include <utility>

namespace quorlax {

CThreadPost::CThreadPost(QObject* owner) : QObject(owner) {}

void CThreadPost::Post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(call));
    }
    // Qt's queue only wakes this object's thread; the calls travel in pending_.
    QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);
}

void CThreadPost::RunPending() {
    // One call for each wake-up, in order: a call may end the owner, and this object with it.
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return;
        }
        next = std::move(pending_.front());
        pending_.pop_front();
    }
    next();
}

}  // namespace quorlax
