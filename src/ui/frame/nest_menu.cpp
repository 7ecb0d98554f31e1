#include "ui/frame/nest_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/job/job_runner.h"
#include "core/layout/layout_parts.h"
#include "core/layout/layout_sheet_note.h"
#include "core/layout/nesting.h"
#include "core/platform/message.h"
#include "ui/dialogs/dlg_nest.h"
#include "ui/frame/main_frame.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

namespace {

NestAsker& Asker() {
    static NestAsker asker = [](QWidget* parent, NestChoice& choice) {
        CDlgNest dialog(choice, parent);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        choice = dialog.Choice();
        return true;
    };
    return asker;
}

NestChoice& LastChoice() {
    static NestChoice choice;
    return choice;
}

std::string Summary(const std::vector<LayoutPart>& parts, const LayoutResult& result) {
    char line[256];
    std::snprintf(line, sizeof line,
                  PickText("排版：%zu 张，最后一张用长 %.1f 毫米，利用率 %.1f%%",
                           "Nested: %zu sheets, the last one %.1f mm long, density %.1f%%"),
                  result.sheets.size(), result.usedLength, result.density * 100.0);
    std::string text = line;
    for (const UnplacedPart& u : result.notPlaced) {
        std::snprintf(
            line, sizeof line,
            PickText("\n未排：第%zu页 (%s) %d 份：", "\nNot placed: page %zu (%s), %d copies: "),
            parts[u.part].sourcePage + 1, parts[u.part].name.c_str(), u.copies);
        text += line + u.reason;
    }
    return text;
}

void Run(CMainFrame& frame) {
    CQuorlaxDoc& doc = frame.Doc();
    if (doc.pages.empty()) {
        return;
    }
    NestChoice choice = LastChoice();
    if (!Asker()(&frame, choice)) {
        return;
    }
    LastChoice() = choice;
    // No page starts until the sheets are in: the automatic start would take a page being nested,
    // which would then be cut and also laid out on a sheet.
    CJobRunner::StartHold hold(frame.Runner());
    NestOptions options;
    options.sheet.width = choice.machineSheet ? Settings().MachineLenY.load() : choice.widthMm;
    options.sheet.length = choice.machineSheet ? Settings().MachineLenX.load() : choice.lengthMm;
    options.sheet.gap = choice.gapMm;
    options.seconds = choice.seconds;
    // The pages as they stand now (the list may have changed while the dialog was open), but
    // the one being worked.
    const long worked = doc.Worked().Active() ? doc.Worked().IndexIn(doc.pages) : -1;
    std::vector<LayoutPart> parts;
    std::vector<std::string> notes;
    std::vector<const COnePage*> nested;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (static_cast<long>(i) == worked) {
            continue;
        }
        nested.push_back(doc.pages[i]);
        PageParts got = PartsFromPage(*doc.pages[i], i, NestTurns(choice.turns));
        for (LayoutPart& part : got.parts) {
            parts.push_back(std::move(part));
        }
        notes.insert(notes.end(), got.notes.begin(), got.notes.end());
    }
    if (parts.empty()) {
        return;
    }
    // The search on a thread of its own; the progress bar follows it and can stop it.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<int> permille{0};
    options.cancel = &cancel;
    options.progress = [&permille](double fraction, double) {
        permille = static_cast<int>(fraction * 1000.0);
    };
    LayoutResult result;
    std::thread search([&] {
        result = NestParts(parts, options);
        done = true;
    });
    QProgressDialog progress(CMainFrame::tr("正在排版..."), CMainFrame::tr("停止"), 0, 1000,
                             &frame);
    progress.setObjectName(QStringLiteral("nestProgress"));
    progress.setWindowTitle(CMainFrame::tr("排版"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    while (!done) {
        progress.setValue(permille.load());
        if (progress.wasCanceled()) {
            cancel = true;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    search.join();
    progress.close();
    if (result.sheets.empty()) {
        ShowNotice(Summary(parts, result), NoticeLevel::Warning);
        return;
    }
    PageList sheets;
    for (auto& page : SheetPages(parts, result)) {
        sheets.push_back(std::move(page));
    }
    // The view shows each sheet's outline, used length and density.
    for (size_t s = 0; s < sheets.size(); ++s) {
        NoteSheet(*sheets[s], {options.sheet.length, options.sheet.width,
                               result.sheets[s].usedLength, result.sheets[s].density});
    }
    {
        // The nested pages out and the sheets in, one step to undo; pages the list took while
        // the search ran stay.
        CQuorlaxDoc::OperatorStep step(doc);
        for (size_t i = doc.pages.size(); i-- > 0;) {
            if (std::find(nested.begin(), nested.end(), doc.pages[i]) != nested.end()) {
                doc.DeletePage(static_cast<int32_t>(i));
            }
        }
        doc.AppendPages(std::move(sheets));
    }
    frame.GraphicView()->ShowPage(static_cast<int>(doc.pages.size() - result.sheets.size()));
    frame.GraphicView()->Redraw();
    std::string text = Summary(parts, result);
    for (const std::string& note : notes) {
        text += "\n" + note;
    }
    ShowNotice(text, result.notPlaced.empty() ? NoticeLevel::Info : NoticeLevel::Warning);
}

}  // namespace

void SetNestAsker(NestAsker asker) {
    static const NestAsker dialog = Asker();
    Asker() = asker ? std::move(asker) : dialog;
}

void AddNestMenu(CMainFrame& frame) {
    // Nesting heads the layout menu, before the commands that lay out one page.
    QMenu* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("layoutMenu"));
    if (menu == nullptr) {
        menu = frame.menuBar()->addMenu(CMainFrame::tr("版面(&O)"));
        menu->setObjectName(QStringLiteral("layoutMenu"));
    }
    auto* action = new QAction(CMainFrame::tr("排版..."), &frame);
    TagCommand(action, kCmdNest);
    frame.addAction(action);
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertAction(first, action);
    if (first != nullptr) {
        menu->insertSeparator(first);
    }
    QObject::connect(action, &QAction::triggered, &frame, [&frame] { Run(frame); });
}

}  // namespace quorlax
