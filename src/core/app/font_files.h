#pragma once

namespace quorlax {

// Writes the built-in stroke font files to EnFontPath and HzFontPath where no file exists yet.
// An existing file is never replaced; a failure to write is not reported.
void RestoreFontFiles();

}  // namespace quorlax
