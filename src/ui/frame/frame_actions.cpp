// The main window's commands: one QAction per command number, the menu, the toolbar and the
// accelerators.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/frame_handlers.h"
#include "core/frame/frame_rules.h"
#include "core/frame/job_list_rules.h"
#include "ui/dialogs/dlg_set_clr.h"
#include "ui/dialogs/dlg_set_dir.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/command_keys.h"
#include "ui/frame/frame_icons.h"
#include "ui/frame/layout_menu.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/nest_menu.h"
#include "ui/frame/print_cut_menu.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

// The number put on the action by TagCommand is what setTips reads back and what CommandAction
// finds it by when the menus and the toolbar are built. A null icon leaves the command with its
// text alone; the toolbar's eight commands all pass one.
QAction* CMainFrame::AddCommand(int id, const QString& text, const char* icon) {
    auto* action = new QAction(text, this);
    TagCommand(action, id);
    if (icon != nullptr) {
        action->setIcon(FrameIcon(QString::fromLatin1(icon)));
    }
    addAction(action);  // so that accelerators work whatever has the focus
    return action;
}

// Has to run before CreateMenus and CreateToolBar, which take their actions by number from those
// made here. The graphic view, the list view and the panel must exist by then, since their actions
// and buttons are asked for below.
void CMainFrame::CreateActions() {
    // Prompt and tooltip of the toolbar commands, separated by a line break.
    auto setTips = [](QAction* action, const QString& tips) {
        // With 添加plt文件, a line break and 添加, the status bar shows the first part and the tooltip
        // the second with the key after it. A text without a line break serves for both. The key
        // comes from CommandKeys and not from the action, whose shortcuts are set near the end of
        // this method.
        const QStringList parts = tips.split(QLatin1Char('\n'));
        action->setStatusTip(parts.value(0));
        action->setToolTip(
            WithKeyHint(parts.value(1, parts.value(0)), action->property("commandId").toInt()));
    };
    auto on = [this](QAction* action, auto slot) {
        connect(action, &QAction::triggered, this, slot);
    };

    QAction* a = AddCommand(kCmdAddPlotFile, tr("添加"), "add_file");
    setTips(a, tr("添加plt文件\n添加"));
    on(a, &CMainFrame::OnAddPlotFile);
    a = AddCommand(kCmdSaveList, tr("保存"), "save_list");
    setTips(a, tr("保存当前列表到一个plt文件\n保存"));
    on(a, &CMainFrame::OnSaveList);
    a = AddCommand(kCmdMachineParams, tr("设置机器参数"), "machine_params");
    setTips(a, tr("设置机器参数\n设置机器参数"));
    on(a, &CMainFrame::OnMachineParams);
    a = AddCommand(kCmdFitToView, tr("适合屏幕"), "fit_view");
    setTips(a, tr("适合屏幕\n适合屏幕"));
    connect(a, &QAction::triggered, this, [this] {
        GraphicView()->FitToView();
        GraphicView()->Redraw();
    });
    a = AddCommand(kCmdZoomToPage, tr("缩放到页面"));
    connect(a, &QAction::triggered, this, [this] {
        GraphicView()->ZoomToPage();
        GraphicView()->Redraw();
    });
    a = AddCommand(kCmdStartWork, tr("开始工作"));
    setTips(a, tr("开始工作\n开始工作"));
    on(a, &CMainFrame::OnStartWork);
    a = AddCommand(kCmdPauseWork, tr("暂停工作"));
    setTips(a, tr("暂停工作\n暂停工作"));
    connect(a, &QAction::triggered, this, [this] { Handlers().PauseCommand(); });
    a = AddCommand(kCmdCancelWork, tr("取消任务"));
    setTips(a, tr("取消任务\n取消任务"));
    connect(a, &QAction::triggered, this, [this] { Handlers().CancelCommand(); });
    a = AddCommand(kCmdHideWindow, tr("隐藏窗口"), "hide_window");
    setTips(a, tr("隐藏窗口\n隐藏窗口"));
    on(a, &CMainFrame::OnHideWindow);
    a = AddCommand(kCmdTogglePanel, tr("控制面板"), "panel");
    a->setCheckable(true);
    on(a, &CMainFrame::OnTogglePanel);
    a = AddCommand(kCmdReconnect, tr("重新连接"), "reconnect");
    connect(a, &QAction::triggered, this, [this] { Handlers().ReconnectCommand(); });
    a = AddCommand(kCmdParamManual, tr("参数说明(&M)"));
    on(a, &CMainFrame::OnParamManual);

    connect(AddCommand(kCmdDisplaySettings, tr("显示设置(&D)")), &QAction::triggered, this, [this] {
        CDlgSetClr dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            SettingsChanged();
        }
        GraphicView()->Redraw();
        update();
    });
    connect(AddCommand(kCmdSoftwareSettings, tr("软件设置(&S)")), &QAction::triggered, this,
            [this] {
                CDlgSetDir dialog(this);
                if (dialog.exec() == QDialog::Accepted) {
                    SettingsChanged();
                }
            });
    on(AddCommand(kCmdWatchedFolders, tr("监视文件夹...")), &CMainFrame::OnWatchedFolders);

    auto* languages = new QActionGroup(this);
    // The group unchecks nothing by itself, and Qt flips the mark of a checkable action at each
    // click, even on the language already in force. The slots below therefore end in
    // UpdateCommandStates.
    languages->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    const std::pair<int, int> languageCommands[] = {{kCmdLanguageChinese, 0},
                                                    {kCmdLanguageEnglish, 1}};
    for (const auto& [id, language] : languageCommands) {
        a = AddCommand(
            id, id == kCmdLanguageChinese ? QStringLiteral("简体中文") : QStringLiteral("English"));
        a->setCheckable(true);
        languages->addAction(a);
        // The value is copied into the slot under a new name: the slot runs long after the loop,
        // and a structured binding cannot be captured by its own name before C++20.
        connect(a, &QAction::triggered, this, [this, lang = language] {
            Handlers().LanguageCommand(lang);
            SettingsChanged();
            UpdateCommandStates();
        });
    }
    const std::pair<int, int> connectionCommands[] = {{kCmdConnectUsb, 0}, {kCmdConnectNet, 1}};
    for (const auto& [id, viaNet] : connectionCommands) {
        a = AddCommand(id, id == kCmdConnectUsb ? QStringLiteral("USB") : tr("网线"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, net = viaNet] {
            Handlers().ConnectionCommand(net);
            SettingsChanged();
            UpdateCommandStates();
        });
    }

    // The command number is all that tells the test plots apart in the handler. CreateMenus walks
    // the same table, so an entry added there gets its action and its menu line together.
    for (const TestPlotEntry& e : kTestPlots) {
        connect(AddCommand(e.commandId, QString::fromLatin1(e.name)), &QAction::triggered, this,
                [this, id = e.commandId] { Handlers().TestPlotCommand(id); });
    }
    a = AddCommand(kCmdOpenArchive, tr("打开任务列表..."));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    on(a, &CMainFrame::OnOpenArchive);
    on(AddCommand(kCmdHeldJobs, tr("保留的作业...")), &CMainFrame::OnHeldJobs);
    on(AddCommand(kCmdWorkLog, tr("工作日志")), &CMainFrame::OnWorkLog);
    a = AddCommand(kCmdAbout, tr("关于 Quorlax(&A)..."), "about");
    a->setToolTip(tr("关于 Quorlax"));
    on(a, &CMainFrame::OnAbout);
    connect(AddCommand(kCmdExit, tr("退出(&X)")), &QAction::triggered, this, &QWidget::close);

    // Makes undo, redo and the two paging commands, which the loop over CommandKeys further down
    // uses without a null check, so this call cannot move below that loop.
    CreateEditActions();

    // Accelerators of the graphic view's commands; the view does the work.
    const std::pair<int, QKeySequence> viewKeys[] = {
        {kCmdReverse, QKeySequence(Qt::Key_F)},
        {kCmdOptimiseDirection, QKeySequence(Qt::Key_O)},
        {kCmdToFullCut, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {kCmdToHalfCut, QKeySequence(Qt::CTRL | Qt::Key_H)}};
    for (const auto& [id, keys] : viewKeys) {
        // Qt treats one key on two enabled actions of a window as ambiguous and triggers neither,
        // so a second action is made only where the view's own does not carry the key.
        QAction* viewAction = GraphicView()->CommandAction(id);
        // The view's own action already answers these keys when it carries them.
        if (viewAction != nullptr && viewAction->shortcut() == keys) {
            continue;
        }
        a = AddCommand(id, viewAction != nullptr ? viewAction->text() : QString::number(id));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, cmd = id] { ForwardToView(cmd); });
    }

    // setShortcuts replaces the whole list: a command may have several keys, and an empty list
    // leaves it none. Each number here must have gone through AddCommand already, as
    // CommandAction's result is used unchecked.
    for (int id : {kCmdAddPlotFile, kCmdStartWork, kCmdPauseWork, kCmdCancelWork, kCmdFitToView,
                   kCmdZoomToPage, kCmdUndo, kCmdRedo, kCmdNextPage, kCmdPreviousPage}) {
        CommandAction(id)->setShortcuts(CommandKeys(id));
    }
    // The panel's buttons of these commands tell their keys too, and the commands (keys, menus,
    // the tray's menu) are enabled with the buttons.
    for (int id : {kCmdStartWork, kCmdPauseWork, kCmdCancelWork}) {
        if (QWidget* button = panel_->Control(id)) {
            // The hint is appended to the tip the button has, so a second run would show the key
            // twice. For the start button CJobFeedback later sets the whole tip anew.
            button->setToolTip(WithKeyHint(button->toolTip(), id));
        }
        panel_->EnableWithButton(CommandAction(id), id);
    }
    // The list reads its Delete key itself; its menu shows the key.
    if (QAction* del = listView_->CommandAction(kCmdListDelete)) {
        // Qt shows what follows a tab in the shortcut column of a menu without registering a key,
        // so the key press still reaches the list.
        del->setText(del->text() + QLatin1Char('\t') +
                     CommandKeys(kCmdListDelete).value(0).toString(QKeySequence::NativeText));
    }
}

// Undo and redo follow the document's history through its change callback; paging starts from the
// page the graphic view shows. The actions have no keys yet: CreateActions sets them after this
// returns.
void CMainFrame::CreateEditActions() {
    EditHistory& history = Doc().History();
    QAction* undo = AddCommand(kCmdUndo, tr("撤销"));
    QAction* redo = AddCommand(kCmdRedo, tr("重做"));
    auto run = [this](bool back) {
        if (UndoListStep(Doc(), back)) {
            GraphicView()->Redraw();
        }
    };
    connect(undo, &QAction::triggered, this, [run] { run(true); });
    connect(redo, &QAction::triggered, this, [run] { run(false); });
    auto states = [undo, redo, &history] {
        undo->setEnabled(history.CanUndo());
        redo->setEnabled(history.CanRedo());
    };
    history.SetOnChange(states);
    // A new action starts enabled and the callback waits for a change, so the first state is set
    // by hand.
    states();

    // Paging through the list: the list's selection follows the page shown.
    auto page = [this](int step) {
        const int count = static_cast<int>(Doc().pages.size());
        // Leaving early on an empty list is required: with a count of 0 the upper bound would be
        // -1, below the lower one, which std::clamp does not allow.
        if (count == 0) {
            return;
        }
        // The page number is brought into range before the step as well as after it. With 3 pages,
        // a view still at 7 counts as 2, and a step back shows 1; from 2 a step forward stays at
        // 2.
        const int shown = std::clamp(GraphicView()->CurrentPage(), 0, count - 1);
        const int next = std::clamp(shown + step, 0, count - 1);
        JobList()->SelectRow(next);
        GraphicView()->ShowPage(next);
        GraphicView()->Redraw();
    };
    connect(AddCommand(kCmdNextPage, tr("下一页")), &QAction::triggered, this, [page] { page(1); });
    connect(AddCommand(kCmdPreviousPage, tr("上一页")), &QAction::triggered, this,
            [page] { page(-1); });
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menu128"));
    // Must stay the first menu of the bar: CFileIntake finds it by that place.
    QMenu* file = bar->addMenu(tr("文件(&F)"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // The toolbar's add command and the job-list archive, also where a file is looked for.
    file->addAction(CommandAction(kCmdAddPlotFile));
    file->addAction(CommandAction(kCmdOpenArchive));
    // CFileIntake puts the recent files above the first separator of this menu, so this one also
    // fixes their place.
    file->addSeparator();
    testPlotMenu_ = file->addMenu(tr("打开调机文件"));
    for (const TestPlotEntry& e : kTestPlots) {
        testPlotMenu_->addAction(CommandAction(e.commandId));
    }
    file->addAction(CommandAction(kCmdHeldJobs));
    file->addAction(CommandAction(kCmdWorkLog));
    file->addSeparator();
    file->addAction(CommandAction(kCmdExit));

    QMenu* edit = bar->addMenu(tr("编辑(&E)"));
    edit->setObjectName(QStringLiteral("editMenu"));
    edit->addAction(CommandAction(kCmdUndo));
    edit->addAction(CommandAction(kCmdRedo));

    QMenu* view = bar->addMenu(tr("视图(&V)"));
    view->setObjectName(QStringLiteral("viewMenu"));
    view->addAction(CommandAction(kCmdFitToView));
    view->addAction(CommandAction(kCmdZoomToPage));
    view->addAction(CommandAction(kCmdPreviousPage));
    view->addAction(CommandAction(kCmdNextPage));

    AddPrintCutMenu(*this);
    AddLayoutMenu(*this);
    AddNestMenu(*this);

    QMenu* settings = bar->addMenu(tr("设置(&S)"));
    QMenu* connection = settings->addMenu(tr("连接方式"));
    connection->addAction(CommandAction(kCmdConnectUsb));
    connection->addAction(CommandAction(kCmdConnectNet));
    settings->addAction(CommandAction(kCmdSoftwareSettings));
    settings->addAction(CommandAction(kCmdWatchedFolders));
    // CJobFeedback looks for the menus holding this action and inserts the head marker's command
    // above it, so the action has to be in the menu before that object is made.
    settings->addAction(CommandAction(kCmdDisplaySettings));
    settings->addAction(CommandAction(kCmdParamManual));

    QMenu* language = bar->addMenu(QStringLiteral("Language(&L)"));
    language->addAction(CommandAction(kCmdLanguageChinese));
    language->addAction(CommandAction(kCmdLanguageEnglish));

    QMenu* help = bar->addMenu(tr("帮助(&H)"));
    help->addAction(CommandAction(kCmdAbout));

    // The states in these four are refreshed each time one of them opens. The edit menu needs no
    // such refresh for undo and redo, which the history's callback keeps up to date.
    for (QMenu* menu : {file, settings, language, help}) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar(tr("工具栏"));
    toolBar_->setObjectName(QStringLiteral("toolbar128"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(kToolbarIconWidth, kToolbarIconHeight));
    const int order[] = {kCmdAddPlotFile, kCmdSaveList,    kCmdReconnect,  kCmdMachineParams,
                         kCmdFitToView,   kCmdTogglePanel, kCmdHideWindow, kCmdAbout};
    bool first = true;
    for (int id : order) {
        // A separator goes before each button but the first: eight commands get seven separators,
        // none at either end.
        if (!first) {
            toolBar_->addSeparator();
        }
        first = false;
        toolBar_->addAction(CommandAction(id));
    }
}

}  // namespace quorlax
