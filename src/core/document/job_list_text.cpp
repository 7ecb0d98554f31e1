/*
 * Formats a page's list number, size and source name through fixed stack buffers, keeping the
 * page's own name, whose length has no limit here, outside them.
 */
#include "core/document/job_list_text.h"

#include <cstdio>

#include "core/platform/message.h"

namespace quorlax {

std::string JobListNumberText(size_t index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03zu", index + 1);
    return buf;
}

std::string JobListSizeText(const COnePage& page) {
    char buf[48];
    // 64-bit differences: bounds far apart must not overflow before the division.
    const long long w = (static_cast<long long>(page.MaxX) - page.MinX) / 40;
    // Integer division drops the fraction: 4199 units give 104 mm.
    const long long h = (static_cast<long long>(page.MaxY) - page.MinY) / 40;
    std::snprintf(buf, sizeof buf, "%lld*%lld", w, h);
    return buf;
}

std::string JobListNameText(const COnePage& page) {
    char buf[48];
    std::snprintf(buf, sizeof buf, PickText("---第%03d页", "---Page %03d"), page.PageNumber);
    return page.Name + buf;
}

}  // namespace quorlax
