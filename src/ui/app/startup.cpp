#include "ui/app/startup.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/app/launch_files.h"
#include "core/app/settings.h"
#include "core/document/recovery.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "core/platform/work_log.h"
#include "ui/app/app_files.h"
#include "ui/app/command_line.h"
#include "ui/app/http_service.h"
#include "ui/app/language.h"
#include "ui/app/single_instance.h"
#include "ui/app/stall_probe.h"
#include "ui/app/unix_signals.h"
#include "ui/frame/file_intake.h"
#include "ui/frame/intake_reader.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/recovery_keeper.h"
#include "ui/frame/window_place.h"
#include "ui/platform/qt_platform.h"

namespace quorlax {

namespace {

// How long a second start waits for the running copy to connect and to answer.
constexpr int kHandOverAnswerMs = 3000;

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

namespace {

bool g_withoutDisplay = false;

bool StartedWithoutDisplay() {
    return g_withoutDisplay;
}

}  // namespace

void SetStartedWithoutDisplay() {
    g_withoutDisplay = true;
}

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

    // Files named on the command line (the desktop passes plot files so), as absolute paths
    // because a running copy may be handed them.
    const WindowCommandLine commandLine = ParseWindowCommandLine(arguments);
    const bool plan = commandLine.plan;
    QStringList files;
    for (const QString& argument : commandLine.files) {
        files << QFileInfo(argument).absoluteFilePath();
    }
    CSingleInstance instance(QString::fromStdString(ApplicationDirectory()));
    switch (instance.Acquire(files, kHandOverAnswerMs, plan)) {
        case CSingleInstance::Claim::First:
            if (StartedWithoutDisplay()) {
                std::fputs(PickText("quorlax: 没有显示（未设置 DISPLAY），无法打开窗口；"
                                    "窗口运行时可把文件交给它。\n",
                                    "quorlax: no display (DISPLAY is not set), so no window can be "
                                    "opened; files are handed to a window that runs.\n"),
                           stderr);
                return 1;
            }
            break;
        case CSingleInstance::Claim::Raised:
            return 0;
        case CSingleInstance::Claim::Running:
            if (StartedWithoutDisplay()) {
                std::fputs(PickText("quorlax: 正在运行的窗口没有回答。\n",
                                    "quorlax: the running window does not answer.\n"),
                           stderr);
                return 1;
            }
            ShowMessage("Application running", "Quorlax", MsgIcon::Information);
            return 1;
        case CSingleInstance::Claim::Refused:
            // No box: a program that handed the files over reads standard error, and the
            // files stay where they are, to be handed over again.
            std::fputs(PickText("quorlax: 正在运行的窗口不接受要规划的文件（它的版本较旧），"
                                "未交给它的文件：\n",
                                "quorlax: the running window does not take files to plan (it is "
                                "an older version); not handed over:\n"),
                       stderr);
            for (const QString& f : files) {
                std::fprintf(stderr, "  %s\n", QFile::encodeName(f).constData());
            }
            return 1;
    }

    LoadSettings();
    WorkLog().Open(Settings().AppDir + "log/");
    RestoreAppFiles(Settings().AppDir);
    CQuorlaxTranslator english;
    QTranslator chineseQt;
    const bool inEnglish = SelectLanguage(english, EnglishTranslationDirectory());
    if (!inEnglish) {
        InstallChineseQtTexts(chineseQt);
    }
    KeepShownLanguage(inEnglish);
    const std::string dataDirNotice = Settings().PrepareDataDir();
    if (terminationRequested) {
        SaveSettings();
        return 0;
    }

    CMainFrame frame;
    // In the status bar and on standard error, in the language just chosen.
    if (const std::string notice = instance.Notice(); !notice.empty()) {
        ShowNotice(notice, NoticeLevel::Warning);
    }
    QObject::disconnect(early);
    QObject::connect(&unixSignals, &CUnixSignals::TerminationRequested, &frame,
                     [&frame, &terminationRequested] {
                         terminationRequested = true;
                         CloseModalBoxes();
                         frame.CloseWithoutAsking();
                         QCoreApplication::quit();
                     });
    QObject::connect(&instance, &CSingleInstance::ActivationRequested, &frame,
                     [&frame](const QStringList& handed, const QList<bool>& planned) {
                         frame.RestoreToFront();
                         // In order, each run of files planned alike added as one.
                         for (qsizetype i = 0; i < handed.size();) {
                             qsizetype end = i + 1;
                             while (end < handed.size() && planned.value(end) == planned.value(i)) {
                                 ++end;
                             }
                             frame.Intake()->AddFiles(handed.mid(i, end - i), planned.value(i));
                             i = end;
                         }
                     });
    // Job-list archives replace the list, so they are opened before the recovery copy adds the
    // pages a broken run left; one that cannot be read ends the program. Plot files are added
    // from the message loop once the window is up, one after another, as the add-file command
    // adds them: a termination signal then also ends a message about one of them.
    QStringList plotFiles;
    QStringList archives;
    for (const QString& f : files) {
        const bool archive =
            LaunchFileKindOf(QFile::encodeName(f).toStdString()) == LaunchFileKind::JobListArchive;
        (archive ? archives : plotFiles) << f;
    }
    if (!frame.Intake()->AddFiles(archives, plan)) {
        frame.Shutdown();
        return 2;
    }
    const RecoveryRestore restored = frame.KeepRecoveryCopy(RecoveryPath(Settings().AppDir));
    ShowRemembered(frame, frame.Splitter(), frame.Intake()->Memory());
    frame.repaint();
    QTimer::singleShot(0, &frame,
                       [&frame, plotFiles, plan] { frame.Intake()->AddFiles(plotFiles, plan); });
    if (!dataDirNotice.empty()) {
        QTimer::singleShot(0, &frame, [dataDirNotice] {
            ShowMessage(dataDirNotice, "Quorlax", MsgIcon::Warning);
        });
    }
    if (const std::string note = RecoveryNote(restored); !note.empty()) {
        if (restored.pages > 0) {
            worklog::RecoveryRestored(restored.pages);
        }
        // After the window is up, so that the box has its parent. While it is open no page
        // starts: the operator may still want to change what automatic work does with them.
        frame.Runner().HoldStarts();
        QTimer::singleShot(
            0, &frame,
            [&frame, note, damaged = restored.outcome == RecoveryRestore::Outcome::Damaged] {
                ShowMessage(note, "Quorlax", damaged ? MsgIcon::Warning : MsgIcon::Information);
                frame.Runner().ReleaseStarts();
            });
    }

    // The status page and its API, when http.ini turns them on.
    CHttpService http(frame);
    http.Start();

    std::unique_ptr<CStallProbe> probe;
    if (CStallProbe::Enabled()) {
        probe = std::make_unique<CStallProbe>();
    }
    // A signal taken up before the loop runs has already closed the window.
    const int rc = terminationRequested ? 0 : QApplication::exec();
    probe.reset();
    http.Stop();
    NoteWindowPlace(frame, frame.Splitter(), frame.Intake()->Memory());
    frame.Intake()->Memory().Save();
    frame.Shutdown();
    int status = rc;
    if (frame.KeptAtExit()) {
        // The pages left are in a held file: the files of the data directory they came from go,
        // and so does the copy.
        frame.Handlers().DeleteWaitingFiles();
        frame.Recovery()->Finish();
    } else {
        // The pages left could not be held: the recovery copy stays for the next run, as far as
        // it can be written, and the data directory's files whose pages it lacks stay too.
        frame.Recovery()->Flush();
        frame.Recovery()->WaitForWrites();
        QCoreApplication::sendPostedEvents(frame.Recovery());
        std::fputs(frame.Recovery()->Failing()
                       ? PickText("quorlax: 列表中的页无法保留，恢复文件也无法写入\n",
                                  "quorlax: the pages left in the list could not be held, nor "
                                  "the recovery copy written\n")
                       : PickText("quorlax: 列表中的页无法保留，已留在恢复文件中\n",
                                  "quorlax: the pages left in the list could not be held; they "
                                  "stay in the recovery copy\n"),
                   stderr);
        status = status == 0 ? 1 : status;
    }
    SaveSettings();
    if (CIntakeReader::ReadLeftRunning()) {
        // A file whose reading did not end is left unread where it is; what the program keeps
        // is saved, and the read must not run on under the program's static destructors.
        std::fputs("quorlax: a file still being read was left where it is\n", stderr);
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}

}  // namespace quorlax
