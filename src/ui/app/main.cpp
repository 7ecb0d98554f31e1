#include <QApplication>

#include "ui/app/startup.h"
#include "ui/app/unix_signals.h"

int main(int argc, char* argv[]) {
    quorlax::CatchTerminationSignals();
    QApplication app(argc, argv);
    // The application name stays the executable's: the single-instance lock compares it with the
    // name of the process that holds the lock.
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlax"));
    QApplication::setDesktopFileName(QStringLiteral("quorlax"));
    return quorlax::RunQuorlax(QApplication::arguments());
}
