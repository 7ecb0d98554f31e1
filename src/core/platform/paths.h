#pragma once

#include <string>

namespace quorlax {

// The application directory, ending in '/': QUORLAX_APPDIR when set (a '/' is appended when
// missing), otherwise the directory of the running executable.
std::string ApplicationDirectory();

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Whether both paths name one existing file (the same device and inode, whatever the names and
// links that lead to it).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace quorlax
