#include <QApplication>

#include "ui/app/command_line.h"
#include "ui/app/startup.h"
#include "ui/app/unix_signals.h"

int main(int argc, char* argv[]) {
    quorlax::CatchTerminationSignals();
    if (int rc = quorlax::HandleInformationOptions(argc, argv); rc >= 0) {
        return rc;
    }
    // Without a display the program can still hand files to a window already running (a
    // terminal on the machine, a script): it runs on the offscreen platform for that, and never
    // opens a window of its own.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        quorlax::SetStartedWithoutDisplay();
    }
    QApplication app(argc, argv);
    if (int rc = quorlax::RefuseUnknownOptions(QApplication::arguments()); rc >= 0) {
        return rc;
    }
    // The application name stays the executable's: the single-instance lock compares it with the
    // name of the process that holds the lock.
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlax"));
    QApplication::setDesktopFileName(QStringLiteral("quorlax"));
    return quorlax::RunQuorlax(QApplication::arguments());
}
