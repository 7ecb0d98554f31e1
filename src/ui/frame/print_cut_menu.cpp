#include "ui/frame/print_cut_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <algorithm>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/frame_rules.h"
#include "core/frame/job_list_rules.h"
#include "core/frame/sheet_alignment.h"
#include "core/job/job_runner.h"
#include "core/platform/message.h"
#include "core/printcut/marks.h"
#include "core/printcut/print_cut.h"
#include "core/printcut/print_cut_options.h"
#include "ui/dialogs/dlg_align_marks.h"
#include "ui/dialogs/dlg_print_cut.h"
#include "ui/dialogs/my_dlg_bar.h"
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
    const int chosen = frame.GraphicView()->CurrentPage();
    if (chosen < 0 || static_cast<size_t>(chosen) >= doc.pages.size()) {
        return;
    }
    // The page chosen, followed while the dialog is open: a job's end or a file taken meanwhile
    // changes the list and turns the view to its first page.
    const ListPageWatch watch(doc, chosen);
    PrintCutChoice choice = LastChoice();
    if (!Asker()(&frame, commandId, choice)) {
        return;
    }
    LastChoice() = choice;
    const int shown = watch.Row();
    if (shown < 0) {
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

// The sheet alignment of the window: the workflow, the dialog leading it, and what shows the
// sheet kept (the runner's correction, the landing outline, the status bar's line). It follows
// the job list so that a sheet whose page left the list is forgotten. It lives as a child of the
// graphic view, which the frame deletes while the document is still there.
class AlignmentKeeper : public QObject, public JobListListener {
  public:
    explicit AlignmentKeeper(CMainFrame& frame) : QObject(frame.GraphicView()), frame_(frame) {
        status_ = new QLabel(&frame);
        status_->setObjectName(QStringLiteral("alignmentStatus"));
        status_->setStyleSheet(QStringLiteral("QLabel { color: #b000b0; }"));
        status_->hide();
        frame.statusBar()->addPermanentWidget(status_);
        frame.Doc().AddListener(this);
    }
    ~AlignmentKeeper() override { frame_.Doc().RemoveListener(this); }

    void JobListChanged(const JobListChange& change) override {
        const CQuorlaxDoc& doc = frame_.Doc();
        auto inList = [&doc](const COnePage* page) {
            return std::find(doc.pages.begin(), doc.pages.end(), page) != doc.pages.end();
        };
        for (const COnePage* page : {measuring_, alignment_.AlignedPage()}) {
            if (page != nullptr &&
                (change.kind == JobListChange::Kind::Replaced || !inList(page))) {
                if (page == measuring_ && dialog_ != nullptr) {
                    dialog_->close();
                }
                alignment_.PageLeft(page);
            }
        }
        if (alignment_.CurrentStep() == SheetAlignment::Step::Idle) {
            measuring_ = nullptr;
        }
        Publish();
    }

    void Begin() {
        CQuorlaxDoc& doc = frame_.Doc();
        const int shown = frame_.GraphicView()->CurrentPage();
        if (shown < 0 || static_cast<size_t>(shown) >= doc.pages.size()) {
            return;
        }
        if (dialog_ != nullptr) {
            dialog_->raise();
            dialog_->activateWindow();
            return;
        }
        const COnePage& page = *doc.pages[static_cast<size_t>(shown)];
        std::vector<const CCurve*> picked;
        for (const auto& curve : page.Curves) {
            if (curve->Selected != 0) {
                picked.push_back(curve.get());
            }
        }
        const std::vector<MarkPoint> marks = MarkCentres(picked);
        int32_t ox = 0;
        int32_t oy = 0;
        std::string refusal;
        if (marks.size() >= 2 && marks.size() <= 4 && !ReadJobOriginNow(ox, oy)) {
            refusal = PickText("读不到机器的起点位置，请检查机器连接。",
                               "The machine does not tell where the start point lies; check its "
                               "connection.");
        } else {
            alignment_.Begin(page, marks, JobSettings::FromSettings(), ox, oy,
                             LoadAlignmentLimits(Settings().AppDir), refusal);
        }
        if (!refusal.empty()) {
            ShowMessage(refusal, PickText("对齐到标记", "Align to marks"));
            return;
        }
        measuring_ = &page;
        auto* panel = frame_.findChild<CMyDlgBar*>();
        auto jog = [panel = QPointer<CMyDlgBar>(panel)](int id, int pressed) {
            if (panel != nullptr) {
                panel->OnButtonMessage(id, pressed);
            }
        };
        // A job started while the dialog is open moves the head: no mark is taken meanwhile.
        auto mayMeasure = [&frame = frame_] {
            return CommandEnabled(kCmdAlignToMarks, frame.Runner().JobThreadExists());
        };
        dialog_ = new CDlgAlignMarks(alignment_, jog, ReadHeadNow, mayMeasure, &frame_);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog_, &CDlgAlignMarks::Accepted, &frame_, [this] { Publish(); });
        QObject::connect(dialog_, &QDialog::finished, &frame_, [this] { measuring_ = nullptr; });
        dialog_->show();
        dialog_->activateWindow();
        dialog_->setFocus();
    }

    void Clear() {
        if (dialog_ != nullptr) {
            dialog_->close();
        }
        alignment_.Clear();
        Publish();
    }

    CDlgAlignMarks* Dialog() const { return dialog_; }

  private:
    void Publish() {
        frame_.Runner().SetSheet(alignment_.AlignedPage(), alignment_.Placement());
        frame_.GraphicView()->SetLanding(alignment_.AlignedPage(), alignment_.LandingOnPage());
        const std::string text = alignment_.StatusText();
        status_->setText(QString::fromStdString(text));
        status_->setVisible(!text.empty());
    }

    CMainFrame& frame_;
    SheetAlignment alignment_;
    const COnePage* measuring_ = nullptr;
    QLabel* status_ = nullptr;
    QPointer<CDlgAlignMarks> dialog_;
};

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
    menu->addSeparator();
    auto* keeper = new AlignmentKeeper(frame);
    const std::pair<int, QString> alignment[] = {
        {kCmdAlignToMarks, CMainFrame::tr("对齐到标记...")},
        {kCmdClearAlignment, CMainFrame::tr("清除对齐")}};
    for (const auto& [id, text] : alignment) {
        auto* action = new QAction(text, &frame);
        TagCommand(action, id);
        frame.addAction(action);
        menu->addAction(action);
        QObject::connect(action, &QAction::triggered, keeper, [keeper, cmd = id] {
            if (cmd == kCmdAlignToMarks) {
                keeper->Begin();
            } else {
                keeper->Clear();
            }
        });
    }
}

}  // namespace quorlax
