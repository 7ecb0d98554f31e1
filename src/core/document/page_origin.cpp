/*
 * Keeps a side table from page address to origin. Because an address can be reused, KeepOnly has
 * to run after pages leave the list and before new ones are made.
 */
#include "core/document/page_origin.h"

#include <unordered_set>
#include <utility>

#include "core/document/quorlax_doc.h"

namespace quorlax {

// Noting a page again replaces its origin and resets told, so FirstTold answers true once more.
void PageOrigins::Note(const COnePage& page, PageOrigin origin) {
    origins_[&page] = Entry{std::move(origin)};
}

const PageOrigin* PageOrigins::Of(const COnePage* page) const {
    const auto it = origins_.find(page);
    return it == origins_.end() ? nullptr : &it->second.origin;
}

bool PageOrigins::FirstTold(const COnePage* page) {
    const auto it = origins_.find(page);
    if (it == origins_.end() || it->second.told) {
        return false;
    }
    it->second.told = true;
    return true;
}

void PageOrigins::KeepOnly(const JobPages& pages) {
    if (origins_.empty()) {
        return;
    }
    const std::unordered_set<const COnePage*> present(pages.begin(), pages.end());
    std::erase_if(origins_,
                  [&present](const auto& entry) { return !present.contains(entry.first); });
}

}  // namespace quorlax
