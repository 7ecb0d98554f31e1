#pragma once

#include <QStringList>

namespace quorlax {

// The window program's own options. Arguments that do not start with '-' (and every argument
// after "--") are files to open; Qt's own options (-platform, -style, ...) are taken by Qt.

// Before QApplication exists, so that it works without a display: --help or -h prints the
// usage and --version the version on standard output. Returns the exit status (0) when one of
// them was given, -1 to go on.
int HandleInformationOptions(int argc, char* argv[]);

// After QApplication has taken its own options from arguments: an option left over is an
// error, printed with the usage on standard error. Returns 2 then, -1 to go on.
int RefuseUnknownOptions(const QStringList& arguments);

}  // namespace quorlax
