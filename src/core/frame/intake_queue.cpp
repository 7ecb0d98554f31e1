/*
 * Hands out files for reading one at a time, in arrival order: Next marks the queue busy and gives
 * nothing more until Done, while a counter follows scan items both waiting and in progress.
 */
#include "core/frame/intake_queue.h"

#include <utility>

namespace quorlax {

IntakeRead ReadIntakeItem(const IntakeItem& item) {
    IntakeRead read;
    if (item.source == IntakeItem::Source::Scan) {
        read.scan = ReadScanCandidate(item.candidate);
    } else {
        read.command = PreparePlotFile(item.path);
    }
    return read;
}

void CIntakeQueue::Add(IntakeItem item) {
    if (item.source == IntakeItem::Source::Scan) {
        ++scanItems_;
    }
    waiting_.push_back(std::move(item));
}

std::optional<IntakeItem> CIntakeQueue::Next() {
    if (busy_ || waiting_.empty()) {
        return std::nullopt;
    }
    IntakeItem item = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    // Noted here because the item itself leaves with the caller, and Done needs its source to
    // lower the scan count.
    busyWithScan_ = item.source == IntakeItem::Source::Scan;
    return item;
}

void CIntakeQueue::Done() {
    if (!busy_) {
        return;
    }
    busy_ = false;
    if (busyWithScan_) {
        --scanItems_;
        busyWithScan_ = false;
    }
}

void CIntakeQueue::Clear() {
    for (const IntakeItem& item : waiting_) {
        if (item.source == IntakeItem::Source::Scan) {
            --scanItems_;
        }
    }
    waiting_.clear();
}

}  // namespace quorlax
