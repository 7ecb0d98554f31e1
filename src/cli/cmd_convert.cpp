/*
 * Joins plot files, or a job-list archive, into one plot file. The output name is checked against
 * directories and against the inputs before anything is loaded, so a bad name costs no reading and
 * touches no file. Only a list that loaded without error and has at least one page reaches the
 * write. Messages go to standard error, and the exit status separates wrong usage from a failed
 * run.
 */
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/job_list_loader.h"
#include "core/platform/paths.h"
#include "core/platform/text_escape.h"
#include "core/plotfile/plt_writer.h"

namespace quorlax::cli {

const char* const kConvertHelp =
    "Usage: quorlax-cli convert [OPTIONS] FILE... -o OUT.plt\n"
    "\n"
    "Reads the plot files in order into one job list, as the program adds files (the files\n"
    "are never deleted), and writes the whole list as one plot file. OUT gets the \".plt\"\n"
    "ending when it has none. Nothing is written when the list is empty, and OUT is never one\n"
    "of the input files (compared as files, not by name).\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the plot file to write (required)\n"
    "  --archive FILE    take the job list from a job-list archive instead\n"
    "  --set KEY=VALUE   override a setting.ini key for this run (repeatable)\n"
    "  -h, --help        show this help\n";

int RunConvert(const std::vector<std::string>& argv) {
    const ParsedArgs args = ParseArgs(argv, {{"-o", "--output", "--archive"}, {}});
    if (int rc = HelpOrUsageError(args, kConvertHelp); rc >= 0) {
        return rc;
    }
    // When both spellings are given, --output wins over -o whatever their order, because the
    // parser keeps them under separate names.
    std::string out = args.Value("--output", args.Value("-o"));
    if (out.empty()) {
        std::fprintf(stderr, "quorlax-cli convert: no output file given (-o OUT.plt)\n\n%s",
                     kConvertHelp);
        return kExitUsage;
    }
    // A directory named as the output would otherwise get a plot file written beside it.
    for (const std::string& path : {out, PltFileName(out)}) {
        // Both the name as typed and the name with its ending are looked at. A failing stat
        // passes, since the output need not exist yet.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "quorlax-cli convert: %s is a directory\n\n%s",
                         EscapeText(path).c_str(), kConvertHelp);
            return kExitUsage;
        }
    }
    // Writing the output would destroy an input before anything checks the result.
    std::vector<std::string> inputs = args.positional;
    // The archive is read like the other inputs, so it must not be overwritten either.
    if (args.HasValue("--archive")) {
        inputs.push_back(args.Value("--archive"));
    }
    for (const std::string& input : inputs) {
        // Compares with the final name, the one that is written: "-o a" with the input a.plt is
        // caught, though the typed texts differ.
        if (SameFile(input, PltFileName(out))) {
            std::fprintf(stderr, "quorlax-cli convert: %s is the input file %s, not overwritten\n",
                         EscapeText(PltFileName(out)).c_str(), EscapeText(input).c_str());
            return kExitUsage;
        }
    }
    CQuorlaxDoc doc;
    if (int rc = LoadJobList(args, kConvertHelp, doc); rc != kExitOk) {
        return rc;
    }
    // Stops before SavePlt, so an existing output file is left as it was when there is nothing to
    // write.
    if (doc.pages.empty()) {
        std::fprintf(stderr, "quorlax-cli convert: the files give no page to write\n");
        return kExitFailed;
    }
    // From here on out is the final name, so that the file written and the name reported agree.
    out = PltFileName(out);
    if (doc.SavePlt(out) != 0) {
        std::fprintf(stderr, "quorlax-cli: cannot write %s\n", EscapeText(out).c_str());
        return kExitFailed;
    }
    std::fprintf(stderr, "quorlax-cli: wrote %zu page(s) to %s\n", doc.pages.size(),
                 EscapeText(out).c_str());
    return kExitOk;
}

}  // namespace quorlax::cli
