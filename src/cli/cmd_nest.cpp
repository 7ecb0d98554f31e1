/*
 * Packs the pages of plot files as parts onto sheets and prints the resulting sheets with a
 * summary. RunNest checks the options, loads the files, fills in the sheet size from the settings
 * where none was given, cuts each page into parts with PartsFromPage, and passes the parts to
 * NestParts. SheetPages turns the result back into pages, which go through the printers of the
 * info command. The result refers to parts by their index, so the parts list must stay unchanged
 * until the last report line is written.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/job_list_loader.h"
#include "core/app/settings.h"
#include "core/layout/layout_parts.h"
#include "core/layout/nesting.h"
#include "core/platform/text_escape.h"

namespace quorlax::cli {

// The defaults named here live in different places: the turns 0,180 are set in RunNest, the sheet
// size comes from the settings, and gap and seconds keep what NestOptions starts with. A change in
// one of them needs a change in this text.
const char* const kNestHelp =
    "Usage: quorlax-cli nest [OPTIONS] FILE...\n"
    "\n"
    "Reads the plot files as info does and nests their pages, each page with its copies, as\n"
    "parts on sheets, keeping the gap between parts and to the sheet's edges; prints the sheets\n"
    "as info prints pages, then each sheet's used length and density and every part left out\n"
    "with its reason. A part is a closed cut outline with everything inside it (holes, pen\n"
    "marks, half cuts); the curves of a page inside no outline make one part by their convex\n"
    "hull. A small part may go into the hole of a large one, where the hole less the gap\n"
    "all round holds it whole.\n"
    "\n"
    "Options:\n"
    "  --width MM        the sheet's width (Y); default the machine's MachineLenY\n"
    "  --length MM       the sheet's length (X); 0 is one strip as long as needed; default\n"
    "                    the machine's MachineLenX\n"
    "  --gap MM          the gap between parts and to the edges (default 2)\n"
    "  --rotations DEG,...  the turns allowed, counter-clockwise (default 0,180)\n"
    "  --seconds S       the search's time after the first layout (default 10)\n"
    "  --json            print the sheets as info --json prints pages\n"
    "  --set KEY=VALUE   override a setting.ini key for this run (repeatable)\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 every part placed, 1 a file could not be read, no page came of the files\n"
    "or a part was left out, 2 bad usage.\n";

namespace {

// A decimal number from min to max with nothing after it.
bool ParseMm(const std::string& text, double min, double max, double& value) {
    // An empty text has to be refused here: strtod would convert nothing and leave end at the
    // start, which is also the end of an empty text, so it would pass as 0.
    if (text.empty() || text.size() > 32) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must reach the last character, so "12mm" fails at the "m". NaN needs the
    // isfinite test, because both range comparisons are false for it and it would slip through.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < min || v > max) {
        return false;
    }
    // Written on success alone, so a caller's default survives a refused text.
    value = v;
    return true;
}

// Splits the text at commas and reads each piece as degrees from -360 to 360, at most 360 pieces.
// The caller's default turns are dropped at the start, and after a failure out may hold the pieces
// read so far, so it is usable on success only.
bool ParseRotations(const std::string& text, std::vector<double>& out) {
    out.clear();
    size_t start = 0;
    // The bound is <= so that a trailing comma is noticed: in "0,90," the last comma is at 4,
    // start becomes 5, the text's length, and the empty piece read there is refused. With < the
    // list would pass as 0,90.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double deg = 0.0;
        if (!ParseMm(item, -360.0, 360.0, deg) || out.size() >= 360) {
            return false;
        }
        out.push_back(deg);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !out.empty();
}

int Usage(const std::string& what) {
    std::fprintf(stderr, "quorlax-cli nest: %s\n\n%s", what.c_str(), kNestHelp);
    return kExitUsage;
}

}  // namespace

int RunNest(const std::vector<std::string>& argv) {
    const ParsedArgs args =
        ParseArgs(argv, {{"--width", "--length", "--gap", "--rotations", "--seconds"}, {"--json"}});
    // Runs before the option values are read, so the code below works on arguments that parsed
    // without error.
    if (int rc = HelpOrUsageError(args, kNestHelp); rc >= 0) {
        return rc;
    }
    NestOptions options;
    std::vector<double> rotations{0.0, 180.0};
    double width = 0.0;
    double length = 0.0;
    const bool givenWidth = args.HasValue("--width");
    const bool givenLength = args.HasValue("--length");
    // The parsers run only for options that were given; the others keep their defaults. These
    // checks come before the files are read, so a mistyped number is reported at once.
    if (givenWidth && !ParseMm(args.Value("--width"), 1.0, 100000.0, width)) {
        return Usage("--width must be a number of millimetres from 1 to 100000");
    }
    if (givenLength && !ParseMm(args.Value("--length"), 0.0, 1000000.0, length)) {
        return Usage("--length must be a number of millimetres from 0 to 1000000");
    }
    // Gap and seconds are parsed straight into the options, unlike width and length, whose
    // fallback is not known until the settings are loaded.
    if (args.HasValue("--gap") && !ParseMm(args.Value("--gap"), 0.0, 100.0, options.sheet.gap)) {
        return Usage("--gap must be a number of millimetres from 0 to 100");
    }
    if (args.HasValue("--rotations") && !ParseRotations(args.Value("--rotations"), rotations)) {
        return Usage(
            "--rotations must be a list of degrees from -360 to 360, such as 0,90,180,270");
    }
    if (args.HasValue("--seconds") &&
        !ParseMm(args.Value("--seconds"), 0.0, 3600.0, options.seconds)) {
        return Usage("--seconds must be a number from 0 to 3600");
    }
    CQuorlaxDoc doc;
    if (int rc = LoadJobList(args, kNestHelp, doc); rc != kExitOk) {
        return rc;
    }
    if (doc.pages.empty()) {
        std::fprintf(stderr, "quorlax-cli nest: the files give no page\n");
        return kExitFailed;
    }
    // The machine's table unless given (after the settings are loaded, with their overrides).
    options.sheet.width = givenWidth ? width : Settings().MachineLenY.load();
    options.sheet.length = givenLength ? length : Settings().MachineLenX.load();
    // Catches a table size from the settings, as given values have passed their range checks
    // already. A length of 0 is allowed here, since it asks for one strip as long as needed.
    if (options.sheet.width < 1.0 || options.sheet.length < 0.0) {
        return Usage("the machine's table size is unusable: give --width and --length");
    }
    std::vector<LayoutPart> parts;
    size_t index = 0;
    for (const COnePage* page : doc.pages) {
        // The index counts pages from 0 in list order and ties the parts to their page; the
        // messages below add 1, so source page 0 is reported as page 1.
        PageParts got = PartsFromPage(*page, index++, rotations);
        for (const std::string& note : got.notes) {
            std::fprintf(stderr, "quorlax-cli nest: %s\n", EscapeText(note).c_str());
        }
        for (LayoutPart& part : got.parts) {
            parts.push_back(std::move(part));
        }
    }
    // NestParts and SheetPages must see the same parts in the same order, because placements and
    // left-out entries point into this list by index.
    const LayoutResult result = NestParts(parts, options);
    const std::vector<std::unique_ptr<COnePage>> sheets = SheetPages(parts, result);
    // Borrowed pointers for the printers; sheets owns the pages and has to outlive this list.
    std::vector<const COnePage*> pages;
    for (const auto& sheet : sheets) {
        pages.push_back(sheet.get());
    }
    std::FILE* summary = stdout;
    if (args.Has("--json")) {
        PrintPagesJson(pages);
        // With --json standard output carries the array alone, so that another program can parse
        // it; the summary moves to standard error.
        summary = stderr;
    } else {
        PrintPagesText(pages);
    }
    for (size_t s = 0; s < result.sheets.size(); ++s) {
        // Sheets are numbered from 1, and the density is a fraction: 0.815 prints as 81.5%.
        std::fprintf(summary, "sheet %zu\tused length %.1f mm\tdensity %.1f%%\tparts %zu\n", s + 1,
                     result.sheets[s].usedLength, result.sheets[s].density * 100.0,
                     result.sheets[s].placements.size());
    }
    for (const UnplacedPart& u : result.notPlaced) {
        const LayoutPart& part = parts[u.part];
        std::fprintf(stderr, "quorlax-cli nest: not placed: page %zu (%s), %d copies: %s\n",
                     part.sourcePage + 1, EscapeText(part.name).c_str(), u.copies,
                     EscapeText(u.reason).c_str());
    }
    // A part left out gives a failing status even though the sheets were printed, so a script can
    // tell an incomplete layout from a complete one.
    return result.notPlaced.empty() ? kExitOk : kExitFailed;
}

}  // namespace quorlax::cli
