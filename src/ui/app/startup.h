#pragma once

#include <QStringList>

namespace quorlax {

// The program from start to exit, on a running QApplication: single instance, settings,
// language, data directory, main window (with a job-list archive named on the command line),
// message loop, and the settings written at exit. Returns the process's exit status.
int RunQuorlax(const QStringList& arguments);

}  // namespace quorlax
