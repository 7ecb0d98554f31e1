#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "ui/app/startup.h"
#include "ui/frame/main_frame.h"

namespace quorlax::uitest {

// The program's main window while RunProgram runs it.
inline CMainFrame* Frame() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CMainFrame*>(w)) {
            return frame;
        }
    }
    return nullptr;
}

// The message box the program waits on, if any.
inline QMessageBox* OpenMessageBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

struct ProgramRun {
    int exitCode = -1;
    bool timedOut = false;
};

// Runs the program with appDir as its application directory and files on its command line.
// step runs every 20 ms on the window thread, also while a message box waits for its answer. A
// program still running after timeoutMs is ended as a termination signal would end it, and the run
// counts as timed out.
inline ProgramRun RunProgram(const QString& appDir, const std::function<void()>& step,
                             int timeoutMs, const QStringList& files = {}) {
    qputenv("QUORLAX_APPDIR", appDir.toUtf8());
    ProgramRun run;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, step);
    ticker.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&run] {
        run.timedOut = true;
        if (CMainFrame* frame = Frame()) {
            frame->CloseWithoutAsking();
        }
        QCoreApplication::quit();
    });
    limit.start(timeoutMs);
    run.exitCode = RunQuorlax(QStringList{QStringLiteral("quorlax")} + files);
    qunsetenv("QUORLAX_APPDIR");
    return run;
}

}  // namespace quorlax::uitest
