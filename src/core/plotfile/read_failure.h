#pragma once

#include <cstdint>
#include <string>

namespace quorlax {

// The general reason for a reader status, in the display language, for when nothing more
// precise is known.
std::string ReadFailureText(int status);

// Reasons of the size checks shared by every reader of drawing files.
std::string FileTooSmallText(int64_t size);
std::string FileTooLargeText(int64_t size);
std::string TooMuchDrawingText();

}  // namespace quorlax
