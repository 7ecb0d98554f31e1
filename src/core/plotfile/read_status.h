#pragma once

#include <cstddef>
#include <cstdint>

namespace quorlax {

// Status values of CHpglFile::Read.
inline constexpr int ReadOk = 0;
inline constexpr int ReadOpenFailed = 1;  // cannot be opened now (also: a font file is missing)
// Shorter than 10 or longer than 8,000,000 bytes; also more drawing than kMaxPlotFilePoints, or
// more than the memory there is.
inline constexpr int ReadBadSize = -2;
// A number followed DF; also a coordinate, page extent or character size that the model
// cannot hold.
inline constexpr int ReadBadFormat = -3;

inline constexpr int64_t kMinPlotFileSize = 10;
inline constexpr int64_t kMaxPlotFileSize = 8000000;
// The points one file may produce. Coordinates alone give at most about 3.2 million in
// 8,000,000 bytes ("PD1,1" makes two); label text can give far more (every two bytes may become
// a glyph of dozens of points), and a file that would need more is refused as too big
// (ReadBadSize) rather than exhausting memory when its pages are built.
inline constexpr size_t kMaxPlotFilePoints = 4000000;
// Two values a point; a pen or line-type value counts as half a point.
inline constexpr size_t kMaxRecordValues = 2 * kMaxPlotFilePoints;
inline constexpr size_t kMaxRecords = size_t{8} << 20;

}  // namespace quorlax
