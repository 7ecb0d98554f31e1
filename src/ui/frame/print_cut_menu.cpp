#include "ui/frame/print_cut_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/printcut/print_cut.h"
#include "ui/dialogs/dlg_print_cut.h"
#include "ui/frame/main_frame.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

namespace {

PrintCutAsker& Asker() {
    static PrintCutAsker asker = [](QWidget* parent, int commandId, PrintCutChoice& choice) {
        CDlgPrintCut dialog(commandId, choice, parent);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        choice = dialog.Choice();
        return true;
    };
    return asker;
}

// The options last chosen, for the next time in this session.
PrintCutChoice& LastChoice() {
    static PrintCutChoice choice;
    return choice;
}

void Run(CMainFrame& frame, int commandId) {
    CQuorlaxDoc& doc = frame.Doc();
    if (doc.pages.empty()) {
        return;
    }
    PrintCutChoice choice = LastChoice();
    if (!Asker()(&frame, commandId, choice)) {
        return;
    }
    LastChoice() = choice;
    // The dialog is closed: the list may have changed while it was open.
    const int shown = frame.GraphicView()->CurrentPage();
    if (shown < 0 || static_cast<size_t>(shown) >= doc.pages.size()) {
        return;
    }
    CQuorlaxDoc::OperatorStep step(doc);
    CQuorlaxDoc::PageEdit edit = doc.EditPage(static_cast<size_t>(shown));
    size_t changed = 0;
    if (commandId == kCmdContourCut) {
        changed = AddContourCuts(*edit, choice.contour);
    } else if (commandId == kCmdWeeding) {
        changed = AddWeeding(*edit, choice.weeding);
    } else {
        changed = AddBridges(*edit, choice.bridges);
    }
    if (changed == 0) {
        edit.Discard();
        return;
    }
    edit.End();
    frame.GraphicView()->Redraw();
}

}  // namespace

void SetPrintCutAsker(PrintCutAsker asker) {
    static const PrintCutAsker dialog = Asker();
    Asker() = asker ? std::move(asker) : dialog;
}

void AddPrintCutMenu(CMainFrame& frame) {
    QMenu* menu = frame.menuBar()->addMenu(CMainFrame::tr("打印裁切(&P)"));
    menu->setObjectName(QStringLiteral("printCutMenu"));
    const std::pair<int, QString> commands[] = {{kCmdContourCut, CMainFrame::tr("轮廓切割线...")},
                                                {kCmdWeeding, CMainFrame::tr("排废框和排废线...")},
                                                {kCmdBridges, CMainFrame::tr("连接点...")}};
    for (const auto& [id, text] : commands) {
        auto* action = new QAction(text, &frame);
        TagCommand(action, id);
        frame.addAction(action);
        menu->addAction(action);
        QObject::connect(action, &QAction::triggered, &frame,
                         [&frame, cmd = id] { Run(frame, cmd); });
    }
}

}  // namespace quorlax
