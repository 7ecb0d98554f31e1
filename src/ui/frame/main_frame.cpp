#include "ui/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <thread>

#include "core/app/launch_files.h"
#include "core/app/settings.h"
#include "core/app/watched_folders.h"
#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/frame_rules.h"
#include "core/link/link_state.h"
#include "core/link/status_thread.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "core/platform/work_log.h"
#include "ui/dialogs/dlg_mac_para.h"
#include "ui/dialogs/dlg_set_clr.h"
#include "ui/dialogs/dlg_set_dir.h"
#include "ui/dialogs/dlg_watched_folders.h"
#include "ui/dialogs/dlg_work_log.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/about_box.h"
#include "ui/frame/file_intake.h"
#include "ui/frame/frame_icons.h"
#include "ui/frame/intake_reader.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/plan_command.h"
#include "ui/frame/recovery_keeper.h"
#include "ui/frame/send_progress.h"
#include "ui/platform/qt_platform.h"
#include "ui/platform/thread_post.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"
#include "ui/widgets/file_dialog.h"

namespace quorlax {

CMainFrame::CMainFrame(QWidget* parent) : CMainFrame(Options{}, parent) {}

CMainFrame::CMainFrame(Options options, QWidget* parent)
    : QMainWindow(parent), doc_(std::make_unique<CQuorlaxDoc>()) {
    setWindowTitle(QStringLiteral("Quorlax"));
    setWindowIcon(ApplicationIcon());
    resize(800, 600);
    runner_ = std::make_unique<CJobRunner>(*doc_, static_cast<JobRunnerListener*>(this));
    handlers_ = std::make_unique<CFrameHandlers>(*doc_, *runner_, static_cast<FrameViews&>(*this));

    events_ = new QtMainWindowEvents(this);
    connect(events_, &QtMainWindowEvents::jobDone, this, [this](int code) {
        feedback_->JobEnding(code);
        handlers_->OnJobDone(code);
        feedback_->JobEnded();
        progress_->EndJob();
        UpdateCommandStates();
    });
    // The files of the data directory and of the add-file command are read beside this thread,
    // so that a large file does not stop the window; this thread only adds their pages.
    intakeReader_ = new CIntakeReader(
        *handlers_,
        [this](int taken) {
            // The scan deleted the files it took, so their pages are written at once.
            if (taken > 0 && recovery_ != nullptr) {
                recovery_->Flush();
            }
        },
        this);
    handlers_->SetIntakeReader(intakeReader_);
    ReloadWatchedFolders();
    connect(events_, &QtMainWindowEvents::scanDataDir, this, [this] {
        handlers_->OnScanDataDir();
        ShowDataDirState();
    });
    connect(events_, &QtMainWindowEvents::machineReady, this, [this] {
        handlers_->OnMachineReady();
        if (runner_->JobThreadExists()) {
            feedback_->JobStarted();
            progress_->BeginJob();
            UpdateCommandStates();
        }
    });

    // Notices may come from any thread; they are shown on this one, and still reach whoever
    // heard them before (standard error, a test).
    notices_ = new CThreadPost(this);
    previousNotices_ = SetNoticeHandler([this](const std::string& text, NoticeLevel level) {
        notices_->Post([this, t = QString::fromStdString(text),
                        warning = level == NoticeLevel::Warning] { ShowNoticeNow(t, warning); });
        if (previousNotices_) {
            previousNotices_(text, level);
        }
    });

    CreateDockAndViews();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    intake_ = new CFileIntake(*this);
    progress_ = new CSendProgress(statusBar());
    statusBar()->addPermanentWidget(progress_);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->installEventFilter(this);
    // A status text that replaced the notice or cleared it takes the notice's tooltip with it.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& shown) {
        if (shown != noticeShown_ && !promptOverNotice_) {
            notice_.clear();
            noticeShown_.clear();
            statusBar()->setToolTip(shown);
        }
    });
    feedback_ = new CJobFeedback(*this);
    AddPlanCommands(*this);
    UpdateCommandStates();

    if (options.startStatusThread) {
        StartStatusThread();
    }
    Settings().SetPolling(1);
}

CMainFrame::~CMainFrame() {
    Shutdown();
    doc_->History().SetOnChange(nullptr);
    // The panes and the recovery copy's keeper use the document and the runner, which go before
    // the window's children would.
    delete recovery_;
    recovery_ = nullptr;
    delete feedback_;
    delete panelDock_;
    delete splitter_;
}

void CMainFrame::CreateDockAndViews() {
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("mainSplitter"));
    listView_ = new CMyListView(*doc_, splitter_);
    view_ = new CQuorlaxView(*doc_, splitter_);
    splitter_->addWidget(listView_);
    splitter_->addWidget(view_);
    splitter_->setSizes({kJobListHeight, height() - kJobListHeight});
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    listView_->SetGraphicView(view_);

    panelDock_ = new QDockWidget(this);
    panelDock_->setObjectName(QStringLiteral("controlPanelDock"));
    panelDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    panelDock_->setTitleBarWidget(new QWidget(panelDock_));
    panel_ = new CMyDlgBar(*runner_, panelDock_);
    panel_->setMinimumWidth(kPanelMinWidth);
    panelDock_->setWidget(panel_);
    addDockWidget(Qt::RightDockWidgetArea, panelDock_);
    connect(panel_, &CMyDlgBar::CommandRequested, this, &CMainFrame::RunCommand);
}

QAction* CMainFrame::CommandAction(int id) const {
    if (QAction* own = findChild<QAction*>(CommandName(id), Qt::FindDirectChildrenOnly)) {
        return own;
    }
    return listView_->CommandAction(id);
}

void CMainFrame::RunCommand(int id) {
    RefreshWorkCommands();
    if (QAction* action = CommandAction(id)) {
        action->trigger();
    }
}

void CMainFrame::RefreshWorkCommands() {
    if (panel_ != nullptr) {
        panel_->RefreshCommands();
    }
}

QStringList CMainFrame::AddFileFilters() {
    return {tr("所有绘图文件(*.plt *.dxf *.svg *.svgz *.pdf *.ai *.eps *.ps)"), tr("HP-GL(*.plt)"),
            tr("All file(*.*)")};
}

QString CMainFrame::ChooseFile(int commandId) {
    if (chooseFile_) {
        return chooseFile_(commandId);
    }
    // The design's filter texts as they stand: the dialog reads the patterns from them.
    switch (commandId) {
        case kCmdAddPlotFile:
            return ChooseFiles(commandId).value(0);
        case kCmdHeldJobs: {
            const QString dir = QString::fromStdString(HeldDir(Settings().AppDir));
            QDir().mkpath(dir);
            return AskForFiles(this, tr("保留的作业"), dir,
                               {tr("保留的作业") + QStringLiteral(" (*") +
                                    QString::fromLatin1(kHeldFileSuffix) + QLatin1Char(')'),
                                tr("All file(*.*)")},
                               false)
                .value(0);
        }
        case kCmdSaveList:
            return AskForSaveFile(this, QString(), QString(),
                                  {tr("HP-GL(*.plt)"), tr("All file(*.*)")});
        default:
            return QFileDialog::getOpenFileName(this);
    }
}

QStringList CMainFrame::ChooseFiles(int commandId) {
    if (chooseFiles_) {
        return chooseFiles_(commandId);
    }
    if (chooseFile_) {
        const QString one = chooseFile_(commandId);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    return AskForFiles(this, QString(), QString(), AddFileFilters(), true);
}

RecoveryRestore CMainFrame::KeepRecoveryCopy(const std::string& path) {
    handlers_->SetIntakeSafety(nullptr);
    delete recovery_;
    // Kept from before the restore, so that the restored pages are written as this run's copy.
    recovery_ = new CRecoveryKeeper(*doc_, path, this);
    // A file of the data directory goes once its pages are in the copy; while the copy cannot
    // be written, no file is taken.
    recovery_->SetOnWritten([this] { handlers_->DeleteSafeFiles(); });
    handlers_->SetIntakeSafety(recovery_);
    const RecoveryRestore restored = RestoreRecoveryFile(path, *doc_);
    if (restored.pages > 0) {
        // The first restored page may be the one the machine was working when the run ended:
        // automatic work starts it only after the operator confirms on the machine.
        Settings().NextStartConfirm = 1;
        ShowJobList();
    }
    return restored;
}

void CMainFrame::ShowDataDirState() {
    const bool missing = handlers_->DataDirMissing();
    if (missing == dataDirMissingShown_) {
        return;
    }
    dataDirMissingShown_ = missing;
    if (missing) {
        // Otherwise an operator waiting for dropped files would see nothing happen, and no why.
        statusBar()->showMessage(
            QString::fromUtf8(PickText("数据目录不存在，不会接收新文件：",
                                       "The data directory does not exist; no files are taken: ")) +
            QString::fromStdString(Settings().DataDir));
    } else {
        statusBar()->clearMessage();
    }
}

void CMainFrame::ShowJobList() {
    listView_->RefreshList();
    view_->ShowPage(0);
    view_->Redraw();
}

void CMainFrame::ShowFirstPage() {
    ShowJobList();
}

void CMainFrame::SendProgress(int64_t sent, int64_t total) {
    progress_->ReportSent(sent, total);
}

void CMainFrame::OnAddPlotFile() {
    const QStringList paths = ChooseFiles(kCmdAddPlotFile);
    if (paths.isEmpty()) {
        handlers_->AddPlotFileCommand(std::string());  // the list is shown anew all the same
        return;
    }
    // Each file through the same sequence, in the order chosen.
    for (const QString& path : paths) {
        intake_->Remember(path);
        handlers_->AddPlotFileCommand(path.toStdString());
    }
}

void CMainFrame::OnSaveList() {
    const QString chosen = ChooseFile(kCmdSaveList);
    if (chosen.isEmpty()) {
        return;
    }
    handlers_->SaveListCommand(chosen.toStdString());  // the writer reports its failures
}

void CMainFrame::OnMachineParams() {
    handlers_->MachineParamsCommand([this] {
        CDlgMacPara dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            SettingsChanged();
        }
    });
    // Another data directory may now be one of the watched folders, or hold one.
    ReloadWatchedFolders();
    update();
}

void CMainFrame::OnWatchedFolders() {
    CDlgWatchedFolders dialog(handlers_->WatchedFolderList(), this);
    if (dialog.exec() == QDialog::Accepted) {
        ReloadWatchedFolders();
    }
}

void CMainFrame::ReloadWatchedFolders() {
    const WatchedFolders loaded = LoadWatchedFolders(Settings().AppDir, Settings().DataDir);
    handlers_->SetWatchedFolders(loaded.folders);
    if (!loaded.refused.empty()) {
        ShowNotice(tr("不监视的文件夹：").toStdString() + FolderRefusalsText(loaded.refused),
                   NoticeLevel::Warning);
    }
}

void CMainFrame::SettingsChanged() {
    // Written at once, so that a crash loses no setting the operator chose.
    SaveSettingsReporting();
}

void CMainFrame::OnHeldJobs() {
    const QString path = ChooseFile(kCmdHeldJobs);
    if (!path.isEmpty()) {
        handlers_->OpenArchiveCommand(path.toStdString());
    }
}

void CMainFrame::OnWorkLog() {
    std::string path = WorkLog().Path();
    if (path.empty()) {
        path = Settings().AppDir + "log/" + CWorkLog::kFileName;
    }
    // One window, shown again when asked again; it follows the file while it lives.
    auto* window = findChild<CDlgWorkLog*>();
    if (window == nullptr) {
        window = new CDlgWorkLog(QString::fromStdString(path), this);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void CMainFrame::ShowNoticeNow(const QString& text, bool warning) {
    // Red for what went wrong; the next notice takes the colour of its own kind.
    statusBar()->setStyleSheet(warning ? QStringLiteral("QStatusBar { color: #c00000; }")
                                       : QString());
    notice_ = text;
    ShowNoticeText();
    if (tray_ != nullptr && tray_->isVisible()) {
        tray_->showMessage(QStringLiteral("Quorlax"), text,
                           warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
    }
}

void CMainFrame::ShowNoticeText() {
    QStatusBar* bar = statusBar();
    // The message has the room left of the first widget beside it.
    int room = bar->width();
    for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible() && w->x() > 0 && w->x() < room) {
            room = w->x();
        }
    }
    room -= 2 * bar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + 12;
    const QString shown =
        bar->fontMetrics().elidedText(notice_, Qt::ElideRight, std::max(room, 40));
    noticeShown_ = shown;
    bar->showMessage(shown);
    // A notice cut to the room it has stays whole in the tooltip.
    bar->setToolTip(notice_);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip && !notice_.isEmpty()) {
        // A menu's or the toolbar's prompt lasts while its command is pointed at; then the
        // notice ("正在加工：...", a job's end) is shown again.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty()) {
            ShowNoticeText();
        } else {
            promptOverNotice_ = true;
            statusBar()->showMessage(tip);
            promptOverNotice_ = false;
        }
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusBar() && event->type() == QEvent::Resize && !notice_.isEmpty() &&
        !statusBar()->currentMessage().isEmpty()) {
        ShowNoticeText();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnStartWork() {
    handlers_->StartCommand();
    if (runner_->JobThreadExists()) {
        feedback_->JobStarted();
        progress_->BeginJob();
        UpdateCommandStates();
    }
}

void CMainFrame::OnHideWindow() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the hidden window could not be brought back.
        statusBar()->showMessage(QString::fromUtf8(PickText("没有系统托盘，窗口不能隐藏",
                                                            "No system tray: the window stays")),
                                 5000);
        return;
    }
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(ApplicationIcon(), this);
        tray_->setToolTip(tr("计划任务提醒"));
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    TrayMessage(kTrayIconId, reason == QSystemTrayIcon::DoubleClick
                                                 ? kTrayDoubleClick
                                                 : kTrayDoubleClick - 1);
                });
        tray_->setContextMenu(feedback_->TrayMenu());
    }
    tray_->show();
    hide();
}

int CMainFrame::TrayMessage(int iconId, int mouseMessage) {
    const TrayAnswer answer = HandleTrayMessage(iconId, mouseMessage);
    if (answer.restore) {
        RestoreToFront();
    }
    return answer.result;
}

void CMainFrame::RestoreToFront() {
    if (tray_ != nullptr) {
        tray_->hide();
    }
    // Un-minimised, it comes back as it was before (maximised or not).
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CMainFrame::OnTogglePanel() {
    panelShown_ = panelShown_ != 0 ? 0 : 1;
    panelDock_->setVisible(panelShown_ != 0);
    UpdateCommandStates();
}

void CMainFrame::OnParamManual() {
    const std::string path = ParameterManualPath(Settings().LcdLanguage, Settings().AppDir);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
        ShowMessage(PickText("没有可以打开 PDF 文件的程序，说明书在：",
                             "No program to open PDF files is installed; the manual is at: ") +
                        path,
                    "Quorlax", MsgIcon::Warning);
    }
}

void CMainFrame::OnOpenArchive() {
    const QString path = ChooseFile(kCmdOpenArchive);
    if (path.isEmpty()) {
        return;
    }
    // Anything not a job list is read as a plot file: offered to be added, not refused.
    if (LaunchFileKindOf(path.toStdString()) == LaunchFileKind::PlotFile) {
        if (ShowMessage(PickText("这是绘图文件，不是任务列表。是否把它添加到列表？",
                                 "This is a plot file, not a job list. Add it to the list?"),
                        "Quorlax", MsgIcon::Question, MsgButtons::OkCancel) == MsgResult::Ok) {
            intake_->Remember(path);
            handlers_->AddPlotFileCommand(path.toStdString());
        }
        return;
    }
    handlers_->OpenArchiveCommand(path.toStdString());
}

void CMainFrame::OnAbout() {
    CAboutBox box(this);
    box.exec();
}

void CMainFrame::ForwardToView(int id) {
    if (QAction* action = view_->CommandAction(id)) {
        action->trigger();
    }
}

void CMainFrame::UpdateCommandStates() {
    const CheckInputs in{SetDisp().Language, Settings().ConnectViaNet, panelShown_};
    for (int id : {kCmdLanguageChinese, kCmdLanguageEnglish, kCmdConnectUsb, kCmdConnectNet,
                   kCmdTogglePanel}) {
        CommandAction(id)->setChecked(CommandChecked(id, in));
    }
    const bool job = runner_->JobThreadExists();
    for (int id : {kCmdConnectUsb, kCmdConnectNet, kCmdReconnect, kCmdAlignToMarks}) {
        CommandAction(id)->setEnabled(CommandEnabled(id, job));
    }
}

void CMainFrame::CloseWithoutAsking() {
    closeWithoutAsking_ = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // No page starts while the operator is asked or told: it could be held at exit and worked.
    CJobRunner::StartHold hold(*runner_);
    if (!closeWithoutAsking_ && !handlers_->ConfirmClose()) {
        event->ignore();
        return;
    }
    // The pages still in the list are kept for the next run; the operator closing the window
    // is told where, a program ended by a signal writes it to the log and standard error.
    if (const std::string held = runner_->HoldAtExit(&keptAtExit_); !held.empty()) {
        if (closeWithoutAsking_) {
            ShowNotice(held);
        } else {
            ShowMessage(held, "Quorlax", MsgIcon::Information);
        }
    }
    handlers_->Close();
    if (tray_ != nullptr) {
        tray_->hide();
    }
    event->accept();
}

void CMainFrame::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    SetNoticeHandler(previousNotices_);
    events_->Detach();
    // A file read meanwhile is not taken: it stays where it is, for the next run.
    intakeReader_->Stop();
    handlers_->SetIntakeReader(nullptr);
    runner_->Close();
    // A worker thread may be blocked delivering an event or a message box to this thread, so
    // this thread keeps handling its queue while it waits for them to end.
    std::atomic<bool> done{false};
    std::thread waiter([&done, this] {
        StopStatusThread();
        runner_->WaitForJobThread();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    waiter.join();
}

}  // namespace quorlax
