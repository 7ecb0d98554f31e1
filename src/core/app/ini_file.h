#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorlax {

// A Windows-style initialisation file kept line by line, so that writing a key changes only that
// line: sections and keys the program does not know, comments and order all stay. Section and key
// names match without regard to letter case.
class IniFile {
  public:
    // Loads a file; a missing file gives an empty one. So does a file that is not a regular one
    // (a FIFO or device never holds the caller), one larger than kMaxBytes or one that cannot be
    // read, and the operator is told so once (again only after it was read in between).
    static IniFile Load(const std::string& path);
    static constexpr size_t kMaxBytes = size_t{1} << 20;
    static IniFile Parse(const std::string& text);

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    // A key holding "0" or "1"; fallback when it is missing or holds anything else.
    bool GetFlag(const std::string& section, const std::string& key, bool fallback) const {
        const std::optional<std::string> value = Get(section, key);
        return value == "0" ? false : value == "1" ? true : fallback;
    }
    // Every key=value entry of a section, in file order.
    std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const;
    // Replaces the first line of the key in place, or appends it at the end of the section (the
    // section is created at the end of the file when missing).
    void Set(const std::string& section, const std::string& key, const std::string& value);

    std::string Text() const;

    // Writes the file through a temporary file in the same directory that is renamed over the
    // target, so an interrupted save never leaves a half-written file. beforeRename (tests) can
    // abort the save after the temporary file is written by returning false. A symbolic link is
    // written through only to a regular file or to nothing yet: a link to a device, a FIFO or a
    // directory fails (EINVAL) and leaves what it leads to alone.
    bool Save(const std::string& path,
              const std::function<bool(const std::string& tempPath)>& beforeRename = {}) const;

  private:
    std::vector<std::string> lines_;
};

}  // namespace quorlax
