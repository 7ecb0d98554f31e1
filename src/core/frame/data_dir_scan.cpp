#include "core/frame/data_dir_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/document/quorlax_doc.h"

namespace quorlax {
namespace {

// The entry names of a directory, "." and ".." left out. False when it cannot be listed.
bool ListEntries(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(d);
    return true;
}

}  // namespace

DataDirScanResult ScanDataDir(CQuorlaxDoc& doc, const std::string& dataDir,
                              const ScanFileReport& report) {
    DataDirScanResult result;
    const std::string base = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    std::vector<std::string> names;
    if (dataDir.empty() || !ListEntries(base, names)) {
        result.dirMissing = true;
        return result;
    }
    // Files dropped together are taken in the order of their names, whatever order the file
    // system lists them in.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = base + name;
        // stat follows a symbolic link: a link to a plain file is read through, while a link to
        // a directory, like a directory, a pipe or a device, is no plain file and stays alone.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // Gone since the listing, or a link whose target is missing: nothing to read now.
            ++result.filesLeft;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            continue;
        }
        const int status = doc.AddPlotFile(path, AfterRead::Keep);
        if (report) {
            report(name, status);
        }
        if (status > 0) {
            // Still being written or not readable now: the next scan tries again.
            ++result.filesLeft;
            continue;
        }
        // Removes the directory entry only: a link goes, the file it names stays.
        ::unlink(path.c_str());
        if (status == 0) {
            ++result.filesAdded;
        } else {
            ++result.filesRejected;
        }
    }
    return result;
}

}  // namespace quorlax
