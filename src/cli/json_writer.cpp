/*
 * Builds JSON string literals from raw bytes, one character or UTF-8 sequence at a time.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "core/platform/text_escape.h"

namespace quorlax::cli {

void AppendJsonString(std::string& out, const std::string& bytes) {
    out += '"';
    for (size_t i = 0; i < bytes.size();) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character.
        const auto c = static_cast<unsigned char>(bytes[i]);
        char esc[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (size_t len = Utf8SequenceLength(bytes, i); len > 0) {
            out.append(bytes, i, len);
            i += len;
        } else {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        }
    }
    out += '"';
}

}  // namespace quorlax::cli
