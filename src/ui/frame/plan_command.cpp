#include "ui/frame/plan_command.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/job/job_estimate.h"
#include "core/plan/cut_plan.h"
#include "ui/frame/main_frame.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

namespace {

// How long the machine is expected to work the page.
double EstimatedSeconds(const COnePage& page, const std::vector<MeasuredJob>& jobs) {
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    return EstimateJob(jobs, MeasureJob(page, speeds), speeds).seconds;
}

void PlanShownPage(CMainFrame& frame) {
    CQuorlaxDoc& doc = frame.Doc();
    const int shown = frame.GraphicView()->CurrentPage();
    if (shown < 0 || static_cast<size_t>(shown) >= doc.pages.size()) {
        return;
    }
    const std::vector<MeasuredJob> jobs = LoadMeasuredJobs(Settings().AppDir);
    const double before = EstimatedSeconds(*doc.pages[static_cast<size_t>(shown)], jobs);
    PlanOptions options;
    options.keepDirections = PlanChoicesInForce().keepDirections;
    CQuorlaxDoc::OperatorStep step(doc);
    CQuorlaxDoc::PageEdit edit = doc.EditPage(static_cast<size_t>(shown));
    const PlanResult result = PlanCutOrder(*edit, options);
    if (!result.changed) {
        edit.Discard();
        frame.statusBar()->showMessage(CMainFrame::tr("切割顺序已是最短"));
        return;
    }
    const double after = EstimatedSeconds(*edit, jobs);
    edit.End();
    frame.GraphicView()->Redraw();
    frame.statusBar()->showMessage(CMainFrame::tr("规划后 %1 → %2")
                                       .arg(QString::fromStdString(FormatDuration(before)),
                                            QString::fromStdString(FormatDuration(after))));
}

// Before a start: a page whose holes would be cut after the part around them is named in the
// status bar, with the command that cuts them first.
void NoteHolesBeforeStart(CMainFrame& frame) {
    const CQuorlaxDoc& doc = frame.Doc();
    if (doc.pages.empty()) {
        return;
    }
    const size_t late = CountHolesAfterPart(*doc.pages[0]);
    if (late == 0) {
        return;
    }
    frame.statusBar()->showMessage(
        CMainFrame::tr("此页有 %1 个孔在其外形之后切割：“规划切割顺序”可先切孔").arg(late));
}

}  // namespace

void AddPlanCommands(CMainFrame& frame) {
    auto* plan = new QAction(CMainFrame::tr("规划切割顺序"), &frame);
    TagCommand(plan, kCmdPlanCutOrder);
    plan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    plan->setToolTip(CMainFrame::tr("规划切割顺序") + QStringLiteral(" (") +
                     plan->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    plan->setIcon(frame.style()->standardIcon(QStyle::SP_ArrowRight));
    frame.addAction(plan);
    QObject::connect(plan, &QAction::triggered, &frame, [&frame] { PlanShownPage(frame); });

    auto* arrival = new QAction(CMainFrame::tr("到达时规划每一页"), &frame);
    TagCommand(arrival, kCmdPlanOnArrival);
    arrival->setCheckable(true);
    arrival->setChecked(LoadPlanChoices(Settings().AppDir).planOnArrival);
    frame.addAction(arrival);
    QObject::connect(arrival, &QAction::toggled, &frame, [](bool on) {
        PlanChoices choices = LoadPlanChoices(Settings().AppDir);
        choices.planOnArrival = on;
        SavePlanChoices(Settings().AppDir, choices);
    });

    if (auto* edit = frame.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"))) {
        edit->addSeparator();
        edit->addAction(plan);
        edit->addAction(arrival);
    }
    if (auto* bar = frame.findChild<QToolBar*>(QStringLiteral("toolbar128"))) {
        bar->addSeparator();
        bar->addAction(plan);
    }
    if (QAction* start = frame.CommandAction(kCmdStartWork)) {
        QObject::connect(start, &QAction::triggered, &frame,
                         [&frame] { NoteHolesBeforeStart(frame); });
    }
}

}  // namespace quorlax
