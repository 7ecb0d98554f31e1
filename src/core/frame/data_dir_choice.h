#pragma once

#include <string>

namespace quorlax {

// What the machine parameter dialog makes of a folder chosen as data directory.
enum class DataDirChoice {
    Illegal,   // refused by the data-directory rule (core/app/data_dir_rule.h)
    Empty,     // holds no files (sub-folders do not count): taken at once
    HasFiles,  // holds files, which automatic work would read and delete: ask first
};

// The directory the chooser stores: the chosen folder's path followed by '/'.
std::string DataDirFromFolder(const std::string& folder);

// Checks dir (ending in '/') against the data-directory rule (the application directory, its
// ancestors, "/", the home directory and the system directories, by the directories they
// resolve to), then counts its files.
DataDirChoice CheckDataDirChoice(const std::string& dir, const std::string& appDir);

}  // namespace quorlax
