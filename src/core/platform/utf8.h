#pragma once

#include <cstdint>
#include <string>

namespace quorlax {

// Appends the UTF-8 form of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace quorlax
