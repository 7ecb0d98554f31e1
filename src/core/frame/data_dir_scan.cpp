#include "core/frame/data_dir_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/folder_preset.h"
#include "core/platform/message.h"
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

// Why a file read without error is set aside all the same.
std::string NoPageText() {
    return PickText("文件没有可加工的页", "the file gives no page");
}

// Adds a scanned file's pages to the list; a watched folder's pages are noted with their folder
// and preset, which decide whether they start by themselves.
int AddScannedFile(CQuorlaxDoc& doc, const ScanCandidate& candidate, PreparedPlotFile file,
                   AddFileReport& added) {
    const std::string path = candidate.base + candidate.name;
    const int status = doc.AddPreparedPlotFile(std::move(file), path, AfterRead::Keep, added);
    if (status == 0 && candidate.preset) {
        const PageOrigin origin{candidate.base, candidate.preset->name,
                                candidate.preset->autoStart};
        for (size_t i = added.firstAdded; i < doc.pages.size(); ++i) {
            doc.Origins().Note(*doc.pages[i], origin);
        }
    }
    return status;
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
    settling_.Clear();
    settlingDir_.clear();
    appDirFilesLoaded_ = false;
}

void CDataDirScanner::LoadAppDirFiles() {
    if (appDirFilesLoaded_) {
        return;
    }
    appDirFilesLoaded_ = true;
    const std::string& appDir = Settings().AppDir;
    settling_.SetSettleTime(int64_t{LoadIntakeSettings(appDir).settleSeconds} * 1000000000);
    stuck_->Load(appDir);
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
    LoadAppDirFiles();
    std::vector<std::string> names;
    if (dataDir.empty() || !ListEntries(base, names)) {
        result.dirMissing = true;
        return take;
    }
    const int64_t now = clock_();
    // Files dropped together are taken in the order of their names, whatever order the file
    // system lists them in.
    std::sort(names.begin(), names.end());
    const std::set<std::string> present(names.begin(), names.end());
    // What is gone is forgotten: a file dropped again under its name is a new file.
    settling_.ForgetIf([&](const std::string& name) { return !present.count(name); });

    std::map<std::string, FileIdentity> plain;
    for (const std::string& name : names) {
        const std::string path = base + name;
        // stat follows a symbolic link: a link to a plain file is read through, while a link to
        // a directory, like a directory, a pipe or a device, is no plain file and stays alone.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // Gone since the listing, or a link whose target is missing: nothing to read now.
            settling_.Forget(name);
            ++result.filesLeft;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            continue;
        }
        const FileIdentity seen = IdentityOf(st);
        plain[name] = seen;
        if (stuck_->Has(path, seen)) {
            continue;  // read once already and told about; unchanged since
        }
        if (!settling_.Settled(name, seen, now)) {
            ++result.filesLeft;
            continue;
        }
        // Unchanged for the settle time at least.
        take.push_back({base, name, seen, now - settling_.SettleTime(), preset_});
    }
    // A remembered file that went or changed is a new file when it comes again.
    stuck_->Prune(base, plain);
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
    read.file =
        candidate.preset ? PrepareWithPreset(path, *candidate.preset) : PreparePlotFile(path);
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
            settling_.Note(name, read.now, clock_());
        }
        ++result.filesLeft;
        return;
    }
    // A file read without error that gives no page (a note, a proof, a picture dropped by
    // mistake) is set aside like a refused one, not deleted unseen.
    const bool noPage = read.file.status == 0 && read.file.pages.empty();
    AddFileReport added;
    int status = 0;
    if (noPage) {
        added = std::move(read.file.report);
        added.why = NoPageText();
    } else {
        status = AddScannedFile(doc, candidate, std::move(read.file), added);
    }
    ScanEvent event;
    event.name = name;
    event.status = status;
    event.reason = added.why;
    event.bytes = added.read.Known() ? added.read.size : seen.size;
    event.pages = added.pagesAdded;
    if (candidate.preset) {
        event.folder = base;
        event.preset = candidate.preset->name;
    }
    if (status > 0 && !added.unreadable) {
        // Still being written or not readable now: the next scan tries again.
        if (sameDir) {
            settling_.Note(name, seen, candidate.seenSinceNs);
        }
        ++result.filesLeft;
        return;
    }
    // Only what was read is deleted or moved; a file put under the name meanwhile waits.
    const FileIdentity now = IdentityOf(path);
    const bool same = added.read.Known() ? now == added.read : now == seen;
    if (status == 0 && !noPage) {
        ++result.filesAdded;
        worklog::FileTaken(name, event.bytes, event.pages, event.folder, event.preset);
        event.notice = ReadNoticeText(added);
        if (!event.notice.empty()) {
            worklog::FileNotice(name, event.notice);
        }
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
            stuck_->Add(path, now);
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
    event.where = MoveToRejected(base, name, event.reason, error);
    if (event.where.empty()) {
        event.kind = ScanEvent::Kind::NotMoved;
        stuck_->Add(path, now);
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
        stuck_->Add(path, now);
    }
    worklog::FileNotDeleted(file.name, event.reason);
    if (report) {
        report(event);
    }
}

}  // namespace quorlax
