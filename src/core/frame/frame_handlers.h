#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/frame/data_dir_scan.h"
#include "core/frame/intake_queue.h"

namespace quorlax {

class CJobRunner;
class CQuorlaxDoc;

// What the main window's handlers ask of its two views.
class FrameViews {
  public:
    virtual ~FrameViews() = default;
    // Rebuild the job list view, show page 0 in the graphic view and repaint it.
    virtual void ShowJobList() = 0;
};

// Reads the files of the intake beside the window thread. Read hands over one item; the reader
// reads it with ReadIntakeItem on a thread of its own and gives the result back on the window
// thread to CFrameHandlers::TakeIntake, once MayTakeIntake allows it.
class IntakeReader {
  public:
    virtual ~IntakeReader() = default;
    virtual void Read(IntakeItem item) = 0;
};

// Keeps the pages the data directory's files brought safe before the files go: the window's
// recovery copy. A file taken is deleted only once Safe(the Mark when it was taken) holds;
// while Failing, no file is taken.
class IntakeSafety {
  public:
    virtual ~IntakeSafety() = default;
    virtual int64_t Mark() const = 0;
    virtual bool Safe(int64_t mark) const = 0;
    virtual bool Failing() const = 0;
};

// The main window's half without widgets: its commands on the document and the job runner and
// the one receiver of the worker threads' events (job done, tick, machine ready), which decides
// what follows each of them for the window and for the headless programs (CHeadlessFrame) alike.
class CFrameHandlers {
  public:
    CFrameHandlers(CQuorlaxDoc& doc, CJobRunner& runner, FrameViews& views);

    // Adds one plot file, which stays where it is: pages added and views refreshed on a read.
    // Returns the reader's status. (Automatic work takes the data directory's files through the
    // intake instead, which deletes a read file and sets a refused one aside.)
    int OpenPlotFile(const std::string& path);

    // 261 with the chosen file, empty when the operator cancelled. With a reader the file is
    // read beside the window and added when its turn comes. planned: its pages are planned as
    // they arrive, whatever plan.ini says (a file named with the window's --plan).
    void AddPlotFileCommand(const std::string& path, bool planned = false);
    // 262 with the chosen file (not empty). Returns SavePlt's result.
    int SaveListCommand(const std::string& chosen);
    // 263: runs the machine parameter dialog with status polling suspended while it is open.
    void MachineParamsCommand(const std::function<void()>& runDialog);
    // 265, 266 and 267 act only when the control panel would enable their buttons
    // (WorkCommandEnabled); 267 then asks, and cancels on OK.
    void StartCommand();
    void PauseCommand();
    void CancelCommand();
    // 276, 1120 and 1121 do nothing while a job thread exists.
    void ReconnectCommand();
    void LanguageCommand(int language);
    void ConnectionCommand(int viaNet);
    // 32700..32704.
    void TestPlotCommand(int commandId);
    // 57601 with the chosen file: a job-list archive, or a recovery copy or held file with its
    // copies. The pages it replaces are kept in a held file. False (list unchanged, reason
    // shown) when it cannot be read.
    bool OpenArchiveCommand(const std::string& path);

    // Events of the worker threads.
    int OnJobDone(int doneCode);
    // The tick: scans the data directory while the watch allows it (see SetDataDirWatch).
    // Returns the number of files taken into the job list. With a reader the scan only plans
    // (nothing while files of the last scan are still on their way): the files are read beside
    // the window and taken one by one, and 0 is returned.
    int OnScanDataDir();
    // Whether a tick scans the data directory, asked at every tick (empty: never), and who hears
    // what a scan did (empty: a warning notice for each event that has a text). The window
    // scans at every tick; a headless run only when it watches a folder.
    void SetDataDirWatch(std::function<bool()> scanNow, ScanReport tell = nullptr);

    // The folders a tick scans beside the data directory, each read with its preset through the
    // same scan (settled files, refused ones set aside into the folder's rejected folder, read
    // files deleted, none taken twice). What earlier folders' scans saw is forgotten.
    void SetWatchedFolders(const std::vector<WatchedFolder>& folders);
    std::vector<WatchedFolder> WatchedFolderList() const;

    // From now on files of the data directory and of the add-file command are read by reader
    // (nullptr: on the calling thread again; what waited is forgotten).
    void SetIntakeReader(IntakeReader* reader);
    // Whether the item read beside the window may be taken into the list now: not while a job
    // is being started, which may wait in a message box.
    bool MayTakeIntake() const;
    // Takes the item handed to the reader into the list, as the synchronous path would have,
    // refreshes the views and hands the next item to the reader. Returns the number of files
    // of the data directory it took (0 or 1).
    int TakeIntake(const IntakeItem& item, IntakeRead read);
    const CIntakeQueue& Intake() const { return intake_; }
    // From now on a file of the data directory is deleted only once safety says its pages are
    // safe, and none is taken while it fails (nullptr: deleted as soon as taken).
    void SetIntakeSafety(IntakeSafety* safety);
    // Deletes the taken files whose pages are safe now (after each write of the copy).
    void DeleteSafeFiles();
    // Deletes every taken file still waiting (their pages are kept elsewhere: held at exit).
    void DeleteWaitingFiles();
    size_t FilesWaitingForSafety() const { return waiting_.size(); }
    // The last scan found no data directory to read (removed or unreadable while running).
    bool DataDirMissing() const { return dataDirMissing_; }
    int OnMachineReady();

    // Close path: false when the operator keeps the window open (a job thread exists and the
    // operator did not confirm).
    bool ConfirmClose() const;
    // Releases the work data; a running job thread stops watching the machine.
    void Close();

  private:
    bool WorkCommandMayAct(int commandId) const;
    // The list is about to be replaced by the operator's choice: what it held is kept.
    void HoldReplacedPages();

    CQuorlaxDoc& doc_;
    CJobRunner& runner_;
    FrameViews& views_;
    // Hands the next waiting item to the reader when none is on its way.
    void PumpIntake();
    // The add-file command's second half, on a read file.
    void AddReadPlotFile(const std::string& path, PreparedPlotFile file);

    CDataDirScanner scanner_;
    // A watched folder and the scanner that reads it.
    struct FolderWatch {
        WatchedFolder folder;
        CDataDirScanner scanner;
    };
    std::vector<std::unique_ptr<FolderWatch>> folders_;
    // The files that cannot be deleted, one list for every scanner.
    std::shared_ptr<CUndeletableFiles> undeletable_ = std::make_shared<CUndeletableFiles>();
    // The scanner of the folder base (ending in '/'): a watched folder's, else the data
    // directory's.
    CDataDirScanner& ScannerFor(const std::string& base);
    // Defers the deletes of scanner while an intake safety is set.
    void DeferDeletesOf(CDataDirScanner& scanner);
    std::function<bool()> scanNow_ = [] { return true; };
    ScanReport tell_;
    bool dataDirMissing_ = false;
    IntakeReader* reader_ = nullptr;
    CIntakeQueue intake_;
    struct WaitingFile {
        TakenFile file;
        int64_t mark = 0;
    };
    // Whether a planned file was taken already and waits for its pages to be safe.
    bool Waiting(const ScanCandidate& candidate) const;
    IntakeSafety* safety_ = nullptr;
    std::vector<WaitingFile> waiting_;
};

}  // namespace quorlax
