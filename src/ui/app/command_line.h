#pragma once

#include <QStringList>

namespace quorlax {

// The window program's own options. Arguments that do not start with '-' (and every argument
// after "--") are files to open; Qt's own options (-platform, -style, ...) are taken by Qt.
// --plan plans the pages of the plot files named, as they arrive, whatever plan.ini says.

// Before QApplication exists, so that it works without a display: --help or -h prints the
// usage and --version the version on standard output. Returns the exit status (0) when one of
// them was given, -1 to go on.
int HandleInformationOptions(int argc, char* argv[]);

// After QApplication has taken its own options from arguments: an option left over is an
// error, printed with the usage on standard error. Returns 2 then, -1 to go on.
int RefuseUnknownOptions(const QStringList& arguments);

// What the command line (after RefuseUnknownOptions) asks of the window: the files in order,
// and whether their pages are to be planned as they arrive (--plan).
struct WindowCommandLine {
    QStringList files;
    bool plan = false;
};
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments);

}  // namespace quorlax
