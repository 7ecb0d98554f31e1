/*
 * Remembers the worked page by address, so reordering the list does not lose it; the pointer is
 * compared here, never dereferenced.
 */
#include "core/document/worked_page.h"

#include <utility>

#include "core/document/quorlax_doc.h"

namespace quorlax {

void WorkedPage::Begin(const COnePage& page, int32_t copies, std::string name) {
    page_ = &page;
    copies_ = copies;
    name_ = std::move(name);
    active_ = true;
}

void WorkedPage::End() {
    page_ = nullptr;
    copies_ = 0;
    name_.clear();
    active_ = false;
}

// active_, copies_ and name_ stay until End, so Active remains true while Page gives null and
// IndexIn -1.
void WorkedPage::Left() {
    page_ = nullptr;
}

long WorkedPage::IndexIn(const JobPages& pages) const {
    const COnePage* page = Page();
    if (page == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == page) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace quorlax
