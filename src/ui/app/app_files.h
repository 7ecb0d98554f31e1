#pragma once

#include <string>

namespace quorlax {

// Writes the files the program expects in its application directory and that are missing there
// from its built-in copies: the test plots under "TestPlt/" and the two parameter manuals. An
// existing file is never replaced; a failure to write is not reported.
void RestoreAppFiles(const std::string& appDir);

}  // namespace quorlax
