#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/watched_folders.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/rejected_dir.h"
#include "core/frame/settle_rule.h"
#include "core/frame/undeletable_files.h"
#include "core/platform/file_identity.h"

namespace quorlax {

// What one scan of the data directory did.
struct DataDirScanResult {
    int filesAdded = 0;       // read, pages appended, file deleted
    int filesRejected = 0;    // refused by the reader or of no page, set aside, nothing added
    int filesLeft = 0;        // not taken now (settling, still being written, ...): next scan
    bool dirMissing = false;  // the directory could not be listed
};

// One file a scan dealt with, for the program to tell the operator.
struct ScanEvent {
    enum class Kind {
        Taken,       // pages added; the file deleted unless deleted is false
        SetAside,    // refused or of no page, moved into the rejected folder
        NotMoved,    // refused, but it could not be moved (it stays, and is not read again)
        NotDeleted,  // taken, but it could not be deleted (it stays, and is not taken again)
        Replaced,    // taken, but the name now holds another file, which waits for its turn
    };
    Kind kind = Kind::Taken;
    std::string name;    // as in the directory (not escaped)
    int status = 0;      // the reader's
    std::string reason;  // why it was refused or stays, one line in the display language
    std::string where;   // SetAside: the file's new path
    std::string notice;  // pages added: what the reader left out (ReadNoticeText), else empty
    int64_t bytes = 0;
    size_t pages = 0;
    // A watched folder's file: the folder and its preset's name; empty for the data directory.
    std::string folder;
    std::string preset;
};
using ScanReport = std::function<void(const ScanEvent& event)>;

// What the operator is told of an event, in the display language; empty for a file taken
// without trouble.
std::string ScanEventText(const ScanEvent& event);

// A file a scan found settled and takes now.
struct ScanCandidate {
    std::string base;  // the data directory, ending in '/'
    std::string name;
    FileIdentity seen;        // as it was seen at the last two scans
    int64_t seenSinceNs = 0;  // seen so since then at the latest (the scanner's clock)
    // A watched folder's preset, which the file is read with; null: the data directory's file,
    // read with the settings.
    std::shared_ptr<const FolderPreset> preset = nullptr;
};

// A candidate read: its pages ready to be added. Made on any thread; touches no document.
struct ScanRead {
    // The file is no longer what settled (written to since): it was not read and waits.
    bool changed = false;
    FileIdentity now;
    PreparedPlotFile file;
};
ScanRead ReadScanCandidate(const ScanCandidate& candidate);

// Takes the plain files of the data directory into the job list (automatic work), in the order
// of their names: each is read with the add-file sequence and deleted. The rules that keep a
// file from being lost or worked twice:
// - A file is taken only once its identity (device, inode, size, modification time) has been
//   seen unchanged at the previous scan and for the settle time (intake.ini, 3 s unless set),
//   and only when no program holds it open for writing: a writer of another user cannot be
//   seen, and an upload arrives in chunks seconds apart.
// - A file the reader refuses, or one that gives no page, is not deleted but moved into the
//   rejected folder, with the reason in NAME.reason.txt beside it (see MoveToRejected). A file
//   that cannot be opened now stays for later.
// - Only the file that was read is deleted: when the name holds another file by then, that
//   file stays and is taken in its turn.
// - A taken or refused file that cannot be deleted or moved is remembered by its identity, in
//   the application directory (undeletable.txt), and not read again until it changes or goes,
//   also after a restart; the event is reported once.
// A symbolic link is read through and only the link is deleted or moved. Directories and other
// entries that are no plain files are never entered, read or deleted. Each event is written to
// the work log and reported to report, when given.
// A file taken into the list whose deletion waits (see CDataDirScanner::DeferDeletes).
struct TakenFile {
    std::string base;
    std::string name;
    FileIdentity read;  // as it was read
};

class CDataDirScanner {
  public:
    DataDirScanResult Scan(CQuorlaxDoc& doc, const std::string& dataDir,
                           const ScanReport& report = {});

    // Scan in its three steps, for a program that reads the files on another thread; the
    // files are taken one at a time, in the order Plan gives them.
    // Lists the directory, notes what settles and gives the files to take now, in order.
    std::vector<ScanCandidate> Plan(const std::string& dataDir, DataDirScanResult& result);
    // Adds what was read of a candidate to the list, then deletes or sets aside the file.
    void Take(CQuorlaxDoc& doc, const ScanCandidate& candidate, ScanRead read,
              DataDirScanResult& result, const ScanReport& report = {});
    // Forgets what earlier scans saw (another directory, a new run); the settle time and the
    // files that cannot be deleted are read again from the application directory.
    void Forget();
    // From now on Take does not delete a file it took but hands it to keep, for Delete once its
    // pages are safe elsewhere (the window's recovery copy). Empty: Take deletes it.
    void DeferDeletes(std::function<void(TakenFile)> keep) { keep_ = std::move(keep); }
    // The files this scanner plans are read with preset (a watched folder's; null: the settings).
    void SetPreset(std::shared_ptr<const FolderPreset> preset) { preset_ = std::move(preset); }
    // The list of files that cannot be deleted, shared with the scanners of the other folders,
    // which keep it in the same file of the application directory.
    void ShareUndeletable(std::shared_ptr<CUndeletableFiles> list) { stuck_ = std::move(list); }
    // Deletes a file handed to keep, unless the name holds another file by now (told as
    // Replaced). One that cannot be deleted is told and not taken again while unchanged.
    void Delete(const TakenFile& file, const ScanReport& report = {});

    // The clock the settle time is measured on (tests); a steady clock unless set.
    void SetClock(SteadyClock clock) { clock_ = std::move(clock); }

  private:
    // Reads the settings and the remembered files of the application directory, once a run and
    // directory.
    void LoadAppDirFiles();

    std::string settlingDir_;
    bool appDirFilesLoaded_ = false;
    SteadyClock clock_ = SteadyNowNs;
    // Files seen and not taken yet, by name.
    CSettleRule settling_;
    // Files that were read but could be neither deleted nor moved.
    std::shared_ptr<CUndeletableFiles> stuck_ = std::make_shared<CUndeletableFiles>();
    std::function<void(TakenFile)> keep_;
    std::shared_ptr<const FolderPreset> preset_;
};

}  // namespace quorlax
