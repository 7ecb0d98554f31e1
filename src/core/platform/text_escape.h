#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlax {

// Length of the valid UTF-8 sequence that starts at s[i] (1 for an ASCII byte), or 0 when none
// does (a stray continuation byte, a truncated or overlong sequence).
size_t Utf8SequenceLength(std::string_view s, size_t i);

// A name or text from outside (a file name is any bytes but '/' and NUL) made safe for one line
// of a log or event stream: a backslash becomes "\\", newline, carriage return and tab become
// "\n", "\r" and "\t", every other control byte (0x00-0x1F, 0x7F), every C1 control character
// (U+0080-U+009F) and every byte that is not part of valid UTF-8 becomes "\xHH". Printable text,
// Chinese included, stays as it is, so an escaped line never holds a line break and never moves
// a terminal's cursor.
std::string EscapeText(std::string_view text);

}  // namespace quorlax
