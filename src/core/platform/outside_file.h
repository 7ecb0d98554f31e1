#pragma once

#include <cstddef>
#include <string>

namespace quorlax {

// What to do with a file longer than the reader takes.
enum class OverLimit {
    Refuse,    // the read fails: the file is not what the reader expects
    Truncate,  // the first maxBytes bytes are taken, the rest is ignored
};

// Reads a file named by a person or another program: opened without blocking (a FIFO or a
// device never holds the caller), regular files only, at most maxBytes bytes. Returns false
// with the reason in error (when given) and leaves bytes empty when the file cannot be opened,
// is not a regular file, cannot be read, or (OverLimit::Refuse) holds more than maxBytes.
bool ReadOutsideFile(const std::string& path, size_t maxBytes, OverLimit over, std::string& bytes,
                     std::string* error = nullptr);

}  // namespace quorlax
