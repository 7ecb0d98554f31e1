#pragma once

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

// Takes every plain file of dataDir into the job list (automatic work): read with the add-file
// sequence and deleted; directories are never entered or deleted.
DataDirScanResult ScanDataDir(CQuorlaxDoc& doc, const std::string& dataDir);

}  // namespace quorlax
