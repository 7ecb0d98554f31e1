#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/plotfile/read_outcome.h"
#include "core/plotfile/read_status.h"

namespace quorlax {

// The general reason for a reader status, in the display language, for when nothing more
// precise is known.
std::string ReadFailureText(int status);

// Reasons of the size checks shared by every reader of drawing files.
std::string FileTooSmallText(int64_t size);
std::string FileTooLargeText(int64_t size);
// More points than one file may give (valueLimit coordinates).
std::string TooMuchDrawingText(size_t valueLimit = kMaxRecordValues);
// A coordinate that does not round into 32 bits, and label text reaching beyond that range.
std::string CoordinateOutOfRangeText(double v);
std::string LabelOutOfRangeText();
// A file at path that could not be opened (openError the system's reason, 0 for none): what it
// is when it is no plain file, or that the system will not let it be read (unreadable), else
// the general reason of ReadOpenFailed.
ReadOutcome UnopenedFileOutcome(const std::string& path, int openError);

// Why a file was refused when memory ran out while it was read or its pages were built.
std::string OutOfMemoryFailureText();

}  // namespace quorlax
