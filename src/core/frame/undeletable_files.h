#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/platform/file_identity.h"

namespace quorlax {

// The files of a data directory that were read but could be neither deleted nor set aside, by
// path and identity (device, inode, size, modification time), so that such a file is worked
// once and not again unless it changes, also after the program starts again. Kept in a file of
// its own in the application directory, one file a line; at most kMaxUndeletableFiles are
// remembered (the oldest go first), and a file longer than such a list can be is not read.
inline constexpr const char* kUndeletableFilesFile = "undeletable.txt";
inline constexpr size_t kMaxUndeletableFiles = 256;

class CUndeletableFiles {
  public:
    // Reads the list kept in appDir (ending in '/'); with an empty appDir the list is kept in
    // memory only. A missing or unreadable file, or a line that is not the list's, is nothing.
    void Load(const std::string& appDir);
    bool Has(const std::string& path, const FileIdentity& identity) const;
    // Remembers the file and writes the list.
    void Add(const std::string& path, const FileIdentity& identity);
    // Forgets the files of dir (ending in '/') that are no longer there as remembered: present
    // holds the plain files dir holds now, by name.
    void Prune(const std::string& dir, const std::map<std::string, FileIdentity>& present);
    size_t Size() const { return files_.size(); }

  private:
    struct Entry {
        std::string path;
        FileIdentity identity;
    };
    void Save() const;

    std::string file_;
    std::vector<Entry> files_;
};

}  // namespace quorlax
