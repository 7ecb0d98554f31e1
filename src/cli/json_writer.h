#pragma once

#include <cstdint>
#include <string>

namespace quorlax::cli {

// Appends a JSON string literal. Names are the file system's bytes: valid UTF-8 passes through,
// any other byte is written as the code point of the same value so the output stays valid JSON.
void AppendJsonString(std::string& out, const std::string& bytes);

}  // namespace quorlax::cli
