#include "core/frame/data_dir_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "core/platform/text_escape.h"
#include "core/platform/work_log.h"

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

std::string SystemError(int error) {
    return std::strerror(error);
}

// Moves the refused file into the rejected folder under a name not taken there, with the reason
// beside it. The file's new path, or empty with error set when it could not be moved.
std::string SetAside(const std::string& base, const std::string& name, const std::string& reason,
                     std::string& error) {
    const std::string dir = base + kRejectedDirName + "/";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = SystemError(errno);
        return {};
    }
    std::string target = dir + name;
    for (int n = 1; FileExists(target) || FileExists(target + kReasonSuffix); ++n) {
        target = dir + name + "." + std::to_string(n);
    }
    if (std::rename((base + name).c_str(), target.c_str()) != 0) {
        error = SystemError(errno);
        return {};
    }
    const std::string line = reason + "\n";
    // The file is safe already; a reason that cannot be written is no reason to move it back.
    WriteFileAtomically(target + kReasonSuffix, line.data(), line.size());
    return target;
}

}  // namespace

std::string ScanEventText(const ScanEvent& e) {
    const std::string name = EscapeText(e.name);
    switch (e.kind) {
        case ScanEvent::Kind::Taken:
            return {};
        case ScanEvent::Kind::SetAside:
            return PickText("文件 ", "File ") + name +
                   PickText(" 无法读取为绘图，已移到 ", " was refused and moved to ") +
                   EscapeText(e.where) + " (" + e.reason + ")";
        case ScanEvent::Kind::NotMoved:
            return PickText("文件 ", "File ") + name +
                   PickText(" 无法读取为绘图，也无法移开，不会再次读取（",
                            " was refused and cannot be set aside; it is not read again (") +
                   e.reason + ")";
        case ScanEvent::Kind::NotDeleted:
            return PickText("文件 ", "File ") + name +
                   PickText(" 已加入列表但无法删除，不会再次接收（",
                            " was taken but cannot be deleted; it is not taken again (") +
                   e.reason + ")";
        case ScanEvent::Kind::Replaced:
            return PickText("文件 ", "File ") + name +
                   PickText(" 在读取时被替换：已读取的内容已加入列表，新文件稍后接收",
                            " was replaced while it was read: what was read is in the list, the "
                            "new file is taken in its turn");
    }
    return {};
}

void CDataDirScanner::Forget() {
    settling_.clear();
    stuck_.clear();
    settlingDir_.clear();
}

DataDirScanResult CDataDirScanner::Scan(CQuorlaxDoc& doc, const std::string& dataDir,
                                        const ScanReport& report) {
    DataDirScanResult result;
    for (const ScanCandidate& candidate : Plan(dataDir, result)) {
        Take(doc, candidate, ReadScanCandidate(candidate), result, report);
    }
    return result;
}

std::vector<ScanCandidate> CDataDirScanner::Plan(const std::string& dataDir,
                                                 DataDirScanResult& result) {
    std::vector<ScanCandidate> take;
    const std::string base = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    if (base != settlingDir_) {
        Forget();
        settlingDir_ = base;
    }
    std::vector<std::string> names;
    if (dataDir.empty() || !ListEntries(base, names)) {
        result.dirMissing = true;
        return take;
    }
    // Files dropped together are taken in the order of their names, whatever order the file
    // system lists them in.
    std::sort(names.begin(), names.end());
    const std::set<std::string> present(names.begin(), names.end());
    // What is gone is forgotten: a file dropped again under its name is a new file.
    std::erase_if(settling_, [&](const auto& entry) { return !present.count(entry.first); });
    std::erase_if(stuck_, [&](const auto& entry) { return !present.count(entry.first); });

    for (const std::string& name : names) {
        const std::string path = base + name;
        // stat follows a symbolic link: a link to a plain file is read through, while a link to
        // a directory, like a directory, a pipe or a device, is no plain file and stays alone.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // Gone since the listing, or a link whose target is missing: nothing to read now.
            settling_.erase(name);
            ++result.filesLeft;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            continue;
        }
        const FileIdentity seen = IdentityOf(st);
        if (auto stuck = stuck_.find(name); stuck != stuck_.end()) {
            if (stuck->second == seen) {
                continue;  // read once already and told about; unchanged since
            }
            stuck_.erase(stuck);
        }
        if (auto settling = settling_.find(name);
            settling == settling_.end() || !(settling->second == seen)) {
            settling_[name] = seen;
            ++result.filesLeft;
            continue;
        }
        settling_.erase(name);
        take.push_back({base, name, seen});
    }
    return take;
}

ScanRead ReadScanCandidate(const ScanCandidate& candidate) {
    ScanRead read;
    const std::string path = candidate.base + candidate.name;
    // Earlier files of the scan may have taken a while: a file written to since it settled is
    // left to settle again rather than read half-written.
    read.now = IdentityOf(path);
    if (!(read.now == candidate.seen)) {
        read.changed = true;
        return read;
    }
    read.file = PreparePlotFile(path);
    return read;
}

void CDataDirScanner::Take(CQuorlaxDoc& doc, const ScanCandidate& candidate, ScanRead read,
                           DataDirScanResult& result, const ScanReport& report) {
    auto tell = [&report](const ScanEvent& e) {
        if (report) {
            report(e);
        }
    };
    const std::string& base = candidate.base;
    const std::string& name = candidate.name;
    const std::string path = base + name;
    const FileIdentity& seen = candidate.seen;
    // The scanner forgot what it saw when the directory changed meanwhile; what settled there
    // is still taken, but its successor starts settling afresh.
    const bool sameDir = base == settlingDir_;
    if (read.changed) {
        if (sameDir && read.now.Known()) {
            settling_[name] = read.now;
        }
        ++result.filesLeft;
        return;
    }

    AddFileReport added;
    const int status = doc.AddPreparedPlotFile(std::move(read.file), path, AfterRead::Keep, added);
    ScanEvent event;
    event.name = name;
    event.status = status;
    event.reason = added.why;
    event.bytes = added.read.Known() ? added.read.size : seen.size;
    event.pages = added.pagesAdded;
    if (status > 0 && !added.unreadable) {
        // Still being written or not readable now: the next scan tries again.
        if (sameDir) {
            settling_[name] = seen;
        }
        ++result.filesLeft;
        return;
    }
    // Only what was read is deleted or moved; a file put under the name meanwhile waits.
    const FileIdentity now = IdentityOf(path);
    const bool same = added.read.Known() ? now == added.read : now == seen;
    if (status == 0) {
        ++result.filesAdded;
        worklog::FileTaken(name, event.bytes, event.pages);
        if (!same) {
            event.kind = ScanEvent::Kind::Replaced;
            tell(event);
            return;
        }
        if (keep_) {
            keep_({base, name, now});
            tell(event);
            return;  // Delete deletes it once its pages are safe
        }
        // Removes the directory entry only: a link goes, the file it names stays.
        if (::unlink(path.c_str()) != 0) {
            event.kind = ScanEvent::Kind::NotDeleted;
            event.reason = SystemError(errno);
            if (sameDir) {
                stuck_[name] = now;
            }
            worklog::FileNotDeleted(name, event.reason);
        }
        tell(event);
        return;
    }
    ++result.filesRejected;
    if (!same) {
        return;  // the refused file is gone; its successor is judged on its own
    }
    std::string error;
    event.where = SetAside(base, name, event.reason, error);
    if (event.where.empty()) {
        event.kind = ScanEvent::Kind::NotMoved;
        if (sameDir) {
            stuck_[name] = now;
        }
        event.reason += "; " + error;
        worklog::FileNotMoved(name, event.reason);
    } else {
        event.kind = ScanEvent::Kind::SetAside;
        worklog::FileSetAside(name, event.reason, event.where);
    }
    tell(event);
}

void CDataDirScanner::Delete(const TakenFile& file, const ScanReport& report) {
    const std::string path = file.base + file.name;
    ScanEvent event;
    event.name = file.name;
    event.bytes = file.read.size;
    const FileIdentity now = IdentityOf(path);
    if (!(now == file.read)) {
        if (now.Known()) {
            // Another file under the name, which waits for its turn.
            event.kind = ScanEvent::Kind::Replaced;
            if (report) {
                report(event);
            }
        }
        return;
    }
    if (::unlink(path.c_str()) == 0) {
        return;
    }
    event.kind = ScanEvent::Kind::NotDeleted;
    event.reason = SystemError(errno);
    if (file.base == settlingDir_) {
        stuck_[file.name] = now;
    }
    worklog::FileNotDeleted(file.name, event.reason);
    if (report) {
        report(event);
    }
}

}  // namespace quorlax
