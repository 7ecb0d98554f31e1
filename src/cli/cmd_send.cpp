/*
 * Loads plot files into one job list and works that list on a machine over the network or USB.
 * RunSend checks the arguments, loads the document, selects the link and hands over to
 * SendJobList, which reports progress on standard error and returns a result with a reason on
 * failure. Ctrl+C reaches the running send through a counter: the signal handlers add to it, and
 * SendJobList is given its address.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/job_list_loader.h"
#include "core/app/settings.h"
#include "core/frame/headless_send.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"

namespace quorlax::cli {

const char* const kSendHelp =
    "Usage: quorlax-cli send [OPTIONS] FILE... (--net HOST[:PORT] | --usb)\n"
    "\n"
    "Reads the plot files in order into one job list (the files are never deleted; a held file\n"
    "or the recovery copy is told by its content and adds its pages) and works\n"
    "the whole list on the machine, as the program does with automatic work: it connects by\n"
    "reading the machine's parameters, starts each page when the machine reports ready (the\n"
    "pages after the first wait for the operator's confirmation on the machine's panel) and\n"
    "ends when the list is empty. A progress line (page, copy, machine state, head position,\n"
    "bytes sent) goes to standard error. A send that fails before the start command (the\n"
    "machine never took the job) is tried again, 3 tries in all, 2 s apart; a start the\n"
    "machine may have taken is never sent again, and a copy whose end is unsure is held apart\n"
    "as an \"unsure\" held file. Ctrl+C cancels the job and ends the run within a few\n"
    "seconds, saying whether the machine confirmed the cancel; a second Ctrl+C stops at once.\n"
    "\n"
    "Options:\n"
    "  --net HOST[:PORT]  reach the machine over TCP at the IPv4 address HOST (port 5766)\n"
    "  --usb              reach the machine over USB\n"
    "  --copies N         copies of every page (0 or less: one)\n"
    "  --timeout SEC      give up when the machine stays unreachable or silent this long,\n"
    "                     during a job too (default 10). The machine serves one link at a\n"
    "                     time: while another program drives it this run hears nothing and\n"
    "                     ends so, naming the busy state the machine was last heard in.\n"
    "                     The run ends at most 2 s after the time-out; over the network\n"
    "                     a lost link is opened again by itself meanwhile\n"
    "  --set KEY=VALUE    override a setting.ini key for this run (repeatable)\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 every page was worked, 1 a file could not be read or the work failed or\n"
    "was cancelled (the reason on standard error), 2 bad usage.\n";

namespace {

// A count and not a flag, because the second Ctrl+C means something else than the first. It is
// atomic since a signal can arrive at any point of the run.
std::atomic<int> gInterrupts{0};

// Does nothing beyond the addition: printing or cancelling the job from inside a signal handler
// could interrupt the same work half done.
void OnInterrupt(int) {
    gInterrupts.fetch_add(1);
}

int UsageError(const std::string& what) {
    std::fprintf(stderr, "quorlax-cli send: %s\n\n%s", what.c_str(), kSendHelp);
    return kExitUsage;
}

}  // namespace

int RunSend(const std::vector<std::string>& argv) {
    const ParsedArgs args = ParseArgs(argv, {{"--net", "--copies", "--timeout"}, {"--usb"}});
    if (int rc = HelpOrUsageError(args, kSendHelp); rc >= 0) {
        return rc;
    }
    LinkChoice link;
    // The link is checked before any file is read, but applied only after loading, because the
    // loaded settings name a machine as well and would otherwise replace the choice.
    if (std::string error = ParseLinkChoice(args, link); !error.empty()) {
        return UsageError(error);
    }
    HeadlessSendOptions options;
    // Zero and negative numbers are accepted on purpose, as the help promises one copy for them.
    if (args.HasValue("--copies") &&
        !ParseInt(args.Value("--copies"), -1000000, 1000000, options.copies)) {
        return UsageError("--copies takes a whole number");
    }
    int timeoutSec = 10;
    if (args.HasValue("--timeout") && !ParseInt(args.Value("--timeout"), 1, 86400, timeoutSec)) {
        return UsageError("--timeout takes a number of seconds from 1 to 86400");
    }
    // The upper limit of 86400 s gives 86400000 ms, which still fits an int.
    options.connectTimeoutMs = timeoutSec * 1000;
    CQuorlaxDoc doc;
    if (int rc = LoadJobList(args, kSendHelp, doc); rc != kExitOk) {
        return rc;
    }
    // Stops before the link is selected, so an empty list does not touch the machine.
    if (doc.pages.empty()) {
        std::fprintf(stderr, "quorlax-cli send: the files give no page to work\n");
        return kExitFailed;
    }

    ApplyLinkChoice(link);
    // Installed after loading, so that Ctrl+C while files are read still ends the process in the
    // usual way. From here on it is counted, which leaves SendJobList the time to cancel the job.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    options.interrupts = &gInterrupts;
    options.progress = &std::cerr;
    HeadlessSendResult result = SendJobList(doc, options);
    // The default handling comes back once nobody reads the counter any more; otherwise a later
    // Ctrl+C would have no effect.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!result.ok) {
        std::fprintf(stderr, "quorlax-cli send: %s\n", result.reason.c_str());
        return kExitFailed;
    }
    // The count goes to standard error like the progress, which leaves standard output empty.
    std::fprintf(stderr, "quorlax-cli send: %d job(s) worked\n", result.jobsWorked);
    return kExitOk;
}

}  // namespace quorlax::cli
