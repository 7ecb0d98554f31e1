// Feeds arbitrary bytes to the page archive loader. Whatever loads must store and load again to
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model/page_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quorlax::COnePage;
    std::vector<std::unique_ptr<COnePage>> pages;
    std::string error;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (quorlax::LoadPageArchive(bytes, pages, &error) != 0) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    std::string stored = quorlax::StorePageArchive(pages);
    std::vector<std::unique_ptr<COnePage>> again;
    if (quorlax::LoadPageArchive(stored, again, &error) != 0 ||
        quorlax::StorePageArchive(again) != stored) {
        std::abort();
    }
    return 0;
}
