#pragma once

#include <QStringList>

namespace quorlax {

// The program from start to exit, on a running QApplication: single instance, settings,
// language, data directory, main window (with a job-list archive named on the command line),
// message loop, and the settings written at exit. Returns the process's exit status.
int RunQuorlax(const QStringList& arguments);

// The process has no display: it hands the files named to a running window, and says so on
// standard error (status 1) instead of opening a window or a message box of its own.
void SetStartedWithoutDisplay();

}  // namespace quorlax
