/*
 * Turns the page in the graphic view into several pages: copies laid out on sheets, panels, or
 * separate jobs. A menu action enters Run, which builds a proposal from the session's last choice
 * and the table size, asks for options where the command has any, computes the new pages and swaps
 * them into the document's list. The last choice and the function that asks for options live in
 * function-local statics shared by later calls. The list can change while the options are asked
 * for, so the page's row is looked up again before anything is computed or replaced.
 */
#include "ui/frame/layout_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/job_list_rules.h"
#include "core/job/node_list.h"
#include "core/layout/layout_job_split.h"
#include "core/layout/layout_panels.h"
#include "core/layout/layout_sheet_note.h"
#include "core/layout/layout_step_repeat.h"
#include "core/platform/message.h"
#include "ui/dialogs/dlg_layout.h"
#include "ui/frame/main_frame.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

namespace {

// Returned by reference so that SetLayoutAsker can replace the function held here. The default
// writes to the choice only when the dialog is accepted, so a cancel leaves it as it was.
LayoutAsker& Asker() {
    static LayoutAsker asker = [](QWidget* parent, int commandId, LayoutChoice& choice) {
        CDlgLayout dialog(commandId, choice, parent);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        choice = dialog.Choice();
        return true;
    };
    return asker;
}

// The options last chosen, for the next time in this session.
LayoutChoice& LastChoice() {
    static LayoutChoice choice;
    return choice;
}

// 40 units make a millimetre, rounded to the nearest unit: 25.4 mm gives 1016.
int32_t Units(double mm) {
    return static_cast<int32_t>(std::lround(mm * 40.0));
}

// The choice to show for the page: sizes not chosen yet are the table's; the copies the page's,
// or as many as one sheet takes.
LayoutChoice Proposed(const COnePage& page) {
    LayoutChoice choice = LastChoice();
    const TableArea table = UsableTable(Settings());
    const double tableX = table.Known() ? table.x / 40.0 : 1000.0;
    const double tableY = table.Known() ? table.y / 40.0 : 1000.0;
    for (auto [value, fallback] : {std::pair{&choice.panelWidthMm, tableX},
                                   {&choice.panelLengthMm, tableY},
                                   {&choice.sheetWidthMm, tableX},
                                   {&choice.sheetLengthMm, tableY}}) {
        // Zero or less means not chosen yet. Rounding down keeps the proposal within the table:
        // 36020 units are 900.5 mm, proposed as 900.
        if (*value <= 0.0) {
            *value = std::floor(fallback);
        }
    }
    StepRepeatOptions sheet{Units(choice.sheetWidthMm), Units(choice.sheetLengthMm),
                            Units(choice.gapMm), 2};
    const int64_t fit =
        PlanStepRepeat(page.MaxX - page.MinX, page.MaxY - page.MinY, sheet).PerSheet();
    // The fit is clamped while still 64 bits wide, so a huge count cannot overflow the int. A page
    // too large for the sheet, with a fit of 0, still proposes 2.
    choice.copies = page.Copies > 1
                        ? page.Copies
                        : static_cast<int>(std::clamp<int64_t>(fit, 2, kMaxStepRepeatCopies));
    return choice;
}

// The pages that replace the page, or none with the reason shown.
// Step and repeat also gives each sheet's note.
std::vector<std::unique_ptr<COnePage>> Pieces(int commandId, const COnePage& page,
                                              const LayoutChoice& choice,
                                              std::vector<SheetNote>& notes) {
    std::string why;
    QString done;
    std::vector<std::unique_ptr<COnePage>> pages;
    if (commandId == kCmdSplitPanels) {
        PanelSplit split =
            SplitIntoPanels(page, {Units(choice.panelWidthMm), Units(choice.panelLengthMm),
                                   Units(choice.overlapMm), choice.marks});
        why = split.why;
        pages = std::move(split.pages);
        done = CMainFrame::tr("分成 %1 块(%2 × %3)")
                   .arg(pages.size())
                   .arg(split.grid.columns)
                   .arg(split.grid.rows);
    } else if (commandId == kCmdSplitJobs) {
        JobSplit split = SplitIntoJobs(page, static_cast<size_t>(kMaxJobNodes) - 1,
                                       Settings().SharpAngleCompensite.load() > 0);
        why = split.why;
        pages = std::move(split.pages);
        done = CMainFrame::tr("分成 %1 个任务").arg(pages.size());
    } else {
        StepRepeatOptions options{Units(choice.sheetWidthMm), Units(choice.sheetLengthMm),
                                  Units(choice.gapMm), choice.copies};
        options.nested = choice.nested;
        StepRepeat out = LayOutCopies(page, options);
        why = out.why;
        pages = std::move(out.pages);
        notes = std::move(out.notes);
        done = CMainFrame::tr("每张 %1 份, 共 %2 张").arg(out.perSheet).arg(out.sheets);
    }
    // A reason from the planner takes the place of the success text, which is built either way.
    if (!why.empty()) {
        ShowMessage(why, "Quorlax", MsgIcon::Information);
    } else {
        ShowNotice(done.toStdString());
    }
    return pages;
}

void Run(CMainFrame& frame, int commandId) {
    CQuorlaxDoc& doc = frame.Doc();
    const int chosen = frame.GraphicView()->CurrentPage();
    if (chosen < 0 || static_cast<size_t>(chosen) >= doc.pages.size()) {
        return;
    }
    // The page chosen, followed while the dialog is open: a job's end or a file taken meanwhile
    // changes the list and turns the view to its first page.
    const ListPageWatch watch(doc, chosen);
    LayoutChoice choice = Proposed(*doc.pages[static_cast<size_t>(chosen)]);
    // Splitting into jobs has no options to ask for, so it runs at once and leaves the remembered
    // choice alone.
    if (commandId != kCmdSplitJobs) {
        if (!Asker()(&frame, commandId, choice)) {
            return;
        }
        LastChoice() = choice;
    }
    const int shown = watch.Row();
    if (shown < 0) {
        return;
    }
    const auto index = static_cast<size_t>(shown);
    // Tested after the dialog, since a job may have started on this page while it was open.
    if (doc.WorkedIndex() == shown) {
        ShowMessage(CMainFrame::tr("正在加工的页面不能替换").toStdString(), "Quorlax",
                    MsgIcon::Information);
        return;
    }
    std::vector<SheetNote> notes;
    std::vector<std::unique_ptr<COnePage>> pages =
        Pieces(commandId, *doc.pages[index], choice, notes);
    if (pages.empty()) {
        return;
    }
    // Plain pointers are taken before the vector is moved away; moving a unique_ptr leaves its
    // page at the same address, so they can still be used for the notes.
    std::vector<const COnePage*> sheets;
    for (const auto& page : pages) {
        sheets.push_back(page.get());
    }
    {
        // The block ends the operator's step as soon as the replacement is done, before the notes
        // and the redraw.
        CQuorlaxDoc::OperatorStep step(doc);
        doc.ReplacePage(index, std::move(pages));
    }
    // The view shows each sheet's outline, used length and density.
    for (size_t i = 0; i < notes.size() && i < sheets.size(); ++i) {
        NoteSheet(*sheets[i], notes[i]);
    }
    frame.GraphicView()->ShowPage(shown);
    frame.GraphicView()->Redraw();
}

}  // namespace

void SetLayoutAsker(LayoutAsker asker) {
    // Initialised on the first call, before the assignment below, so it holds the default dialog;
    // an empty asker brings that back.
    static const LayoutAsker dialog = Asker();
    Asker() = asker ? std::move(asker) : dialog;
}

void AddLayoutMenu(CMainFrame& frame) {
    QMenu* menu = frame.menuBar()->addMenu(CMainFrame::tr("版面(&O)"));
    menu->setObjectName(QStringLiteral("layoutMenu"));
    const std::pair<int, QString> commands[] = {{kCmdStepRepeat, CMainFrame::tr("阵列复制...")},
                                                {kCmdSplitPanels, CMainFrame::tr("分块...")},
                                                {kCmdSplitJobs, CMainFrame::tr("拆分任务...")}};
    for (const auto& [id, text] : commands) {
        // CMainFrame::CommandAction searches the frame's direct children, so the frame has to be
        // the parent, not the menu.
        auto* action = new QAction(text, &frame);
        TagCommand(action, id);
        frame.addAction(action);
        menu->addAction(action);
        // The id is copied into the lambda because the array it refers to is gone once this
        // function returns.
        QObject::connect(action, &QAction::triggered, &frame,
                         [&frame, cmd = id] { Run(frame, cmd); });
    }
}

}  // namespace quorlax
