#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace quorlax {

// Hands calls from other threads to the thread of a QObject, in the order they come, through a
// queue of this program's own under a lock that a thread checker sees: what the sending thread
// did before a call is ordered before the call (Qt's own queue, not built for the checker, hands
// its entries over under locks it cannot see). A child of the object the calls are for, so that
// calls still waiting go with it, as Qt's queued calls do.
class CThreadPost : public QObject {
    Q_OBJECT
  public:
    explicit CThreadPost(QObject* owner);

    // Any thread, while the owner lives: call runs on the owner's thread from its event loop.
    void Post(std::function<void()> call);
    // Another thread than the owner's: the same, and returns once call has run there; what it did
    // is then seen by the calling thread.
    void PostAndWait(std::function<void()> call);

  private:
    void Push(std::function<void()> call);
    // On the owner's thread: every call waiting, oldest first.
    Q_INVOKABLE void RunPending();

    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace quorlax
