#include "ui/frame/intake_reader.h"

#include <pthread.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace quorlax {
namespace {

std::atomic<bool> gReadLeftRunning{false};

}  // namespace

// What the reading thread shares with the window: the reader to hand the result to (null once
// it stopped) and whether a read is on its way. The thread holds it, so that a read left
// running at exit touches nothing that goes.
struct CIntakeReader::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    CIntakeReader* receiver = nullptr;
    bool reading = false;
};

CIntakeReader::CIntakeReader(CFrameHandlers& handlers, std::function<void(int)> afterTake,
                             QObject* parent, ReadFunction read)
    : QObject(parent),
      handlers_(handlers),
      afterTake_(std::move(afterTake)),
      read_(std::move(read)),
      shared_(std::make_shared<Shared>()),
      post_(new CThreadPost(this)) {
    shared_->receiver = this;
}

CIntakeReader::~CIntakeReader() {
    Stop();
}

bool CIntakeReader::ReadLeftRunning() {
    return gReadLeftRunning.load();
}

void CIntakeReader::Read(IntakeItem item) {
    if (stopped_) {
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->reading = true;
    }
    // The handlers hand over one item at a time, the next once this one is taken: the files
    // reach the list in their order.
    std::thread([shared = shared_, read = read_, item = std::move(item)] {
        pthread_setname_np(pthread_self(), "intake");
        auto result = std::make_shared<IntakeRead>(read(item));
        std::lock_guard lock(shared->mutex);
        shared->reading = false;
        shared->idle.notify_all();
        if (CIntakeReader* receiver = shared->receiver) {
            receiver->post_->Post([receiver, item, result] { receiver->Take(item, result); });
        }
    }).detach();
}

void CIntakeReader::Take(const IntakeItem& item, const std::shared_ptr<IntakeRead>& read) {
    if (stopped_) {
        return;
    }
    if (!handlers_.MayTakeIntake()) {
        QTimer::singleShot(kRetryMs, this, [this, item, read] { Take(item, read); });
        return;
    }
    const int taken = handlers_.TakeIntake(item, std::move(*read));
    if (afterTake_) {
        afterTake_(taken);
    }
}

void CIntakeReader::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    std::unique_lock lock(shared_->mutex);
    shared_->receiver = nullptr;
    if (!shared_->idle.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                [this] { return !shared_->reading; })) {
        gReadLeftRunning = true;
    }
}

}  // namespace quorlax
