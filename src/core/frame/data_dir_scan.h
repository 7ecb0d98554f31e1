#pragma once

#include <functional>
#include <string>

namespace quorlax {

class CQuorlaxDoc;

// What one scan of the data directory did.
struct DataDirScanResult {
    int filesAdded = 0;       // read, pages appended, file deleted
    int filesRejected = 0;    // refused by the reader, deleted, nothing added
    int filesLeft = 0;        // could not be opened now (still being written, ...): next scan
    bool dirMissing = false;  // the directory could not be listed
};

// Takes every plain file of dataDir into the job list (automatic work), in the order of the
// names: each is read with the add-file sequence and deleted; a file the reader rejects is
// deleted without adding anything; a file that cannot be opened now (another program still has
// it open for writing, ...) stays for the next scan. A symbolic link is read through and only
// the link is deleted. Directories and other entries that are no plain files are never
// entered, read or deleted.
// report, when given, hears of every file read: its name and the reader's status.
using ScanFileReport = std::function<void(const std::string& name, int status)>;
DataDirScanResult ScanDataDir(CQuorlaxDoc& doc, const std::string& dataDir,
                              const ScanFileReport& report = {});

}  // namespace quorlax
