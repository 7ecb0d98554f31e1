#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorlax {

// Folders automatic work watches beside the data directory, each with the preset its files are
// read with. Kept in a file of their own in the application directory: one section a folder,
// [Folder1] to [Folder16], with the keys
//   Path=/full/path/of/the/folder
//   Preset=name the work log gives (the section's name when missing)
//   Copies=1..9999                 the copies of every page the folder's files give
//   ColourTable=/full/path         a colour table (the colour_pens.ini form); empty: the program's
//   FullCutPen=, HalfCutPen=       the pens that mean the knives (1..255); both 0 or missing:
//                                  the software settings' pens
//   PlanCutOrder=0|1               plan the cut order of the folder's pages on arrival (in place
//                                  of plan.ini's PlanOnArrival)
//   AutoStart=0|1                  whether the folder's pages start by themselves (missing: 1):
//                                  1, a page of the folder first in the list starts when the
//                                  machine is ready, whatever AutoStartWork says; 0, it never
//                                  starts by itself and waits for the operator's start (the work
//                                  log says why). The data directory's pages start as
//                                  AutoStartWork says. The list notes each page's folder
//                                  (CQuorlaxDoc::Origins) and AutoStartOf decides.
// Keys the program does not know are passed over, as is a section beyond [Folder16].
inline constexpr const char* kWatchedFoldersFile = "folders.ini";
inline constexpr int kMaxWatchedFolders = 16;
inline constexpr int kMaxFolderCopies = 9999;
inline constexpr int kMaxFolderPen = 255;
// Far more than sixteen sections can need; a longer file is not read.
inline constexpr size_t kMaxWatchedFoldersBytes = 64 * 1024;
// The longest path or name a folder's keys may hold.
inline constexpr size_t kMaxFolderValueBytes = 1024;

struct FolderPreset {
    std::string name;
    int copies = 1;
    std::string colourTable;
    int fullCutPen = 0;
    int halfCutPen = 0;
    bool planCutOrder = false;
    bool autoStart = true;

    // Whether the preset names its own knife pens.
    bool OverridesPens() const { return fullCutPen != 0 || halfCutPen != 0; }
    bool operator==(const FolderPreset&) const = default;
};

struct WatchedFolder {
    std::string path;  // ending in '/'
    FolderPreset preset;
    bool operator==(const WatchedFolder&) const = default;
};

// A section of the file that gives no folder, and why (display language).
struct FolderRefusal {
    std::string section;
    std::string path;
    std::string reason;
};

struct WatchedFolders {
    std::vector<WatchedFolder> folders;
    std::vector<FolderRefusal> refused;
};

// The folders of the file's text, in section order. A folder is refused, with its reason, when
// a value cannot be read, when the data-directory rule (CheckDataDirPlace) refuses its place,
// and when it is the data directory dataDir, or another folder given before, or lies inside one
// of them or holds one (a folder inside another could be that one's rejected folder).
WatchedFolders ParseWatchedFolders(const std::string& text, const std::string& appDir,
                                   const std::string& dataDir, const std::string& home);
// The file in appDir (ending in '/'); nothing when it is missing, unreadable or longer than
// kMaxWatchedFoldersBytes (then refused says so). The user's home directory as CheckDataDirPlace.
WatchedFolders LoadWatchedFolders(const std::string& appDir, const std::string& dataDir);
// The same from the file at path (quorlax-cli watch --folders); a missing file is refused too.
WatchedFolders LoadWatchedFoldersFile(const std::string& path, const std::string& appDir,
                                      const std::string& dataDir);

// The file's text for folders, and writing it into appDir. False when it cannot be written.
std::string WatchedFoldersText(const std::vector<WatchedFolder>& folders);
bool SaveWatchedFolders(const std::string& appDir, const std::vector<WatchedFolder>& folders);

// One line of refusals for the operator: "Folder1 (/path): reason; ...".
std::string FolderRefusalsText(const std::vector<FolderRefusal>& refused);

}  // namespace quorlax
