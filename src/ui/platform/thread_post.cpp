#include "ui/platform/thread_post.h"

#include <QPointer>

#include <utility>

namespace quorlax {

CThreadPost::CThreadPost(QObject* owner) : QObject(owner) {}

void CThreadPost::Push(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(call));
}

void CThreadPost::Post(std::function<void()> call) {
    Push(std::move(call));
    // Qt's queue only wakes this object's thread; the calls travel in pending_.
    QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);
}

void CThreadPost::PostAndWait(std::function<void()> call) {
    Push(std::move(call));
    // Every call waiting runs at each wake-up, so this one has run once this wake-up has.
    QMetaObject::invokeMethod(this, "RunPending", Qt::BlockingQueuedConnection);
    std::lock_guard after(mutex_);  // taken last by the owner's thread after the call
}

void CThreadPost::RunPending() {
    const QPointer<CThreadPost> alive(this);
    for (;;) {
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
        if (alive.isNull()) {
            return;  // a call ended the owner, and this object with it
        }
    }
}

}  // namespace quorlax
