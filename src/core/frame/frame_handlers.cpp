/*
 * Carries out the main window's commands and brings plot files into the job list. With a reader
 * set, chosen and scanned files pass through the intake queue: PumpIntake hands one to the reader,
 * and TakeIntake adds what was read, then pumps again. Without a reader, the same files are read
 * and added within the call. With a safety set, scanned files that were taken wait in waiting_
 * until their mark is safe, and only then are deleted.
 */
#include "core/frame/frame_handlers.h"

#include <algorithm>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/control_panel.h"
#include "core/frame/data_dir_scan.h"
#include "core/frame/frame_rules.h"
#include "core/frame/polling_pause.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/message.h"
#include "core/platform/text_escape.h"
#include "core/platform/work_log.h"

namespace quorlax {
namespace {

// The last component of a path.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/data/a.plt" gives "a.plt"; a path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "name: reason" for a file the add-file sequence refused; the name alone without a reason.
std::string OpenFailureDetail(const std::string& path, const std::string& why) {
    // Only the name is escaped; the reason is appended as it comes.
    std::string detail = EscapeText(FileNameOf(path));
    if (!why.empty()) {
        detail += ": " + why;
    }
    return detail;
}

void TellScanEvent(const ScanEvent& e) {
    if (const std::string text = ScanEventText(e); !text.empty()) {
        ShowNotice(text, NoticeLevel::Warning);
    }
    // What the reader left out of a file whose pages were added.
    if (!e.notice.empty()) {
        // Independent of the warning above: a file that was taken but could not be deleted may
        // show both.
        ShowNotice(ReadNoticeLine(e.name, e.notice));
    }
}

}  // namespace

CFrameHandlers::CFrameHandlers(CQuorlaxDoc& doc, CJobRunner& runner, FrameViews& views)
    : doc_(doc), runner_(runner), views_(views), tell_(TellScanEvent) {
    // Done before a folder can be added, so that SetWatchedFolders hands this same list to the
    // folders' scanners.
    scanner_.ShareUndeletable(undeletable_);
}

// On failure the view is not refreshed, so a caller that has already changed the list must do that
// itself.
int CFrameHandlers::OpenPlotFile(const std::string& path) {
    const int status = doc_.AddPlotFile(path, AfterRead::Keep);
    if (status == 0) {
        views_.ShowJobList();
    }
    return status;
}

// An empty path only redraws the list. With a reader the call returns before the file is read, and
// a refusal is told later, from TakeIntake.
void CFrameHandlers::AddPlotFileCommand(const std::string& path, bool planned) {
    if (path.empty()) {
        views_.ShowJobList();
        return;
    }
    const ChosenFile chosen{path, planned};
    if (reader_ != nullptr) {
        intake_.Add(chosen);
        PumpIntake();
        return;
    }
    AddReadPlotFile(path, std::get<PreparedPlotFile>(ReadIntakeItem(chosen)));
}

// Both routes of a chosen file end here, read at once or by the reader. The list is redrawn after
// a refusal too.
void CFrameHandlers::AddReadPlotFile(const std::string& path, PreparedPlotFile file) {
    AddFileReport report;
    if (doc_.AddPreparedPlotFile(std::move(file), path, AfterRead::DeleteWhenAutoDelPlt, report) !=
        0) {
        // The design's message, and beneath it the file and the reader's reason.
        MessageRequest box;
        box.text = PickText("文件打开失败!", "File open failed!");
        box.caption = "Quorlax";
        box.detail = OpenFailureDetail(path, report.why);
        ShowMessage(box);
    } else if (const std::string notice = ReadNoticeText(report); !notice.empty()) {
        const std::string name = FileNameOf(path);
        ShowNotice(ReadNoticeLine(name, notice));
        worklog::FileNotice(name, notice);
    }
    views_.ShowJobList();
}

int CFrameHandlers::SaveListCommand(const std::string& chosen) {
    return doc_.SavePlt(PltSaveName(chosen));
}

void CFrameHandlers::MachineParamsCommand(const std::function<void()>& runDialog) {
    // A missing link is told but does not stop the dialog, which opens all the same.
    if (LinkUp == 0) {
        ShowMessage(
            PickText("没有开机或者没有连接USB电缆，读取参数失败！", "Read Parameter Failed!"));
    }
    // Paused while the dialog is open; afterwards on unless a job runs then (one may have ended
    // or started meanwhile).
    DialogPollingPause pause;
    runDialog();
}

// The answer holds for this moment only, as the machine state is loaded afresh at each call; the
// commands therefore ask just before they act.
bool CFrameHandlers::WorkCommandMayAct(int commandId) const {
    return WorkCommandEnabled(commandId, MachineState.load(), runner_.JobThreadExists());
}

void CFrameHandlers::StartCommand() {
    if (WorkCommandMayAct(kCmdStartWork)) {
        runner_.OnStartCommand();
    }
}

void CFrameHandlers::PauseCommand() {
    if (WorkCommandMayAct(kCmdPauseWork)) {
        runner_.OnPauseCommand();
    }
}

void CFrameHandlers::CancelCommand() {
    // Nothing to cancel on an idle machine: no question, the list stays. A cancel confirmed while
    // the job ended meanwhile still acts, as the operator asked (the list is held and emptied).
    if (!WorkCommandMayAct(kCmdCancelWork)) {
        return;
    }
    // While the operator decides, the machine's ready reports start no page.
    CJobRunner::StartHold hold(runner_);
    // Any answer but Ok leaves the job alone. The hold lasts until the function returns, so it
    // still covers OnCancelCommand.
    if (ShowMessage(PickText("是否取消？", "Cancel the job?"), PickText("注意", "Attention"),
                    MsgIcon::Stop, MsgButtons::OkCancel) == MsgResult::Ok) {
        runner_.OnCancelCommand();
    }
}

void CFrameHandlers::ReconnectCommand() {
    if (!CommandEnabled(kCmdReconnect, runner_.JobThreadExists())) {
        return;
    }
    if (ReconnectWanted(Settings().ConnectViaNet, LinkUp)) {
        MyEth().Reset();
    }
}

void CFrameHandlers::LanguageCommand(int language) {
    if (SetDisp().Language == language) {
        return;
    }
    SetDisp().Language = language;
    // The text follows the newly chosen value, 0 giving Chinese.
    ShowMessage(language == 0 ? "语言设置改变，重启程序生效"
                              : "You Changed the language settings,please restart the Application");
}

void CFrameHandlers::ConnectionCommand(int viaNet) {
    // Checked for the connection being switched to, before the setting changes, so a disabled
    // command leaves everything as it was.
    if (!CommandEnabled(viaNet != 0 ? kCmdConnectNet : kCmdConnectUsb, runner_.JobThreadExists())) {
        return;
    }
    Settings().ConnectViaNet = viaNet;
    if (viaNet != 0) {
        MyEth().Reset();
    }
}

void CFrameHandlers::TestPlotCommand(int commandId) {
    const std::string path = TestPlotPath(commandId, Settings().AppDir);
    // Must come before the list is touched: a command without a test plot would otherwise empty it
    // for nothing.
    if (path.empty()) {
        return;
    }
    // Held first, because after the replacement the old pages are no longer in the document to be
    // saved.
    HoldReplacedPages();
    doc_.ReplaceUnworkedPages({});
    if (OpenPlotFile(path) != 0) {
        views_.ShowJobList();  // the list was cleared either way
    }
}

bool CFrameHandlers::OpenArchiveCommand(const std::string& path) {
    std::string error;
    PageList opened;
    // Read into a list of its own, so an archive that cannot be read leaves the current job list
    // unchanged.
    if (ReadJobListFile(path, opened, &error) != 0) {
        ShowMessage(error, "Quorlax", MsgIcon::Error);
        return false;
    }
    HoldReplacedPages();
    doc_.ReplaceUnworkedPages(std::move(opened));
    views_.ShowJobList();
    return true;
}

void CFrameHandlers::HoldReplacedPages() {
    size_t pages = 0;
    std::string error;
    const std::string path = HoldUnworkedPages(doc_, HoldReason::Replaced, pages, &error);
    std::string note = pages == 0 ? std::string() : HeldNote(pages, path, error);
    if (pages > 0) {
        // Logged before the worked page is mentioned, so the log gets only the part on held pages.
        worklog::PagesHeld(note);
    }
    // The page being worked is not replaced: it stays first, and its job's end acts on it.
    if (doc_.Worked().Page() != nullptr) {
        // With pages held, the two sentences are joined by a space; with none held, this one
        // stands alone.
        note += (note.empty() ? "" : " ") +
                std::string(PickText("正在加工的页留在列表最前：",
                                     "The page being worked stays at the front of the list: ")) +
                doc_.Worked().Name();
    }
    if (!note.empty()) {
        ShowNotice(note);
    }
}

int CFrameHandlers::OnJobDone(int doneCode) {
    return runner_.OnJobDone(doneCode);
}

void CFrameHandlers::SetDataDirWatch(std::function<bool()> scanNow, ScanReport tell) {
    scanNow_ = std::move(scanNow);
    // An empty tell falls back to the notices, so tell_ can be called without a check.
    tell_ = tell ? std::move(tell) : ScanReport(TellScanEvent);
}

// Returns the files added during this call. With a reader that is 0, since the files are added
// later and counted by TakeIntake.
int CFrameHandlers::OnScanDataDir() {
    if (!scanNow_ || !scanNow_()) {
        return 0;
    }
    if (safety_ != nullptr && safety_->Failing()) {
        return 0;  // nothing is taken that could not be kept
    }
    if (reader_ != nullptr) {
        // A planned file stays in its directory until it is taken, so planning again now could
        // queue it twice.
        if (intake_.ScanPending()) {
            return 0;
        }
        const auto plan = [this](CDataDirScanner& scanner, const std::string& dir) {
            DataDirScanResult planned;
            for (ScanCandidate& candidate : scanner.Plan(dir, planned)) {
                // A file whose deletion waits still lies in the directory; queued again, its pages
                // would be added a second time.
                if (!Waiting(candidate)) {
                    intake_.Add(std::move(candidate));
                }
            }
            return planned;
        };
        // Only the data directory's state is kept; a watched folder that cannot be listed does not
        // set the flag.
        dataDirMissing_ = plan(scanner_, Settings().DataDir).dirMissing;
        for (const std::unique_ptr<FolderWatch>& f : folders_) {
            plan(f->scanner, f->folder.path);
        }
        PumpIntake();
        return 0;
    }
    const DataDirScanResult r = scanner_.Scan(doc_, Settings().DataDir, tell_);
    dataDirMissing_ = r.dirMissing;
    int added = r.filesAdded;
    for (const std::unique_ptr<FolderWatch>& f : folders_) {
        added += f->scanner.Scan(doc_, f->folder.path, tell_).filesAdded;
    }
    if (added > 0) {
        views_.ShowJobList();
    }
    return added;
}

void CFrameHandlers::SetWatchedFolders(const std::vector<WatchedFolder>& folders) {
    // The old scanners go with what they had seen settle, so files in a folder that is kept must
    // settle anew.
    folders_.clear();
    for (const WatchedFolder& folder : folders) {
        auto watch = std::make_unique<FolderWatch>();
        watch->folder = folder;
        // A shared copy that the candidates carry too, so a file being read keeps its preset even
        // if the folders are replaced meanwhile.
        watch->scanner.SetPreset(std::make_shared<const FolderPreset>(folder.preset));
        watch->scanner.ShareUndeletable(undeletable_);
        DeferDeletesOf(watch->scanner);
        folders_.push_back(std::move(watch));
    }
}

std::vector<WatchedFolder> CFrameHandlers::WatchedFolderList() const {
    std::vector<WatchedFolder> list;
    for (const std::unique_ptr<FolderWatch>& f : folders_) {
        list.push_back(f->folder);
    }
    return list;
}

CDataDirScanner& CFrameHandlers::ScannerFor(const std::string& base) {
    for (const std::unique_ptr<FolderWatch>& f : folders_) {
        // Compared as plain text, so base must be spelled exactly as the folder's path.
        if (f->folder.path == base) {
            return f->scanner;
        }
    }
    // Also serves a waiting file whose folder is no longer watched: the file carries its own base,
    // and the undeletable list is shared.
    return scanner_;
}

void CFrameHandlers::SetIntakeReader(IntakeReader* reader) {
    reader_ = reader;
    // Files still queued are dropped. Scanned ones remain in their folder for a later scan, while
    // chosen ones must be chosen again.
    intake_.Clear();
    intake_.Done();
}

bool CFrameHandlers::MayTakeIntake() const {
    // TakeIntake does not check this itself, so its caller has to ask first.
    return !runner_.Starting();
}

// item and read must belong together: a scan candidate with a ScanRead, a chosen file with a
// PreparedPlotFile; otherwise std::get throws. Only scanned files count in the result, so a chosen
// file gives 0.
int CFrameHandlers::TakeIntake(const IntakeItem& item, IntakeRead read) {
    int taken = 0;
    const auto* candidate = std::get_if<ScanCandidate>(&item);
    if (candidate != nullptr && safety_ != nullptr && safety_->Failing()) {
        // Read before the copy failed: the file stays, and is taken once it can be kept.
    } else if (candidate != nullptr) {
        DataDirScanResult r;
        ScannerFor(candidate->base)
            .Take(doc_, *candidate, std::get<ScanRead>(std::move(read)), r, tell_);
        // A file that left the list as it was is safe already.
        DeleteSafeFiles();
        taken = r.filesAdded;
        if (taken > 0) {
            views_.ShowJobList();
        }
    } else {
        AddReadPlotFile(std::get<ChosenFile>(item).path,
                        std::get<PreparedPlotFile>(std::move(read)));
    }
    // Reached on every branch, also when the file was left, so that one skipped file does not hold
    // up those behind it.
    intake_.Done();
    PumpIntake();
    return taken;
}

void CFrameHandlers::SetIntakeSafety(IntakeSafety* safety) {
    safety_ = safety;
    // Covers the scanners that exist now; SetWatchedFolders does the same for those it creates
    // later.
    DeferDeletesOf(scanner_);
    for (const std::unique_ptr<FolderWatch>& f : folders_) {
        DeferDeletesOf(f->scanner);
    }
}

void CFrameHandlers::DeferDeletesOf(CDataDirScanner& scanner) {
    if (safety_ == nullptr) {
        // An empty function makes Take delete the file itself again. It also ensures that the
        // callback below is never installed without a safety.
        scanner.DeferDeletes({});
        return;
    }
    scanner.DeferDeletes([this](TakenFile file) {
        // The mark is drawn when the scanner hands the file over, after its pages were added, so
        // it stands for a list that includes them.
        waiting_.push_back({std::move(file), safety_->Mark()});
    });
}

void CFrameHandlers::DeleteSafeFiles() {
    std::erase_if(waiting_, [this](const WaitingFile& w) {
        // Without a safety nothing is left to wait for, and all waiting files are deleted.
        if (safety_ != nullptr && !safety_->Safe(w.mark)) {
            return false;
        }
        ScannerFor(w.file.base).Delete(w.file, tell_);
        // Dropped even if the deletion failed: Delete has told it and remembers the file as not to
        // be taken again.
        return true;
    });
}

// Asks no mark, so the caller must know that the pages are safe or no longer needed.
void CFrameHandlers::DeleteWaitingFiles() {
    for (const WaitingFile& w : waiting_) {
        ScannerFor(w.file.base).Delete(w.file, tell_);
    }
    waiting_.clear();
}

bool CFrameHandlers::Waiting(const ScanCandidate& candidate) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const WaitingFile& w) {
        // The identity counts as well as the name: if a.plt was taken and then overwritten, the
        // new a.plt is not waiting and is queued as a file of its own.
        return w.file.base == candidate.base && w.file.name == candidate.name &&
               w.file.read == candidate.seen;
    });
}

void CFrameHandlers::PumpIntake() {
    if (reader_ == nullptr) {
        return;
    }
    // Next may give nothing, and then the reader is left alone. An item given is moved to the
    // reader and has to come back through TakeIntake.
    if (std::optional<IntakeItem> next = intake_.Next()) {
        reader_->Read(std::move(*next));
    }
}

int CFrameHandlers::OnMachineReady() {
    runner_.OnMachineReady();
    return 0;
}

bool CFrameHandlers::ConfirmClose() const {
    if (!runner_.JobThreadExists()) {
        return true;
    }
    return ShowMessage(PickText("机器正在运行,强行关闭可能造成死机!\n是否继续?",
                                "The machine is working: closing now may hang it!\nContinue?"),
                       PickText("提示", "Note"), MsgIcon::None,
                       MsgButtons::OkCancel) == MsgResult::Ok;
}

// Does not ask the operator; ConfirmClose has to be called first for that.
void CFrameHandlers::Close() {
    runner_.Close();
}

}  // namespace quorlax
