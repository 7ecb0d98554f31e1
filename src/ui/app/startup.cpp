#include "app/startup.h"

#include <QApplication>
#include <QTranslator>

#include "app/app_files.h"
#include "app/language.h"
#include "app/qt_platform.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/unix_signals.h"
#include "frame/main_frame.h"
#include "platform/message.h"
#include "platform/paths.h"

namespace quorlax {

int RunQuorlax(const QStringList& arguments) {
    InstallQtMessageHandler();

    CSingleInstance instance(QString::fromStdString(ApplicationDirectory()));
    switch (instance.Acquire()) {
        case CSingleInstance::Claim::First:
            break;
        case CSingleInstance::Claim::Raised:
            return 0;
        case CSingleInstance::Claim::Running:
            ShowMessage("Application running", "Quorlax", MsgIcon::Information);
            return 1;
    }

    LoadSettings();
    RestoreAppFiles(Settings().AppDir);
    QTranslator english;
    QTranslator chineseQt;
    if (!SelectLanguage(english, QCoreApplication::applicationDirPath())) {
        InstallChineseQtTexts(chineseQt);
    }
    Settings().PrepareDataDir();

    CMainFrame frame;
    QObject::connect(&instance, &CSingleInstance::ActivationRequested, &frame,
                     &CMainFrame::RestoreToFront);
    // The first argument that is not one of Qt's own options names a job-list archive.
    if (arguments.size() > 1 &&
        !frame.Handlers().OpenArchiveCommand(arguments.at(1).toStdString())) {
        frame.Shutdown();
        return 2;
    }
    CUnixSignals unixSignals;
    QObject::connect(&unixSignals, &CUnixSignals::TerminationRequested, &frame, [&frame] {
        frame.CloseWithoutAsking();
        QCoreApplication::quit();
    });
    frame.showMaximized();
    frame.repaint();

    const int rc = QApplication::exec();
    frame.Shutdown();
    SaveSettings();
    return rc;
}

}  // namespace quorlax
