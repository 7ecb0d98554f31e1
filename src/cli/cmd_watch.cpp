/*
 * Runs an unattended station that takes plot files from a folder, works their pages on the machine
 * and reports each event on standard error. RunWatch checks the folder and prepares settings,
 * link, log and signal handlers; WatchRun then joins document, job runner, frame and HTTP
 * interface around that state. The frame's loop drives everything: it scans folders, starts jobs
 * and calls back into WatchRun after a tick, after a job and to ask whether to stop. Ctrl+C is
 * passed along as a count, where one means wind down and two means leave at once.
 */
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "core/app/data_dir_rule.h"
#include "core/app/http_access.h"
#include "core/app/settings.h"
#include "core/app/watched_folders.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/data_dir_scan.h"
#include "core/frame/headless_api.h"
#include "core/frame/headless_frame.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/link/status_thread.h"
#include "core/platform/text_escape.h"
#include "core/platform/work_log.h"

namespace quorlax::cli {

// The list of refused places describes what CheckDataDirPlace decides, so a change of that rule
// needs a change here.
const char* const kWatchHelp =
    "Usage: quorlax-cli watch [OPTIONS] DIR (--net HOST[:PORT] | --usb)\n"
    "\n"
    "Works the folder DIR as the program's window does with automatic work on: while the link\n"
    "to the machine is up, every plain file dropped into DIR is read as a plot file once it has\n"
    "stayed unchanged from one look at the folder to the next and for the settle time\n"
    "(SettleSeconds in intake.ini of the application directory, 3 s by default), its pages\n"
    "are added to the job list and the file is deleted (a file the reader rejects, or one that\n"
    "gives no page, is moved into DIR/rejected/ with its reason beside it, never through a\n"
    "link and only when DIR/rejected is a folder of this user; a file another program still\n"
    "writes stays until it is closed; a file that cannot be deleted is worked once, also\n"
    "across restarts; folders inside DIR are left alone). Whenever the machine reports ready,\n"
    "the next page starts: the first page of a run at once, the later ones after the\n"
    "operator's confirmation on the machine's panel. Events go to standard error and to the\n"
    "work log (log/work.log in the application directory). Runs until Ctrl+C: a running job\n"
    "is then cancelled and the command ends once the machine has confirmed; a second Ctrl+C\n"
    "ends at once. Pages taken from DIR but not yet worked are named on exit and kept in a\n"
    "held file (held/ in the application directory), which the window's File > Held jobs\n"
    "opens. Over the network a lost link is opened again by itself (after 2 s, then backing\n"
    "off to every 10 s);\n"
    "\"link lost, reconnecting\" and \"link up\" say so. Control bytes in file names are\n"
    "escaped (\\n, \\xHH, \\\\).\n"
    "With [Http] Enabled=1 in http.ini of the application directory, the window's status page\n"
    "and HTTP API are served too (on 127.0.0.1 unless that file names another Address; the\n"
    "token is in http-token there).\n"
    "\n"
    "Options:\n"
    "  --net HOST[:PORT]  reach the machine over TCP at the IPv4 address HOST (port 5766)\n"
    "  --usb              reach the machine over USB\n"
    "  --folders FILE     watch the folders FILE names too (the form of folders.ini in the\n"
    "                     application directory, which the window's Settings > Watched\n"
    "                     folders writes), each read with its preset: copies, colour table or\n"
    "                     knife pens; a folder the rules below refuse, DIR itself, or one in\n"
    "                     or around DIR or another folder is named on standard error and not\n"
    "                     watched; the work log names the folder and preset of each file\n"
    "  --set KEY=VALUE    override a setting.ini key for this run (repeatable)\n"
    "  -h, --help         show this help\n"
    "\n"
    "DIR may not be the application directory or a folder holding it, \"/\", the home\n"
    "directory or a system directory (/bin, /boot, /dev, /etc, /lib*, /proc, /sbin, /sys, /usr\n"
    "and everything in them; /home, /media, /mnt, /opt, /root, /run, /srv, /tmp, /var and\n"
    "/var/tmp, /var/spool, /var/lib, /var/log, /var/cache themselves).\n"
    "\n"
    "Exit status: 0 stopped by Ctrl+C, 1 DIR is not a folder or may not be watched, 2 bad usage.\n";

namespace {

// Read in two places: the scan takes no more files once it is above 0, and Finished tells the
// first Ctrl+C from the second by its value.
std::atomic<int> gWatchInterrupts{0};

// Limited to an atomic addition, as little else may be done inside a signal handler; the loop acts
// on the count at its next look.
void OnWatchInterrupt(int) {
    gWatchInterrupts.fetch_add(1);
}

int UsageError(const std::string& what) {
    std::fprintf(stderr, "quorlax-cli watch: %s\n\n%s", what.c_str(), kWatchHelp);
    return kExitUsage;
}

// One event a line: names from the folder are escaped, so that none can break a line or start
// a false event.
void Say(const std::string& text) {
    std::fprintf(stderr, "quorlax-cli watch: %s\n", EscapeText(text).c_str());
}

// Turns one scan event into one line. Folder and preset are added to a taken file only when the
// event names a folder.
void SayScanEvent(const ScanEvent& e) {
    const std::string name = EscapeText(e.name);
    switch (e.kind) {
        case ScanEvent::Kind::Taken:
            Say("taken " + name +
                (e.folder.empty()
                     ? std::string()
                     : " from " + EscapeText(e.folder) + " (preset " + EscapeText(e.preset) + ")"));
            break;
        case ScanEvent::Kind::SetAside:
            Say("rejected " + name + " (" + e.reason + "), moved to " + EscapeText(e.where));
            break;
        case ScanEvent::Kind::NotMoved:
        case ScanEvent::Kind::NotDeleted:
        case ScanEvent::Kind::Replaced:
            Say(ScanEventText(e));
            break;
    }
}

// Holds the state of one watch from start to stop. It keeps the last reported state of link, job
// and folder, so that the repeated looks of the loop print a line on a change and not on each
// pass. The settings must be prepared before it is built, since the constructor reads the
// application directory from them.
class WatchRun {
  public:
    WatchRun(std::string dir, std::vector<WatchedFolder> folders)
        : dir_(std::move(dir)),
          folders_(std::move(folders)),
          runner_(doc_),
          frame_(doc_, runner_),
          api_(frame_, doc_, runner_, Settings().AppDir) {}
    void Run();

  private:
    // The status page and API, when http.ini turns them on.
    void StartHttp();
    bool Finished();
    void OnTick();
    void OnJobDone(int doneCode);
    void ReportPagesLeft() const;
    // Names the page at the head of the list, which is the one being worked. The "-" covers an
    // empty list, where there is no page to read.
    std::string FirstPage() const {
        if (doc_.pages.empty()) {
            return "-";
        }
        return doc_.pages[0]->Name + " page " + std::to_string(doc_.pages[0]->PageNumber);
    }

    const std::string dir_;
    const std::vector<WatchedFolder> folders_;
    // The order of these members is a rule: each is built from references to those above it, and
    // destruction runs backwards, so the HTTP server goes first and the document last.
    CQuorlaxDoc doc_;
    CJobRunner runner_;
    CHeadlessFrame frame_;
    CHeadlessApi api_;
    std::unique_ptr<CHttpApiServer> http_;
    // Keeps the cancel command from being given again on each look while the job is still ending.
    bool cancelSent_ = false;
    bool interruptSeen_ = false;
    bool stoppedHard_ = false;
    bool jobRunning_ = false;
    // Starts at -1, which is neither up nor down, so the first look reports the link whatever its
    // state.
    int linkUp_ = -1;
    bool dirMissing_ = false;
};

void WatchRun::Run() {
    // The folder is the data directory (Settings().DataDir); after Ctrl+C nothing more is
    // taken from it.
    frame_.Handlers().SetDataDirWatch([] { return gWatchInterrupts.load() == 0; }, SayScanEvent);
    // The callbacks capture this and are set before the loop starts, so no tick or finished job
    // goes unreported.
    frame_.onTick = [this] { OnTick(); };
    frame_.onJobDone = [this](int doneCode) { OnJobDone(doneCode); };
    frame_.Handlers().SetWatchedFolders(folders_);
    Say("watching " + dir_);
    for (const WatchedFolder& f : folders_) {
        Say("watching " + f.path + " (preset " + f.preset.name + ")");
    }
    StartHttp();
    // Blocks until the run is over. The second function answers whether to end, the third whether
    // that end is a hard one; Finished sets stoppedHard_ before it returns true, so the two agree.
    frame_.RunAutomaticWork(
        StatusTiming{}, [this] { return Finished(); }, [this] { return stoppedHard_; });
    // The loop has ended: requests waiting for it are answered 503.
    if (http_) {
        http_->Stop();
    }
    // The pages taken from the folder but not worked are no longer anywhere else: kept.
    if (const std::string held = runner_.HoldAtExit(); !held.empty()) {
        Say(held);
    }
    Say("stopped");
}

// Each early return leaves http_ empty and the watch goes on without the page: a broken token or a
// port in use must not stop the machine's work.
void WatchRun::StartHttp() {
    const HttpSettings settings = LoadHttpSettings(Settings().AppDir);
    if (!settings.enabled) {
        return;
    }
    std::string error;
    std::string token = LoadOrCreateApiToken(Settings().AppDir, &error);
    if (token.empty()) {
        Say(error);
        return;
    }
    // Kept in a local until Start succeeds, so that Run stops a server only if one was started.
    auto server = std::make_unique<CHttpApiServer>(api_, settings, std::move(token));
    if (!server->Start(&error)) {
        Say(error);
        return;
    }
    // The port is asked from the server after the start, so the line names the one it reports and
    // not just the configured one.
    Say("status page on http://" + settings.address + ":" + std::to_string(server->Port()) + "/");
    http_ = std::move(server);
}

// Asked again and again by the loop, and also the place where changes of job and link are noticed.
// After one Ctrl+C it names the pages left, gives the cancel once if a job is running, and keeps
// returning false until the job thread is gone.
bool WatchRun::Finished() {
    const int interrupts = gWatchInterrupts.load();
    // Tested before everything else, so that a second Ctrl+C ends the run even while a cancelled
    // job is still waiting for the machine.
    if (interrupts >= 2) {
        stoppedHard_ = true;
        return true;
    }
    const bool running = runner_.JobThreadExists();
    // Reports the step from no job to a job; jobRunning_ then keeps the line from being repeated
    // while that job lasts.
    if (running && !jobRunning_) {
        Say("working " + FirstPage());
    }
    jobRunning_ = running;
    // The old state chooses the words. Starting from -1, a link that is down says "waiting for the
    // machine", then 1 says "link up", and a fall from 1 to 0 says "link lost, reconnecting".
    if (int up = LinkUp.load(); up != linkUp_) {
        // Over the network a lost link is reopened by itself, at a growing pace.
        Say(up == 1        ? "link up"
            : linkUp_ == 1 ? "link lost, reconnecting"
                           : "waiting for the machine");
        linkUp_ = up;
    }
    if (interrupts >= 1) {
        // The list is reported before the cancel is given, so it includes the page being worked at
        // that moment.
        if (!interruptSeen_) {
            interruptSeen_ = true;
            ReportPagesLeft();
        }
        if (!running) {
            return true;
        }
        if (!cancelSent_) {
            cancelSent_ = true;
            Say("cancelling the running job");
            runner_.OnCancelCommand();
        }
    }
    return false;
}

// The files of these pages are gone from the folder, so the operator is told which they were.
void WatchRun::ReportPagesLeft() const {
    if (doc_.pages.empty()) {
        return;
    }
    std::string names;
    for (const auto& page : doc_.pages) {
        names += " " + page->Name + "#" + std::to_string(page->PageNumber);
    }
    Say(std::to_string(doc_.pages.size()) +
        " page(s) taken from the folder will not be worked:" + names);
}

// Follows the tick's scan of the folder.
void WatchRun::OnTick() {
    // dirMissing_ starts as false, so a folder that can be read from the beginning causes no line.
    if (const bool missing = frame_.Handlers().DataDirMissing(); missing != dirMissing_) {
        dirMissing_ = missing;
        Say(missing ? "the folder cannot be read" : "the folder can be read again");
    }
}

// The order of the tests matters, as one outcome can meet several of them. An unsure copy is named
// first, since the operator has to look at the machine; "done" is left for a job that was sent,
// not cancelled and seen to end. FirstPage reads the head of the list, so the finished page must
// still be there when this is called.
void WatchRun::OnJobDone(int doneCode) {
    const JobOutcome& outcome = runner_.LastOutcome();
    if (outcome.unsure) {
        Say("unsure " + FirstPage() + ": " + UnsureCause(outcome) + "; its copy was held apart");
    } else if (outcome.sendResult != 0) {
        Say("failed " + FirstPage() + ": Send Command failed " +
            std::to_string(outcome.sendResult));
    } else if (doneCode == kJobDoneCancelled) {
        Say("cancelled " + FirstPage());
    } else if (!outcome.endSeen) {
        Say("link lost during " + FirstPage() + ": its end was not seen");
    } else {
        Say("done " + FirstPage());
    }
}

}  // namespace

int RunWatch(const std::vector<std::string>& argv) {
    const ParsedArgs args = ParseArgs(argv, {{"--net", "--folders"}, {"--usb"}});
    if (int rc = HelpOrUsageError(args, kWatchHelp); rc >= 0) {
        return rc;
    }
    // One folder exactly, because it becomes the single data directory of the settings; more
    // folders come in through --folders.
    if (args.positional.size() != 1) {
        return UsageError("name one folder to watch");
    }
    LinkChoice link;
    if (std::string error = ParseLinkChoice(args, link); !error.empty()) {
        return UsageError(error);
    }
    std::string dir = args.positional[0];
    struct stat st {};
    // stat follows links, so a link to a folder passes. An empty name fails here too, which makes
    // the call to back() below valid.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "quorlax-cli watch: %s: not a folder\n", EscapeText(dir).c_str());
        return kExitFailed;
    }
    // The path is kept with a slash at its end, so "/srv/plots" becomes "/srv/plots/" and file
    // names can be appended directly.
    if (dir.back() != '/') {
        dir += '/';
    }
    // Called directly, as no files are loaded up front. It has to precede the folder check, which
    // needs the application directory, and it has printed its reason when it returns false.
    if (!PrepareSettings(args)) {
        return kExitUsage;
    }
    // Every file in the folder is deleted once read: the folder must be one that may be emptied.
    if (DataDirRefusal refusal = CheckDataDirPlace(dir, Settings().AppDir);
        refusal != DataDirRefusal::None) {
        std::fprintf(stderr, "quorlax-cli watch: %s cannot be watched: %s\n",
                     EscapeText(dir).c_str(), DataDirRefusalText(refusal).c_str());
        return kExitFailed;
    }
    // Set after the check has passed and before WatchRun exists, because the frame's scan takes
    // its folder from here.
    Settings().DataDir = dir;
    std::vector<WatchedFolder> folders;
    if (args.HasValue("--folders")) {
        WatchedFolders loaded =
            LoadWatchedFoldersFile(args.Value("--folders"), Settings().AppDir, dir);
        // A refused folder is named and skipped; the run goes on with DIR and the accepted ones.
        for (const FolderRefusal& r : loaded.refused) {
            Say("not watched: " + r.section + " " + r.path + ": " + r.reason);
        }
        folders = std::move(loaded.folders);
    }
    // Follows PrepareSettings, so the link from the command line overrides the machine named in
    // the settings.
    ApplyLinkChoice(link);
    WorkLog().Open(Settings().AppDir + "log/");
    std::signal(SIGINT, OnWatchInterrupt);
    std::signal(SIGTERM, OnWatchInterrupt);
    {
        // The block ends the object's life before the default signal handling returns, so a Ctrl+C
        // during its teardown is still counted and does not kill the process halfway.
        WatchRun run(dir, std::move(folders));
        run.Run();
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return kExitOk;
}

}  // namespace quorlax::cli
