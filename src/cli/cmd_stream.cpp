/*
 * Shows what the first page of a plot file becomes on its way to the machine, without sending it.
 * RunStream loads the file, optionally replaces the machine parameters in the settings, and has
 * PrepareJob build the point list from them. PackPoints then turns the points into the bytes of
 * the send buffer, which are hashed and, if asked for, written to a file. The order matters: the
 * parameters must be in the settings before JobSettings::FromSettings reads them.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/job_list_loader.h"
#include "cli/sha256.h"
#include "core/app/settings.h"
#include "core/job/job_preparation.h"
#include "core/job/job_runner.h"
#include "core/job/node_list.h"
#include "core/job/point_record.h"
#include "core/job/point_stream.h"
#include "core/link/machine_params.h"

namespace quorlax::cli {

const char* const kStreamHelp =
    "Usage: quorlax-cli stream [OPTIONS] FILE\n"
    "\n"
    "Reads the plot file as the program adds files (the file is never deleted), prepares the\n"
    "first page as the start of work does (work copy, output preparation, point stream in\n"
    "motor pulses with conditioning, extents) and shows what would be sent: the number of\n"
    "points, the largest X and Y in pulses and the start command code (51 waits for the\n"
    "operator's confirmation on the machine, 52 starts at once).\n"
    "\n"
    "Options:\n"
    "  --params BLOCK    machine parameters from a 60-byte parameter file (default: the\n"
    "                    program's initial machine parameters)\n"
    "  -o, --output OUT  write the packed 12-byte point records to OUT\n"
    "  --json            print {\"nodes\",\"maxNodeX\",\"maxNodeY\",\"startCode\",\"sha256\"}\n"
    "  --set KEY=VALUE   override a setting.ini key for this run (repeatable)\n"
    "  -h, --help        show this help\n";

namespace {

// Reads a parameter file into the machine parameter fields. The file must hold exactly one
// block.
bool LoadParamFile(const std::string& path) {
    MachineParamBlock block{};
    std::string error;
    // A negative result means failure, with the reason in error. The settings are changed only
    // after a complete read, so a bad file leaves them as they were.
    if (ReadParameterFile(path, ParamFileFit::Exact, block, &error) < 0) {
        std::fprintf(stderr, "quorlax-cli stream: %s\n", error.c_str());
        return false;
    }
    UnpackParams(block, Settings());
    return true;
}

}  // namespace

int RunStream(const std::vector<std::string>& argv) {
    // The short and long output options are looked up separately; --output is asked first, so it
    // wins when both are given.
    const ParsedArgs args = ParseArgs(argv, {{"-o", "--output", "--params"}, {"--json"}});
    if (int rc = HelpOrUsageError(args, kStreamHelp); rc >= 0) {
        return rc;
    }
    // More than one file is refused because only the first page of the list is prepared, and
    // further files would be ignored without a word.
    if (args.positional.size() > 1) {
        std::fprintf(stderr, "quorlax-cli stream: only one file is streamed\n\n%s", kStreamHelp);
        return kExitUsage;
    }
    CQuorlaxDoc doc;
    if (int rc = LoadJobList(args, kStreamHelp, doc); rc != kExitOk) {
        return rc;
    }
    // The machine parameters only matter from the output preparation on.
    if (args.HasValue("--params") && !LoadParamFile(args.Value("--params"))) {
        return kExitFailed;
    }
    // Filled by PrepareJob. A list with no page is treated like an empty page, which keeps
    // pages[0] from being read when it does not exist and gives both cases the same message.
    PreparedJob job;
    const JobPreparation prepared =
        doc.pages.empty() ? JobPreparation::EmptyPage
                          : PrepareJob(*doc.pages[0], JobSettings::FromSettings(), job);
    if (prepared == JobPreparation::EmptyPage) {
        std::fprintf(stderr, "quorlax-cli stream: the file gives no page to work\n");
        return kExitFailed;
    }
    // No bytes are packed after an overflow, so an output file from an earlier run is left
    // untouched.
    if (prepared == JobPreparation::DataOverflow) {
        std::fprintf(stderr, "quorlax-cli stream: %s\n", kDataOverflowText);
        return kExitFailed;
    }

    // The records are taken straight from the send buffer, as the link would send them.
    const std::string out = args.Value("--output", args.Value("-o"));
    // Both are set inside the callback below and read after PackPoints returns.
    std::string sha;
    bool written = true;
    // The callback stands in for the link: it receives the packed bytes and returns their full
    // length to say that it took them. It relies on getting the stream in one call, since each
    // call replaces the hash and truncates the file.
    int packed = PackPoints(job.nodes.Nodes, [&](const uint8_t* data, int length) {
        sha = Sha256Hex(data, static_cast<size_t>(length));
        if (!out.empty()) {
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(data), length);
            // One test covers opening, writing and flushing, because a stream that failed earlier
            // stays failed. The flush is needed to notice an error, such as a full disk, that
            // shows up when buffered bytes are written.
            written = static_cast<bool>(file.flush());
        }
        // Returned even when the file could not be written, so that packing ends normally and the
        // error is reported below with the file's name.
        return length;
    });
    if (packed != 0) {
        return kExitFailed;
    }
    if (!written) {
        std::fprintf(stderr, "quorlax-cli stream: cannot write %s\n", out.c_str());
        return kExitFailed;
    }

    const CNodeList& list = job.nodes;
    int startCode = NextStartCode();
    if (args.Has("--json")) {
        // The fields are numbers and a hex digest, so nothing needs JSON escaping.
        std::printf(
            "{\"nodes\":%zu,\"maxNodeX\":%d,\"maxNodeY\":%d,\"startCode\":%d,\"sha256\":\"%s\"}\n",
            list.Nodes.size(), list.MaxNodeX, list.MaxNodeY, startCode, sha.c_str());
    } else {
        std::printf("nodes %zu\nmaxNodeX %d\nmaxNodeY %d\nstartCode %d\nsha256 %s\n",
                    list.Nodes.size(), list.MaxNodeX, list.MaxNodeY, startCode, sha.c_str());
    }
    return kExitOk;
}

}  // namespace quorlax::cli
