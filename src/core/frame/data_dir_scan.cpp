#include "frame/data_dir_scan.h"

namespace quorlax {

DataDirScanResult ScanDataDir(CQuorlaxDoc& doc, const std::string& dataDir) {
    (void)doc;
    (void)dataDir;
    return {};
}

}  // namespace quorlax
