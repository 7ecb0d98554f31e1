#pragma once

#include <string_view>

namespace quorlax {

// Writes the built-in stroke font files to EnFontPath and HzFontPath where no file exists yet.
// An existing file is never replaced; a failure to write is not reported, and a path whose file
// is still missing afterwards is cleared, so that the reader takes the built-in bytes.
void RestoreFontFiles();

// The bytes of the built-in "fon_en.bin" (single-byte font) and "fon_hz.bin" (double-byte font),
// compiled into the core.
std::string_view BuiltInEnFont();
std::string_view BuiltInHzFont();

}  // namespace quorlax
