/*
 * Formats the job list's texts and counts the copies of the page being worked. For the counter,
 * Start fixes the copy number, Finished raises the finished count, and CopiesChanged recomputes
 * the total from that count and the copies left.
 */
#include "core/document/job_list_text.h"

#include <algorithm>
#include <cstdio>

#include "core/document/quorlax_doc.h"
#include "core/platform/message.h"
#include "core/platform/text_escape.h"

namespace quorlax {

std::string JobListNumberText(size_t index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03zu", index + 1);
    return buf;
}

// Plot units are 40 to the millimetre; a width of 4079 units shows as 101.
std::string JobListSizeText(const COnePage& page) {
    char buf[48];
    // 64-bit differences: bounds far apart must not overflow before the division.
    const long long w = (static_cast<long long>(page.MaxX) - page.MinX) / 40;
    const long long h = (static_cast<long long>(page.MaxY) - page.MinY) / 40;
    std::snprintf(buf, sizeof buf, "%lld*%lld", w, h);
    return buf;
}

std::string JobListNameText(const COnePage& page) {
    char buf[48];
    std::snprintf(buf, sizeof buf, PickText("---第%03d页", "---Page %03d"), page.PageNumber);
    std::string text = page.Name + buf;
    if (page.PieceCount > 0) {
        std::snprintf(buf, sizeof buf, " (%d/%d)", page.PieceNumber, page.PieceCount);
        text += buf;
    }
    return text;
}

std::string JobListShownName(const COnePage& page) {
    return EscapeText(JobListNameText(page));
}

std::string CopyOfText(CopyOf copy) {
    return std::to_string(copy.number) + "/" + std::to_string(copy.total);
}

// A further job on the same page continues its count: with 3 copies the first is 1/3, and after
// Finished, with 2 left, the next is 2/3.
CopyOf CopyCounter::Start(const COnePage* page, int32_t copiesLeft) {
    if (page != page_) {
        page_ = page;
        finished_ = 0;
    }
    working_ = true;
    current_ = {finished_ + 1, finished_ + std::max(copiesLeft, 1)};
    return current_;
}

void CopyCounter::Finished() {
    if (working_ && page_ != nullptr) {
        ++finished_;
    }
}

void CopyCounter::CopiesChanged(const COnePage* page) {
    if (working_ && page != nullptr && page == page_) {
        // Before the end the copy worked is among the page's copies, after it among the
        // finished ones.
        const int32_t left = std::max(page->Copies, 1);
        // Finished has already counted this copy when this holds. Lowering Copies from 3 to 2
        // after copy 1 then gives 1 + 2, so the total stays 3.
        const bool done = finished_ >= current_.number;
        current_.total = std::max(finished_ + (done ? page->Copies : left), current_.number);
    }
}

// The pointer is only compared, never followed, as the page may already be destroyed.
void CopyCounter::Keep(const JobPages& pages) {
    if (page_ != nullptr && std::find(pages.begin(), pages.end(), page_) == pages.end()) {
        page_ = nullptr;
        finished_ = 0;
    }
}

}  // namespace quorlax
