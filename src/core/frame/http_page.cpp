#include "core/frame/http_api.h"

// The status page is pulled in by the assembler; QUORLAX_HTTP_DIR is set by
// src/core/resources.cmake.
#define QUORLAX_PAGE_STR2(x) #x
#define QUORLAX_PAGE_STR(x) QUORLAX_PAGE_STR2(x)
__asm__(".section .rodata\n"
        ".global quorlax_status_page_begin\n"
        "quorlax_status_page_begin:\n"
        ".incbin \"" QUORLAX_PAGE_STR(QUORLAX_HTTP_DIR) "/status.html\"\n"
        ".global quorlax_status_page_end\n"
        "quorlax_status_page_end:\n"
        ".byte 0\n"
        ".previous\n");

extern "C" {
extern const char quorlax_status_page_begin[];
extern const char quorlax_status_page_end[];
}

namespace quorlax {

std::string_view StatusPage() {
    return {quorlax_status_page_begin,
            static_cast<size_t>(quorlax_status_page_end - quorlax_status_page_begin)};
}

}  // namespace quorlax
