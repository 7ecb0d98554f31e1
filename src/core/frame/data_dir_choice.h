#pragma once

#include <string>

namespace quorlax {

// What the machine parameter dialog makes of a folder chosen as data directory.
enum class DataDirChoice {
    Illegal,   // shorter than 3 characters, or the application directory itself
    Empty,     // holds no files (sub-folders do not count): taken at once
    HasFiles,  // holds files, which automatic work would read and delete: ask first
};

// The directory the chooser stores: the chosen folder's path followed by '/'.
std::string DataDirFromFolder(const std::string& folder);

// Checks dir (ending in '/') against the application directory, byte-wise and, so that a
// link to it cannot slip through, by the directories both resolve to.
DataDirChoice CheckDataDirChoice(const std::string& dir, const std::string& appDir);

}  // namespace quorlax
