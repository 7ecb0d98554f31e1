#include <QApplication>

#include "ui/app/command_line.h"
#include "ui/app/startup.h"
#include "ui/app/unix_signals.h"

int main(int argc, char* argv[]) {
    quorlax::CatchTerminationSignals();
    if (int rc = quorlax::HandleInformationOptions(argc, argv); rc >= 0) {
        return rc;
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
