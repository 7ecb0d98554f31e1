#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/plotfile/stroke_font.h"

namespace quorlax {

// Far above any stroke font (the double-byte one is under half a megabyte); a larger file at a
// font path is refused rather than read into memory.
inline constexpr size_t kMaxFontFileSize = size_t{64} << 20;

// The stroke fonts of enPath and hzPath (the built-in copies for an empty path), read whole once
// per process and shared by every reader on every thread. Each call opens both files and
// compares what they are (device, inode, size, modification and change times) with what was
// read before; only a file that changed, a file written within a few seconds before it was
// last read (its times cannot tell a rewrite within the same tick), or a path that differs from
// the last call's is read again, and new fonts are made only when the bytes differ. A caller
// keeps the fonts it got, unchanged, for as long as it holds them, even when a later call
// replaces them. Returns nullptr, with the path that failed in failedPath, when a
// file cannot be opened or read, is not a regular file, is larger than kMaxFontFileSize or is
// shorter than its own header.
std::shared_ptr<const CStrokeFonts> SharedStrokeFonts(const std::string& enPath,
                                                      const std::string& hzPath,
                                                      std::string* failedPath);

}  // namespace quorlax
