#pragma once

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "core/document/recovery.h"
#include "core/frame/frame_handlers.h"
#include "core/job/job_runner.h"
#include "core/platform/message.h"

class QAction;
class QDockWidget;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;

namespace quorlax {

class CFileIntake;
class CIntakeReader;
class CJobFeedback;
class CMyDlgBar;
class CMyListView;
class CQuorlaxDoc;
class CQuorlaxView;
class CRecoveryKeeper;
class CSendProgress;
class CThreadPost;
class QtMainWindowEvents;

// The main window: toolbar, menus, the job list (200 px high) above the graphic view, the control
// panel docked on the right and a one-pane status bar. It owns the document and the job runner,
// turns commands into calls on them and handles the worker threads' events. What needs no widget
// lives in CFrameHandlers.
class CMainFrame : public QMainWindow, private FrameViews, private JobRunnerListener {
    Q_OBJECT
  public:
    struct Options {
        bool startStatusThread = true;
    };
    explicit CMainFrame(QWidget* parent = nullptr);
    explicit CMainFrame(Options options, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuorlaxDoc& Doc() { return *doc_; }
    CJobRunner& Runner() { return *runner_; }
    CFrameHandlers& Handlers() { return *handlers_; }
    QSplitter* Splitter() const { return splitter_; }
    CMyListView* JobList() const { return listView_; }
    CQuorlaxView* GraphicView() const { return view_; }
    QDockWidget* PanelDock() const { return panelDock_; }
    QToolBar* ToolBar() const { return toolBar_; }
    CSendProgress* Progress() const { return progress_; }
    // Files from the desktop: command line, second start, drops, recent files.
    CFileIntake* Intake() const { return intake_; }
    // The head, the worked part, job notices, the tray menu and the modes in force.
    CJobFeedback* Feedback() const { return feedback_; }

    // Every command of the window by its number (menus, toolbar, accelerators, list commands).
    QAction* CommandAction(int id) const;
    // Runs a command by number, as its menu item or button would.
    void RunCommand(int id);
    // Enables start, pause and cancel by the machine's state now, not at the panel's last refresh.
    void RefreshWorkCommands();

    // Chooses the file a command works on (261, 262, 57601); an empty string means cancelled.
    // File dialogs by default; tests put their own in place.
    using FileChooser = std::function<QString(int commandId)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The add-file command (261) takes several files at once, added one after the other in the
    // order given; a file dialog by default, else the single chooser's one file.
    using FilesChooser = std::function<QStringList(int commandId)>;
    void SetFilesChooser(FilesChooser chooser) { chooseFiles_ = std::move(chooser); }
    // The filters of the add-file dialog: every drawing the readers take first, then the
    // plot files and every file.
    static QStringList AddFileFilters();

    // The notification icon's message (icon id, mouse message); its result.
    int TrayMessage(int iconId, int mouseMessage);
    // Brings the window back to the front (second start, tray).
    void RestoreToFront();
    // Appends the pages of the recovery copy at path that a previous run left (see
    // RestoreRecoveryFile) and keeps the copy from now on, written after every change.
    RecoveryRestore KeepRecoveryCopy(const std::string& path);
    CRecoveryKeeper* Recovery() const { return recovery_; }
    // False when the pages left in the list at the close could not all be held.
    bool KeptAtExit() const { return keptAtExit_; }

    // Closes without asking (the process is told to end); the machine keeps its job.
    void CloseWithoutAsking();
    // Ends what runs beside the window: stops taking worker-thread events, stops the status
    // thread and waits for the job thread, handling the window thread's queue meanwhile so that
    // a worker thread blocked on it can finish. Idempotent; also done by the destructor.
    void Shutdown();

    static constexpr int kJobListHeight = 200;
    static constexpr int kPanelMinWidth = 220;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // FrameViews
    void ShowJobList() override;
    // JobRunnerListener
    void ShowFirstPage() override;
    void SendProgress(int64_t sent, int64_t total) override;

    void CreateActions();
    // Undo, redo and paging, and their menus' states.
    void CreateEditActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateDockAndViews();
    QAction* AddCommand(int id, const QString& text, const char* icon = nullptr);
    void UpdateCommandStates();
    QString ChooseFile(int commandId);
    QStringList ChooseFiles(int commandId);
    // The notice shown, cut to the status bar's room with "…" (the whole of it in the tooltip).
    void ShowNoticeText();

    void OnAddPlotFile();
    void OnSaveList();
    void OnMachineParams();
    void OnStartWork();
    void OnHideWindow();
    void OnTogglePanel();
    void OnParamManual();
    void OnOpenArchive();
    void OnHeldJobs();
    void OnWorkLog();
    // Settings > Watched folders: the dialog, then the folders read again.
    void OnWatchedFolders();
    // Reads folders.ini into the handlers; refused folders are told in the status bar.
    void ReloadWatchedFolders();
    // A setting was changed in a dialog or a menu.
    void SettingsChanged();
    void ShowNoticeNow(const QString& text, bool warning);
    void OnAbout();
    void ForwardToView(int id);
    // Tells in the status bar while the data directory is missing.
    void ShowDataDirState();

    std::unique_ptr<CQuorlaxDoc> doc_;
    std::unique_ptr<CJobRunner> runner_;
    std::unique_ptr<CFrameHandlers> handlers_;
    QtMainWindowEvents* events_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CMyListView* listView_ = nullptr;
    CQuorlaxView* view_ = nullptr;
    QDockWidget* panelDock_ = nullptr;
    CMyDlgBar* panel_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    CSendProgress* progress_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    CRecoveryKeeper* recovery_ = nullptr;
    CFileIntake* intake_ = nullptr;
    CJobFeedback* feedback_ = nullptr;
    CIntakeReader* intakeReader_ = nullptr;
    QMenu* testPlotMenu_ = nullptr;
    FileChooser chooseFile_;
    FilesChooser chooseFiles_;
    QString notice_;
    QString noticeShown_;
    // Set while a command's prompt is shown over the notice, which it does not replace.
    bool promptOverNotice_ = false;
    NoticeHandler previousNotices_;
    CThreadPost* notices_ = nullptr;
    int panelShown_ = 1;
    bool closeWithoutAsking_ = false;
    bool shutDown_ = false;
    bool keptAtExit_ = true;
    bool dataDirMissingShown_ = false;
};

}  // namespace quorlax
