#pragma once

#include <string>

namespace quorlax {

// The general reason for a reader status, in the display language, for when nothing more
// precise is known.
std::string ReadFailureText(int status);

}  // namespace quorlax
