#include "app/font_files.h"

namespace quorlax {

// The built-in font data arrives with the stroke-font work; until then there is nothing to write.
void RestoreFontFiles() {}

}  // namespace quorlax
