/*
 * Passes files to the job list one at a time: Next releases the front item only while none is on
 * its way, and Done frees the place for the following one.
 */
#include "core/frame/intake_queue.h"

#include <utility>

namespace quorlax {

namespace {

bool FromScan(const IntakeItem& item) {
    return std::holds_alternative<ScanCandidate>(item);
}

}  // namespace

IntakeRead ReadIntakeItem(const IntakeItem& item) {
    if (const auto* candidate = std::get_if<ScanCandidate>(&item)) {
        return ReadScanCandidate(*candidate);
    }
    const ChosenFile& chosen = std::get<ChosenFile>(item);
    return chosen.planned ? PreparePlotFileToPlan(chosen.path) : PreparePlotFile(chosen.path);
}

void CIntakeQueue::Add(IntakeItem item) {
    if (FromScan(item)) {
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
    busyWithScan_ = FromScan(item);
    return item;
}

void CIntakeQueue::Done() {
    if (!busy_) {
        return;
    }
    busy_ = false;
    // A scan's file counts from Add until here, so ScanPending holds while it is read.
    if (busyWithScan_) {
        --scanItems_;
        busyWithScan_ = false;
    }
}

// The item on its way is no longer in waiting_, so its count is left for Done.
void CIntakeQueue::Clear() {
    for (const IntakeItem& item : waiting_) {
        if (FromScan(item)) {
            --scanItems_;
        }
    }
    waiting_.clear();
}

}  // namespace quorlax
