/*
 * Turns plot files or a job-list archive into a listing of pages on standard output, either
 * tab-separated lines or one JSON array. RunInfo parses the arguments, has LoadJobList fill a
 * document and hands borrowed page pointers to one of the two printers. The printers take plain
 * pointers and not the document, so the nest command can pass its finished sheets through the same
 * code. The document must outlive the printing, since the pointers lead into it.
 */
#include <cstdio>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/job_list_loader.h"
#include "cli/json_writer.h"
#include "core/document/job_list_text.h"
#include "core/platform/text_escape.h"

namespace quorlax::cli {

const char* const kInfoHelp =
    "Usage: quorlax-cli info [OPTIONS] FILE...\n"
    "       quorlax-cli info [OPTIONS] --archive ARCHIVE\n"
    "\n"
    "Reads the plot files in order into one job list, as the program adds files (the files\n"
    "are never deleted), and prints one line per page: number, file name, page number, size\n"
    "in mm as the job list shows it, curves by tool (pen, half cut, full cut) and points.\n"
    "Control bytes in a file name are escaped (\\n, \\t, \\xHH, a backslash as \\\\).\n"
    "A job-list archive given as FILE (a held file, the recovery copy) is told by its content\n"
    "and adds its pages as they were kept.\n"
    "\n"
    "Options:\n"
    "  --archive FILE    load a job-list archive instead of plot files\n"
    "  --json            print the whole job list as JSON: pages in order, each with name,\n"
    "                    pageNumber, copies, bounds and its curves (tool and points)\n"
    "  --plan            plan every page as it is read: the curves are listed in the\n"
    "                    planned order, with the planned entry points and directions\n"
    "  --set KEY=VALUE   override a setting.ini key for this run (repeatable)\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 the files give pages, 1 a file could not be read or no page came of the\n"
    "files, 2 bad usage.\n";

// The name goes through EscapeText because the fields are split by tabs and the pages by line
// breaks: a tab in a file name would otherwise shift the columns after it.
void PrintPagesText(const std::vector<const COnePage*>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
        const COnePage& page = *pages[i];
        int counts[3] = {0, 0, 0};
        size_t points = 0;
        for (const auto& c : page.Curves) {
            // A tool that is neither half cut nor full cut counts as pen, so the three counts add
            // up to the number of curves. Curves with half, full, full and pen give pen 1, half 1,
            // full 2.
            const int slot = c->ToolType == ToolHalfCut ? 1 : c->ToolType == ToolFullCut ? 2 : 0;
            ++counts[slot];
            points += c->Points.size();
        }
        std::printf("%s\t%s\t%d\t%s mm\tpen %d\thalf %d\tfull %d\tpoints %zu\n",
                    JobListNumberText(i).c_str(), EscapeText(page.Name).c_str(), page.PageNumber,
                    JobListSizeText(page).c_str(), counts[0], counts[1], counts[2], points);
    }
}

// Commas are decided by the index of an item, not by what out holds, because out is emptied on the
// way and may be blank in the middle of the array.
void PrintPagesJson(const std::vector<const COnePage*>& pages) {
    std::string out = "[";
    for (size_t i = 0; i < pages.size(); ++i) {
        const COnePage& page = *pages[i];
        out += i == 0 ? "\n" : ",\n";
        out += "{\"name\":";
        AppendJsonString(out, page.Name);
        out += ",\"pageNumber\":" + std::to_string(page.PageNumber);
        out += ",\"copies\":" + std::to_string(page.Copies);
        out += ",\"minX\":" + std::to_string(page.MinX);
        out += ",\"minY\":" + std::to_string(page.MinY);
        out += ",\"maxX\":" + std::to_string(page.MaxX);
        out += ",\"maxY\":" + std::to_string(page.MaxY);
        out += ",\"curves\":[";
        for (size_t k = 0; k < page.Curves.size(); ++k) {
            const CCurve& c = *page.Curves[k];
            out += k == 0 ? "" : ",";
            out += "{\"tool\":" + std::to_string(c.ToolType) + ",\"points\":[";
            for (size_t j = 0; j < c.Points.size(); ++j) {
                out += j == 0 ? "[" : ",[";
                out += std::to_string(c.Points[j].x);
                out += ',';
                out += std::to_string(c.Points[j].y);
                out += ']';
            }
            out += "]}";
        }
        out += "]}";
        // Past 1 MiB (1 << 20 = 1048576 bytes) the gathered text is written out, so a long list
        // does not pile up in memory. The test comes after a complete page, so one large page can
        // still exceed that size.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // With no page the opening bracket is closed at once and the output is "[]"; otherwise the
    // closing bracket gets its own line.
    out += pages.empty() ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int RunInfo(const std::vector<std::string>& argv) {
    const ParsedArgs args = ParseArgs(argv, {{"--archive"}, {"--json"}});
    // The go-on value is -1, so the test is rc >= 0: status 0 after --help has to end the run as
    // well.
    if (int rc = HelpOrUsageError(args, kInfoHelp); rc >= 0) {
        return rc;
    }
    CQuorlaxDoc doc;
    if (int rc = LoadJobList(args, kInfoHelp, doc); rc != kExitOk) {
        return rc;
    }
    if (doc.pages.empty()) {
        std::fprintf(stderr, "quorlax-cli info: the files give no page\n");
        return kExitFailed;
    }
    const std::vector<const COnePage*> pages(doc.pages.begin(), doc.pages.end());
    if (args.Has("--json")) {
        PrintPagesJson(pages);
    } else {
        PrintPagesText(pages);
    }
    return kExitOk;
}

}  // namespace quorlax::cli
