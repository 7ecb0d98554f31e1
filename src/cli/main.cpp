/*
 * Dispatches quorlax-cli: the first argument picks a row of the command table, and that row's run
 * function gets the remaining arguments and supplies the exit status. The usage text is printed
 * from the same table, so a row added there is both runnable and listed. Usage that was asked for
 * goes to standard output with kExitOk; a missing or unknown command sends it to standard error
 * with kExitUsage.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/english_output.h"

namespace quorlax::cli {

const std::vector<Command>& Commands() {
    // Built on the first call and kept until exit, so the returned reference stays valid. The
    // usage text lists the rows in this order.
    static const std::vector<Command> commands = {
        {"info", "list the pages a plot file (or archive) gives", kInfoHelp, RunInfo},
        {"convert", "write the job list of plot files as one plot file", kConvertHelp, RunConvert},
        {"stream", "show the point stream the first page of a plot file gives", kStreamHelp,
         RunStream},
        {"send", "work plot files on the machine over TCP or USB", kSendHelp, RunSend},
        {"watch", "work the plot files dropped into a folder, until Ctrl+C", kWatchHelp, RunWatch},
        {"nest", "nest the pages of plot files as parts on sheets", kNestHelp, RunNest},
    };
    return commands;
}

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: quorlax-cli COMMAND [OPTIONS] [ARGS]\n"
                 "\n"
                 "Headless use of the Quorlax core: reads setting.ini from the application\n"
                 "directory (never writes it); every command accepts --set KEY=VALUE (repeatable)\n"
                 "to override a setting for this run, --hpgl2 to read HP-GL plot files\n"
                 "completely as HP-GL/2 (scaling, arcs, rotation, PCL) for this run, and\n"
                 "--plan to plan every page as it is read (cut order for short pen-up travel,\n"
                 "holes before the part around them), as plan.ini's PlanOnArrival=1 does.\n"
                 "\n"
                 "Commands:\n");
    for (const Command& c : Commands()) {
        // Names are padded to ten columns; a longer one is not cut but pushes its summary out of
        // line.
        std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
    }
    std::fprintf(to,
                 "\n"
                 "Run 'quorlax-cli COMMAND --help' for a command's options.\n"
                 "Exit status: 0 success, 1 a file could not be read or the work failed, 2 bad "
                 "usage.\n");
}

}  // namespace
}  // namespace quorlax::cli

int main(int argc, char* argv[]) {
    using namespace quorlax::cli;
    // Has to come before any usage text or command, as it only affects texts picked after it.
    UseEnglishOutput();
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    // argc is at least 2 here, so the range is valid: 'info a.plt' gives one element, 'info' alone
    // gives none.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : Commands()) {
        if (name == c.name) {
            return c.run(args);
        }
    }
    std::fprintf(stderr, "quorlax-cli: unknown command '%s'\n\n", name.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}
