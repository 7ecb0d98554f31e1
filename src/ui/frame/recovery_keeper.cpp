#include "ui/frame/recovery_keeper.h"

#include <QElapsedTimer>

#include <algorithm>

#include <chrono>
#include <cstdint>

#include "core/document/quorlax_doc.h"
#include "core/platform/message.h"
#include "core/platform/work_log.h"

namespace quorlax {

CRecoveryKeeper::CRecoveryKeeper(CQuorlaxDoc& doc, std::string path, QObject* parent)
    : QObject(parent),
      doc_(doc),
      path_(std::move(path)),
      post_(new CThreadPost(this)),
      writer_(path_, [this](bool ok, int64_t snapshot) {
          post_->Post([this, ok, snapshot] { Written(ok, snapshot); });
      }) {
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &CRecoveryKeeper::Retry);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CRecoveryKeeper::Write);
    sliceTimer_.setSingleShot(true);
    connect(&sliceTimer_, &QTimer::timeout, this, &CRecoveryKeeper::StoreSlices);
    doc_.AddListener(this);
}

CRecoveryKeeper::~CRecoveryKeeper() {
    doc_.RemoveListener(this);
    // Gone without a clean exit: the copy ends as the list is now. No write reports after this.
    Flush();
    WaitForWrites();
    writer_.Stop();
}

void CRecoveryKeeper::Changed() {
    if (finished_) {
        return;
    }
    if (store_) {
        // The list changed under the bytes being stored: they would mix two lists.
        store_.reset();
        sliceTimer_.stop();
        ++restarts_;
    }
    ++changes_;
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
    if (store_) {
        Store(SIZE_MAX);
    }
    writer_.Flush();
}

void CRecoveryKeeper::Write() {
    if (finished_) {
        return;
    }
    throttle_.Written(CRecoveryThrottle::Clock::now());
    if (doc_.pages.empty()) {
        store_.reset();
        writes_.Submitted(writer_.Submit({}), changes_);
        return;
    }
    store_.emplace(doc_.pages.List(), doc_.WorkedNow());
    storeCovers_ = changes_;
    if (restarts_ >= kMaxRestarts) {
        // A list that keeps changing is stored in one go rather than never.
        Store(SIZE_MAX);
        return;
    }
    StoreSlices();
}

void CRecoveryKeeper::StoreSlices() {
    QElapsedTimer spent;
    spent.start();
    while (store_ && spent.elapsed() < kSliceMs) {
        Store(kSlicePoints);
    }
    if (store_) {
        // The rest after the events that waited meanwhile.
        sliceTimer_.start(0);
    }
}

void CRecoveryKeeper::Store(size_t points) {
    if (!store_->Step(points)) {
        return;
    }
    writes_.Submitted(writer_.Submit(store_->TakeBytes()), storeCovers_);
    store_.reset();
    restarts_ = 0;
}

void CRecoveryKeeper::Written(bool ok, int64_t snapshot) {
    if (finished_) {
        return;
    }
    const RecoveryWrites::Outcome outcome = writes_.Written(ok, snapshot);
    if (outcome.back) {
        const std::string note = RecoveryBackNote();
        worklog::RecoveryCopy(note);
        ShowNotice(note);
    }
    if (outcome.failing) {
        const std::string note = RecoveryFailingNote(path_);
        worklog::RecoveryCopy(note);
        ShowNotice(note, NoticeLevel::Warning);
    }
    if (outcome.report) {
        ShowMessage(std::string(PickText("无法写入作业列表的恢复文件：",
                                         "Cannot write the job list's recovery file: ")) +
                        path_,
                    "Quorlax", MsgIcon::Warning);
    }
    if (ok) {
        retryTimer_.stop();
    } else if (!retryTimer_.isActive()) {
        retryTimer_.start(kRetryMs);
    }
    if (onWritten_) {
        onWritten_();
    }
}

void CRecoveryKeeper::Retry() {
    if (finished_ || !writes_.Failing()) {
        return;
    }
    // The list as it is now, whether or not it changed since.
    throttle_.Changed();
    Schedule();
}

void CRecoveryKeeper::Finish() {
    timer_.stop();
    sliceTimer_.stop();
    retryTimer_.stop();
    store_.reset();
    finished_ = true;
    // No write may land after the copy is removed.
    writer_.Stop();
    RemoveRecoveryFile(path_);
}

}  // namespace quorlax
