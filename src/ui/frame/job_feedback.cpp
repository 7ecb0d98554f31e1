/*
 * Shows the operator how a job goes and how long it takes, through the status bar, the list's
 * tooltips, the start button's tip and the head marker. JobStarted sets up the track of the worked
 * page, OnPosition feeds it the head's positions and reads progress and remaining time from it,
 * JobEnding takes the measured time and tells the outcome, and JobEnded lets the track go. They
 * have to come in that order, as they build on what JobStarted left. While a track is held the
 * estimate label tells the remaining time, otherwise the time of the page shown.
 */
#include "ui/frame/job_feedback.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <cmath>

#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/job_list_rules.h"
#include "core/frame/job_notices.h"
#include "core/frame/plan_saving.h"
#include "core/job/job_preparation.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/command_keys.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/job_list_model.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui/widgets/control_id.h"

namespace quorlax {

// The frame must have its document, views, panel dock, menus and command actions ready, since they
// are used here. The options and the measured jobs are loaded before the body runs, so the overlay
// and the marker command start from the stored choice.
CJobFeedback::CJobFeedback(CMainFrame& frame)
    : QObject(&frame),
      frame_(frame),
      options_(LoadFeedbackOptions(Settings().AppDir)),
      measuredJobs_(LoadMeasuredJobs(Settings().AppDir)) {
    setObjectName(QStringLiteral("jobFeedback"));
    frame.Doc().AddListener(this);
    if (auto* list = qobject_cast<JobListModel*>(frame.JobList()->model())) {
        list->SetToolTips([this](int row) {
            const CQuorlaxDoc& doc = frame_.Doc();
            if (row < 0 || static_cast<size_t>(row) >= doc.pages.size()) {
                return QString();
            }
            const TimeEstimate e = EstimateOf(*doc.pages[row]);
            return tr("预计加工时间 %1")
                .arg(QString::fromStdString(FormatEstimate(e.seconds, e.settled)));
        });
        list->SetWorkedCopy([this] { return copies_.Current(); });
    }
    panel_ = qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget());
    if (panel_ != nullptr) {
        connect(panel_, &CMyDlgBar::PositionShown, this, &CJobFeedback::OnPosition);
    }
    frame.GraphicView()->Overlay().SetEnabled(options_.headMarker);

    // A command of the window like the others: found by its number, beside the display settings.
    markerAction_ = new QAction(tr("显示机头位置"), &frame);
    TagCommand(markerAction_, kCmdHeadMarker);
    markerAction_->setCheckable(true);
    // Set before the signal is connected: otherwise a stored choice of on would run SetHeadMarker
    // and write the options file at each start.
    markerAction_->setChecked(options_.headMarker);
    connect(markerAction_, &QAction::toggled, this, &CJobFeedback::SetHeadMarker);
    if (QAction* display = frame.CommandAction(kCmdDisplaySettings)) {
        for (QObject* owner : display->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(owner)) {
                menu->insertAction(display, markerAction_);
            }
        }
    }

    auto* show = new QAction(tr("显示窗口"), &frame);
    TagCommand(show, kCmdShowWindow);
    connect(show, &QAction::triggered, &frame, &CMainFrame::RestoreToFront);
    trayMenu_ = new QMenu(&frame);
    trayMenu_->setObjectName(QStringLiteral("trayMenu"));
    trayMenu_->addAction(show);
    trayMenu_->addSeparator();
    for (int id : {kCmdStartWork, kCmdPauseWork, kCmdCancelWork}) {
        trayMenu_->addAction(frame.CommandAction(id));
    }
    trayMenu_->addSeparator();
    trayMenu_->addAction(frame.CommandAction(kCmdExit));

    estimateLabel_ = new QLabel(frame.statusBar());
    estimateLabel_->setObjectName(QStringLiteral("estimateLabel"));
    frame.statusBar()->addPermanentWidget(estimateLabel_);
    modeLabel_ = new QLabel(frame.statusBar());
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    frame.statusBar()->addPermanentWidget(modeLabel_);
    ShowModes(LinkUp.load() != 0);
    ShowStartTip();
}

// Undoes the constructor's AddListener, so that the document does not call an object that is gone.
CJobFeedback::~CJobFeedback() {
    frame_.Doc().RemoveListener(this);
}

// The estimate is only marked as stale here. ShowEstimate works it out at the next position report
// without a job, so a run of changes costs one calculation.
void CJobFeedback::JobListChanged(const JobListChange&) {
    estimateStale_ = true;
    copies_.Keep(frame_.Doc().pages);
    // The operator may have changed the copies of the page being worked: the status bar counts
    // them while its job runs.
    if (!ending_) {
        // Going from 3 copies to 5 changes the total and renews the notice; a change that leaves
        // the total alone leaves the status bar alone. Between JobEnding and JobEnded this is
        // skipped, so that the end notice is not written over.
        const CopyOf before = copies_.Current();
        copies_.CopiesChanged(copies_.Page());
        const CopyOf now = copies_.Current();
        if (now.Known() && now.total != before.total) {
            ShowNotice(WorkingNotice(page_, now).text);
        }
    }
    ShowStartTip();
}

void CJobFeedback::WorkedPageChanged() {
    ShowStartTip();
}

// Names the page the start command is about: the worked one, or else the first of the list, the
// same choice as in JobStarted. The tip is built whole each time, so the key hint does not pile
// up.
void CJobFeedback::ShowStartTip() {
    const CQuorlaxDoc& doc = frame_.Doc();
    const COnePage* worked = doc.Worked().Page();
    const COnePage* next = worked != nullptr ? worked : doc.pages.empty() ? nullptr : doc.pages[0];
    const QString tip = WithKeyHint(
        QString::fromStdString(
            StartTip(next == nullptr ? std::string() : JobListShownName(*next), worked != nullptr)),
        kCmdStartWork);
    if (QAction* start = frame_.CommandAction(kCmdStartWork)) {
        start->setToolTip(tip);
    }
    if (panel_ != nullptr) {
        if (QWidget* button = panel_->Control(kCmdStartWork)) {
            button->setToolTip(tip);
        }
    }
}

// Measuring and estimating must use the same speeds; they are read from the settings at each call,
// so a changed setting counts at once.
TimeEstimate CJobFeedback::EstimateOf(const COnePage& page) const {
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    return EstimateJob(measuredJobs_, MeasureJob(page, speeds), speeds);
}

double CJobFeedback::RemainingSeconds() const {
    if (!track_) {
        return 0;
    }
    // The pace seen tells about the page only while the machine has worked without a pause.
    const double worked = workTimer_.isValid() && !pausedSinceStart_
                              ? static_cast<double>(workTimer_.elapsed()) / 1000.0
                              : -1.0;
    // A worked time of -1 says that there is no pace to go by, after a pause or before the machine
    // began; 90000 ms on the timer give 90.0. The namespace is spelled out because the method of
    // the same name hides the function.
    return quorlax::RemainingSeconds(jobEstimate_, track_->Fraction(), worked, jobEstimateSettled_);
}

void CJobFeedback::ShowEstimate() {
    const CQuorlaxDoc& doc = frame_.Doc();
    const int shown = frame_.GraphicView()->CurrentPage();
    const COnePage* page = shown >= 0 && static_cast<size_t>(shown) < doc.pages.size()
                               ? doc.pages[static_cast<size_t>(shown)]
                               : nullptr;
    // The page is compared by its address alone, which is enough because each list change sets the
    // stale flag: a new page at an old address is still worked out.
    if (!estimateStale_ && page == estimatedPage_) {
        return;
    }
    estimateStale_ = false;
    estimatedPage_ = page;
    QString text;
    if (page != nullptr) {
        const TimeEstimate e = EstimateOf(*page);
        text = tr("预计时间 %1").arg(QString::fromStdString(FormatEstimate(e.seconds, e.settled)));
        // For a page whose cut order is not planned: what planning would take off.
        PlanOptions plan;
        plan.keepDirections = PlanChoicesInForce().keepDirections;
        const double saving =
            PlanSavingSeconds(*page, e.seconds, measuredJobs_, JobSpeeds::FromSettings(), plan);
        // A gain of less than a second is left out: 0.4 is not shown, 1.0 is.
        if (saving >= 1.0) {
            text += tr("（规划可省 %1）").arg(QString::fromStdString(FormatDuration(saving)));
        }
    }
    estimateLabel_->setText(text);
    estimateLabel_->setVisible(page != nullptr);
}

void CJobFeedback::SetHeadMarker(bool on) {
    options_.headMarker = on;
    SaveOptions();
    frame_.GraphicView()->Overlay().SetEnabled(on);
    frame_.GraphicView()->update();
}

void CJobFeedback::SaveOptions() {
    if (!SaveFeedbackOptions(Settings().AppDir, options_)) {
        ShowNotice(PickText("显示选项未能保存：", "The display options could not be saved: ") +
                       Settings().AppDir + kFeedbackOptionsFile,
                   NoticeLevel::Warning);
    }
}

void CJobFeedback::JobStarted() {
    // The start command also resumes a paused job: the job followed so far goes on.
    if (track_) {
        return;
    }
    const CQuorlaxDoc& doc = frame_.Doc();
    const COnePage* worked = doc.Worked().Page();
    if (worked == nullptr && !doc.pages.empty()) {
        worked = doc.pages[0];
    }
    // The name is kept as a copy, so the notices up to the end can name the page even if it leaves
    // the list meanwhile.
    page_ = worked == nullptr ? std::string() : JobListShownName(*worked);
    waitNoticeShown_ = false;
    waitShownNow_ = false;
    const JobSpeeds speeds = JobSpeeds::FromSettings();
    TimeEstimate estimate;
    if (worked != nullptr) {
        jobFeatures_ = MeasureJob(*worked, speeds);
        estimate = EstimateJob(measuredJobs_, jobFeatures_, speeds);
        jobEstimate_ = estimate.seconds;
        jobEstimateSettled_ = estimate.settled;
        copies_.Start(worked,
                      doc.Worked().Active() ? doc.Worked().CopiesAtStart() : worked->Copies);
    }
    ShowWorkedPage(worked);
    // What the status bar said of the job before (its end, the panel's wait) has ended.
    ShowNotice(WorkingNotice(page_, copies_.Current()).text);
    // Not started here: OnPosition starts it at the first report of the machine working, so the
    // time before that does not count.
    workTimer_.invalidate();
    pausedSinceStart_ = false;
    // During the job the label tells the remaining time.
    estimateLabel_->setText(tr("剩余 %1").arg(
        QString::fromStdString(FormatEstimate(jobEstimate_, jobEstimateSettled_))));
    estimateLabel_->show();
    const JobOrigin& origin = frame_.Runner().Origin();
    // The work page is the first page prepared for output, margin included; the job thread
    // does not touch it.
    track_ = std::make_shared<CJobTrack>(
        frame_.Runner().Job().workPage,
        HeadMapping::From(JobSettings::FromSettings(), origin.X, origin.Y, true));
    track_->SetTopSpeed(estimate.topSpeed);
    // The overlay and OnPosition share one track, so updates need no second handing over; JobEnded
    // has to clear both.
    frame_.GraphicView()->Overlay().SetTrack(track_);
}

void CJobFeedback::ShowWorkedPage(const COnePage* worked) {
    const CQuorlaxDoc& doc = frame_.Doc();
    CQuorlaxView* view = frame_.GraphicView();
    const int shown = view->CurrentPage();
    const COnePage* shownPage = shown >= 0 && static_cast<size_t>(shown) < doc.pages.size()
                                    ? doc.pages[static_cast<size_t>(shown)]
                                    : nullptr;
    const long row = doc.Worked().IndexIn(doc.pages);
    // Told before the early return, so the list renews its marks even when the shown page stays. A
    // negative row means that the worked page is not in the list.
    frame_.JobList()->Model()->MarksChanged();
    if (row < 0 || KeepsShownPage(shownPage, worked)) {
        return;
    }
    if (shownPage != worked) {
        frame_.JobList()->SelectRow(static_cast<int>(row));
        view->ShowPage(static_cast<int>(row));
        view->Redraw();
    }
}

void CJobFeedback::JobEnding(int doneCode) {
    ending_ = true;
    const JobOutcome& outcome = frame_.Runner().LastOutcome();
    // Only a job the machine worked from start to end tells how long such a page takes.
    if (doneCode == kJobDoneEnded && outcome.sendResult == 0 && outcome.endSeen &&
        !outcome.unsure && workTimer_.isValid() && !pausedSinceStart_) {
        // The time runs from the first working report to this call, so 125500 ms become 125.5 s.
        // After a pause or with an unsure outcome nothing is stored, as it would mislead later
        // estimates.
        const MeasuredJob job{jobFeatures_, static_cast<double>(workTimer_.elapsed()) / 1000.0};
        if (!AddMeasuredJob(Settings().AppDir, job)) {
            ShowNotice(PickText("作业时间未能保存：", "The job times could not be saved: ") +
                           Settings().AppDir + kJobTimesFile,
                       NoticeLevel::Warning);
        }
        // Read back from the file, so that the next estimates take in what is stored now.
        measuredJobs_ = LoadMeasuredJobs(Settings().AppDir);
    }
    workTimer_.invalidate();
    if (doneCode == kJobDoneEnded && outcome.sendResult == 0 && outcome.endSeen) {
        // Counted before the notice is made, which is given the current copy. The test is looser
        // than the one for the time: a pause spoils the measurement, not the copy.
        copies_.Finished();
    }
    const JobNotice notice = JobEndNotice(doneCode, outcome, page_, copies_.Current());
    ShowNotice(notice.text, notice.warning ? NoticeLevel::Warning : NoticeLevel::Info);
}

void CJobFeedback::JobEnded() {
    ending_ = false;
    copies_.Stop();
    copies_.Keep(frame_.Doc().pages);
    frame_.JobList()->Model()->MarksChanged();
    waitShownNow_ = false;
    track_.reset();
    frame_.GraphicView()->Overlay().SetTrack(nullptr);
    frame_.GraphicView()->Redraw();
    // The label still holds the job's remaining time; without the flag ShowEstimate could find the
    // same page as before and leave that text standing.
    estimateStale_ = true;
    ShowEstimate();
}

void CJobFeedback::OnPosition(bool linkUp, int32_t x, int32_t y) {
    CQuorlaxView* view = frame_.GraphicView();
    const JobOrigin& origin = frame_.Runner().Origin();
    view->Overlay().SetIdleMapping(
        HeadMapping::From(JobSettings::FromSettings(), origin.X, origin.Y, true));
    const bool following = track_ && frame_.Runner().JobThreadExists();
    if (following) {
        // Only the low four bits are compared, so higher bits do not hide the state: 0x13 gives 3.
        const int state = MachineState.load() & 0x0F;
        if (!workTimer_.isValid() && state == kStateWorking) {
            workTimer_.start();
        }
        // A pause makes the duration tell nothing about the page.
        if (workTimer_.isValid() && state == kStatePaused) {
            // Stays set until the next JobStarted: RemainingSeconds then stops using the pace, and
            // JobEnding stores no time.
            pausedSinceStart_ = true;
        }
    }
    if (track_ && linkUp) {
        // The head can have gone no further than the time the machine has worked allows.
        track_->Update(
            x, y, workTimer_.isValid() ? static_cast<double>(workTimer_.elapsed()) / 1000.0 : 0.0);
    }
    view->ShowHead(linkUp, x, y);
    if (following) {
        // Rounded down, so that 100 is not shown early: a fraction of 0.999 gives 99.
        frame_.Progress()->ShowWorked(static_cast<int>(std::floor(track_->Fraction() * 100.0)));
        estimateLabel_->setText(tr("剩余 %1").arg(
            QString::fromStdString(FormatEstimate(RemainingSeconds(), jobEstimateSettled_))));
        // One flag allows the wait notice once per job, the other tells that it is still to be
        // replaced. The first report of a wait sets both and shows the notice, later ones do
        // nothing, and the first after the wait brings the working notice back. A second wait in
        // the same job shows no notice.
        if (frame_.Runner().AwaitingPanelConfirm() && !waitNoticeShown_) {
            waitNoticeShown_ = true;
            waitShownNow_ = true;
            ShowNotice(PanelConfirmNotice(page_).text);
        } else if (waitShownNow_ && !frame_.Runner().AwaitingPanelConfirm()) {
            // Confirmed: the wait is over, the job goes on.
            waitShownNow_ = false;
            ShowNotice(WorkingNotice(page_, copies_.Current()).text);
        }
    }
    if (!frame_.Runner().JobThreadExists()) {
        // Left out while a job thread exists, or the page's estimate would replace the remaining
        // time in the same label.
        ShowEstimate();
    }
    ShowModes(linkUp);
}

void CJobFeedback::ShowModes(bool linkUp) {
    // Saved at the first link alone: the flag then stays set in the options, and later calls skip
    // the write.
    if (linkUp && !options_.linkSeen) {
        options_.linkSeen = true;
        SaveOptions();
    }
    const CSettings& s = Settings();
    const QString mode = QString::fromStdString(AutoWorkText(s.AutoStartWork.load(), s.DataDir));
    // This runs at each position report, so the label is touched only when its text differs.
    if (modeLabel_->text() != mode) {
        modeLabel_->setText(mode);
        modeLabel_->setVisible(!mode.isEmpty());
    }
    if (panel_ != nullptr) {
        const QString hint = QString::fromStdString(
            LinkChoiceHint(s.ConnectViaNet.load(), linkUp ? 1 : 0, options_.linkSeen));
        if (panel_->Hint()->text() != hint) {
            panel_->SetHint(hint);
        }
    }
}

}  // namespace quorlax
