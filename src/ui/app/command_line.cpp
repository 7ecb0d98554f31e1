/*
 * Sorts the program's arguments in three passes that share the rule that "--" ends the options.
 * HandleInformationOptions must come first, because RefuseUnknownOptions rejects --help and
 * --version too. That check knows none of Qt's own options, so its list must already be rid of
 * them. ParseWindowCommandLine refuses nothing and would take an unknown option for a file, so it
 * relies on the check before it.
 */
#include "ui/app/command_line.h"

#include <cstdio>
#include <cstring>

#ifndef QUORLAX_VERSION
#define QUORLAX_VERSION "0.0.0"
#endif

namespace quorlax {
namespace {

constexpr const char* kUsage =
    "Usage: quorlax [OPTIONS] [FILE...]\n"
    "\n"
    "The desktop controller of the plotter-cutter. FILE is a job-list archive or a plot file\n"
    "to open; arguments after \"--\" are files even when they start with '-'.\n"
    "\n"
    "Options:\n"
    "  --plan         plan the cut order of the pages of the plot files named as they are\n"
    "                 added (holes before the part around them, short pen-up travel), as\n"
    "                 plan.ini's PlanOnArrival=1 does, but for these files only and whatever\n"
    "                 plan.ini says; also when they are handed to a running window. A\n"
    "                 job-list archive opens as it was kept.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted as well.\n"
    "\n"
    "SIGTERM or SIGINT closes the window without asking and saves the settings.\n"
    "Exit status: 0 closed normally, 1 another copy is running and cannot be raised (or,\n"
    "with --plan, would not take the files to plan: an older copy; nothing was handed\n"
    "over), 2 bad usage or a file that cannot be opened.\n";

constexpr const char* kPlanOption = "--plan";

// A lone "-" and an empty argument do not count as options and so pass as file names.
bool IsOption(const char* arg) {
    return arg[0] == '-' && arg[1] != '\0';
}

}  // namespace

int HandleInformationOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            break;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("quorlax %s\n", QUORLAX_VERSION);
            return 0;
        }
    }
    // Tells the caller to go on; it cannot be 0, which is the exit status after help or version.
    return -1;
}

int RefuseUnknownOptions(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray arg = arguments.at(i).toLocal8Bit();
        if (arg == "--") {
            break;
        }
        if (IsOption(arg.constData()) && arg != kPlanOption) {
            std::fprintf(stderr, "quorlax: unknown option %s\n\n%s", arg.constData(), kUsage);
            return 2;
        }
    }
    return -1;
}

// For "--plan a.plt -- --plan" the first --plan sets plan, and the files are "a.plt" and "--plan".
// The position of --plan before "--" does not matter: it holds for the whole list.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
    WindowCommandLine line;
    bool filesOnly = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (!filesOnly && arg == QLatin1String("--")) {
            filesOnly = true;
        } else if (!filesOnly && arg == QLatin1String(kPlanOption)) {
            line.plan = true;
        } else {
            line.files << arg;
        }
    }
    return line;
}

}  // namespace quorlax
