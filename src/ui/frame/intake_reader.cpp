#include "ui/frame/intake_reader.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace quorlax {

CIntakeReader::CIntakeReader(CFrameHandlers& handlers, std::function<void(int)> afterTake,
                             QObject* parent)
    : QObject(parent),
      handlers_(handlers),
      afterTake_(std::move(afterTake)),
      post_(new CThreadPost(this)) {
    // One thread: the files reach the list in their order, one at a time.
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("intake"));
}

CIntakeReader::~CIntakeReader() {
    Stop();
}

void CIntakeReader::Read(IntakeItem item) {
    if (stopped_) {
        return;
    }
    pool_.start([this, item = std::move(item)] {
        auto read = std::make_shared<IntakeRead>(ReadIntakeItem(item));
        post_->Post([this, item, read] { Take(item, read); });
    });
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
    stopped_ = true;
    pool_.waitForDone();
}

}  // namespace quorlax
