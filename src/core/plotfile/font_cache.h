#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/plotfile/stroke_font.h"

namespace quorlax {

// Far above any stroke font (the double-byte one is under a megabyte); a larger file at a font
// path is refused rather than read into memory.
inline constexpr size_t kMaxFontFileSize = size_t{64} << 20;

// The stroke fonts of enPath and hzPath (the built-in copies for an empty path), read once per
// process and shared by every reader on every thread: headers and directories when the fonts
// are made, a file's strokes when a glyph first needs them. Each call opens both files and
// compares what they are (device, inode, size, modification and change times) with what was
// read before; new fonts are made only when a file changed, when a path differs from the last
// call's, or when a file was written within a few seconds before it was read (file times
// cannot tell two writes within one clock tick apart). A caller keeps the fonts it got,
// unchanged, for as long as it holds them, even when a later call replaces them. Returns
// nullptr, with the path that failed in failedPath, when a file cannot be opened or read, is
// not a regular file, is larger than kMaxFontFileSize or is shorter than its own header.
std::shared_ptr<const CStrokeFonts> SharedStrokeFonts(const std::string& enPath,
                                                      const std::string& hzPath,
                                                      std::string* failedPath);

}  // namespace quorlax
