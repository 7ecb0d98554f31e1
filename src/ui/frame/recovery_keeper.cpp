#include "ui/frame/recovery_keeper.h"

#include <chrono>

#include "core/document/quorlax_doc.h"
#include "core/platform/message.h"

namespace quorlax {

CRecoveryKeeper::CRecoveryKeeper(CQuorlaxDoc& doc, std::string path, QObject* parent)
    : QObject(parent), doc_(doc), path_(std::move(path)), writer_(path_, [this](bool ok) {
          QMetaObject::invokeMethod(
              this, [this, ok] { Written(ok); }, Qt::QueuedConnection);
      }) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CRecoveryKeeper::Write);
    doc_.AddListener(this);
}

CRecoveryKeeper::~CRecoveryKeeper() {
    doc_.RemoveListener(this);
    // Gone without a clean exit: the copy ends as the list is now. No write reports after this.
    Flush();
    writer_.Flush();
    writer_.Stop();
}

void CRecoveryKeeper::Changed() {
    if (finished_) {
        return;
    }
    throttle_.Changed();
    Schedule();
}

void CRecoveryKeeper::Schedule() {
    const auto wait = throttle_.WaitBeforeWrite(CRecoveryThrottle::Clock::now());
    if (!wait || timer_.isActive()) {
        return;
    }
    // Written from the event loop, so that a burst of changes in one handler is written once.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(*wait));
}

void CRecoveryKeeper::Flush() {
    timer_.stop();
    if (!finished_ && throttle_.Pending()) {
        Write();
    }
}

void CRecoveryKeeper::WaitForWrites() {
    writer_.Flush();
}

void CRecoveryKeeper::Write() {
    if (finished_) {
        return;
    }
    throttle_.Written(CRecoveryThrottle::Clock::now());
    writer_.Submit(doc_.pages.empty() ? std::string() : StoreRecovery(doc_.pages.List()));
}

void CRecoveryKeeper::Written(bool ok) {
    if (!ok && !failureReported_ && !finished_) {
        // Once per run: an unattended program must not stack up boxes for a full disk.
        failureReported_ = true;
        ShowMessage(std::string(PickText("无法写入作业列表的恢复文件：",
                                         "Cannot write the job list's recovery file: ")) +
                        path_,
                    "Quorlax", MsgIcon::Warning);
    } else if (ok) {
        failureReported_ = false;
    }
}

void CRecoveryKeeper::Finish() {
    timer_.stop();
    finished_ = true;
    // No write may land after the copy is removed.
    writer_.Stop();
    RemoveRecoveryFile(path_);
}

}  // namespace quorlax
