#pragma once

#include <string>

namespace quorlax {

// The general reason for a reader status, in the display language, for when nothing more
// precise is known.
std::string ReadFailureText(int status);

// Why a file was refused when memory ran out while it was read or its pages were built.
std::string OutOfMemoryFailureText();

}  // namespace quorlax
