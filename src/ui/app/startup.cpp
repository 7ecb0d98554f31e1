#include "ui/app/startup.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include "core/app/settings.h"
#include "core/document/recovery.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "ui/app/app_files.h"
#include "ui/app/language.h"
#include "ui/app/single_instance.h"
#include "ui/app/stall_probe.h"
#include "ui/app/unix_signals.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/recovery_keeper.h"
#include "ui/platform/qt_platform.h"

namespace quorlax {

namespace {

// Before the message loop runs, quitting it does nothing: a box shown during start-up (its own
// loop) is closed instead, so that a termination signal is never left waiting behind it.
void CloseModalBoxes() {
    for (int i = 0; i < 16; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialog->done(QDialog::Rejected);
    }
}

}  // namespace

int RunQuorlax(const QStringList& arguments) {
    InstallQtMessageHandler();
    // From the start, so that a signal during start-up is not fatal: a box shown meanwhile is
    // closed, start-up stops at its next step, and once the message loop runs the signal ends
    // the program through the close path.
    CUnixSignals unixSignals;
    bool terminationRequested = false;
    QMetaObject::Connection early = QObject::connect(
        &unixSignals, &CUnixSignals::TerminationRequested, [&terminationRequested] {
            terminationRequested = true;
            CloseModalBoxes();
            QCoreApplication::quit();
        });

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
    CQuorlaxTranslator english;
    QTranslator chineseQt;
    if (!SelectLanguage(english, QCoreApplication::applicationDirPath())) {
        InstallChineseQtTexts(chineseQt);
    }
    const std::string dataDirNotice = Settings().PrepareDataDir();
    if (terminationRequested) {
        SaveSettings();
        return 0;
    }

    CMainFrame frame;
    QObject::disconnect(early);
    QObject::connect(&unixSignals, &CUnixSignals::TerminationRequested, &frame,
                     [&frame, &terminationRequested] {
                         terminationRequested = true;
                         CloseModalBoxes();
                         frame.CloseWithoutAsking();
                         QCoreApplication::quit();
                     });
    QObject::connect(&instance, &CSingleInstance::ActivationRequested, &frame,
                     &CMainFrame::RestoreToFront);
    // The first argument that is not one of Qt's own options names a job-list archive.
    if (arguments.size() > 1 &&
        !frame.Handlers().OpenArchiveCommand(arguments.at(1).toStdString())) {
        frame.Shutdown();
        return 2;
    }
    const RecoveryRestore restored = frame.KeepRecoveryCopy(RecoveryPath(Settings().AppDir));
    frame.showMaximized();
    frame.repaint();
    if (!dataDirNotice.empty()) {
        QTimer::singleShot(0, &frame, [dataDirNotice] {
            ShowMessage(dataDirNotice, "Quorlax", MsgIcon::Warning);
        });
    }
    if (const std::string note = RecoveryNote(restored); !note.empty()) {
        // After the window is up, so that the box has its parent and automatic work goes on.
        QTimer::singleShot(0, &frame, [note, damaged = restored.pages == 0] {
            ShowMessage(note, "Quorlax", damaged ? MsgIcon::Warning : MsgIcon::Information);
        });
    }

    std::unique_ptr<CStallProbe> probe;
    if (CStallProbe::Enabled()) {
        probe = std::make_unique<CStallProbe>();
    }
    // A signal taken up before the loop runs has already closed the window.
    const int rc = terminationRequested ? 0 : QApplication::exec();
    probe.reset();
    frame.Shutdown();
    frame.Recovery()->Finish();
    SaveSettings();
    return rc;
}

}  // namespace quorlax
