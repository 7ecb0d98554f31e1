#include "cli/job_list_loader.h"

#include <cstdio>
#include <string>
#include <utility>

#include "core/app/launch_files.h"
#include "core/platform/text_escape.h"
#include "core/plotfile/read_failure.h"

namespace quorlax::cli {

int LoadJobList(const ParsedArgs& args, const char* help, CQuorlaxDoc& doc) {
    if (args.positional.empty() && !args.HasValue("--archive")) {
        std::fprintf(stderr, "quorlax-cli: no file given\n\n%s", help);
        return kExitUsage;
    }
    if (!PrepareSettings(args)) {
        return kExitUsage;
    }
    if (args.HasValue("--archive")) {
        const std::string path = args.Value("--archive");
        std::string error;
        if (doc.LoadArchive(path, &error) != 0) {
            std::fprintf(stderr, "quorlax-cli: %s: %s\n", EscapeText(path).c_str(), error.c_str());
            return kExitFailed;
        }
    }
    for (const std::string& path : args.positional) {
        // A job-list archive (a held file, the recovery copy) is told by its content, as the
        // window tells it, and its pages join the list with their copies.
        if (LaunchFileKindOf(path) == LaunchFileKind::JobListArchive) {
            PageList pages;
            std::string error;
            if (ReadJobListFile(path, pages, &error) != 0) {
                std::fprintf(stderr, "quorlax-cli: %s: %s\n", EscapeText(path).c_str(),
                             error.c_str());
                return kExitFailed;
            }
            doc.AppendPages(std::move(pages));
            continue;
        }
        AddFileReport report;
        const int status = doc.AddPlotFile(path, AfterRead::Keep, report);
        const std::string& why = report.why;
        if (status != 0) {
            // The kind of failure, then the reader's own reason when it says more. A file that
            // was not opened says only why: it may be fine itself (a font file failed, say).
            std::string text = ReadStatusText(status);
            if (!why.empty() && why != ReadFailureText(status)) {
                text = status == ReadOpenFailed ? why : text + ": " + why;
            }
            std::fprintf(stderr, "quorlax-cli: %s: %s\n", EscapeText(path).c_str(), text.c_str());
            return kExitFailed;
        }
        // What a drawing had that was not converted (SVG text).
        if (!why.empty()) {
            std::fprintf(stderr, "quorlax-cli: %s: %s\n", EscapeText(path).c_str(), why.c_str());
        }
        if (!report.readNotice.empty()) {
            std::fprintf(stderr, "quorlax-cli: %s: %s\n", EscapeText(path).c_str(),
                         report.readNotice.c_str());
        }
    }
    return kExitOk;
}

}  // namespace quorlax::cli
