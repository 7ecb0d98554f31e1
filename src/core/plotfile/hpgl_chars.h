#pragma once

#include <cstdint>

namespace quorlax {

// The bytes both HP-GL readings tell apart: command letters in either case and the escape.
inline constexpr uint8_t kHpglEsc = 27;

inline bool IsHpglLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A command letter in upper case.
inline char HpglUpper(uint8_t c) {
    return static_cast<char>(c >= 'a' ? c - ('a' - 'A') : c);
}

}  // namespace quorlax
