/*
 * Turns arbitrary bytes into one printable line while keeping valid UTF-8 readable. EscapeText
 * walks the text and asks Utf8SequenceLength at each position whether a whole character starts
 * there; it copies such a character or writes its bytes as escapes. An answer of 0 uses up a
 * single byte, so decoding resumes right behind a bad one.
 */
#include "core/platform/text_escape.h"

namespace quorlax {

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80           ? 1
                       : (c >> 5) == 0x6  ? 2
                       : (c >> 4) == 0xE  ? 3
                       : (c >> 3) == 0x1E ? 4
                                          : 0;
    // Stops before the loop below could read past the end: E4 B8 at the end of s claims 3 bytes
    // and gives 0. The caller keeps i below s.size().
    if (len <= 1 || i + len > s.size()) {
        return len == 1 ? 1 : 0;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // The first two bytes settle the remaining cases: E0 80 would be overlong, ED A0 starts a
    // surrogate, and F4 90 would be U+110000.
    const auto second = static_cast<unsigned char>(s[i + 1]);
    const bool overlong =
        (len == 2 && c < 0xC2) || (c == 0xE0 && second < 0xA0) || (c == 0xF0 && second < 0x90);
    const bool surrogate = c == 0xED && second >= 0xA0;
    const bool beyondUnicode = c > 0xF4 || (c == 0xF4 && second >= 0x90);
    return overlong || surrogate || beyondUnicode ? 0 : len;
}

std::string EscapeText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = Utf8SequenceLength(text, i);
        // C1 controls (U+0080-U+009F) are bytes C2 80-9F.
        const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (len > 1 && !c1) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // Both bytes of a C1 control are escaped, so C2 85 becomes "\xC2\x85", while a stray FF
        // becomes "\xFF".
        const size_t bytes = len == 0 ? 1 : len;
        for (size_t k = 0; k < bytes; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            // Doubled so that a backslash followed by n in the text differs from an escaped
            // newline.
            if (b == '\\') {
                out += "\\\\";
            } else if (b == '\n') {
                out += "\\n";
            } else if (b == '\r') {
                out += "\\r";
            } else if (b == '\t') {
                out += "\\t";
            } else if (b < 0x20 || b >= 0x7F) {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += static_cast<char>(b);
            }
        }
        i += bytes;
    }
    return out;
}

}  // namespace quorlax
