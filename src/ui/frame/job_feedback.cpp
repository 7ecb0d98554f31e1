#include "ui/frame/job_feedback.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <cmath>

#include "core/app/settings.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/job_notices.h"
#include "core/job/work_page.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/job_list_model.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"

namespace quorlax {

CJobFeedback::CJobFeedback(CMainFrame& frame)
    : QObject(&frame),
      frame_(frame),
      options_(LoadFeedbackOptions(Settings().AppDir)),
      model_(FitTimeModel(LoadMeasuredJobs(Settings().AppDir))) {
    setObjectName(QStringLiteral("jobFeedback"));
    frame.Doc().AddListener(this);
    if (auto* list = qobject_cast<JobListModel*>(frame.JobList()->model())) {
        list->SetToolTips([this](int row) {
            const CQuorlaxDoc& doc = frame_.Doc();
            if (row < 0 || static_cast<size_t>(row) >= doc.pages.size()) {
                return QString();
            }
            return tr("预计加工时间 %1")
                .arg(QString::fromStdString(FormatDuration(EstimatePage(*doc.pages[row]))));
        });
    }
    panel_ = qobject_cast<CMyDlgBar*>(frame.PanelDock()->widget());
    if (panel_ != nullptr) {
        connect(panel_, &CMyDlgBar::PositionShown, this, &CJobFeedback::OnPosition);
    }
    frame.GraphicView()->Overlay().SetEnabled(options_.headMarker);

    // A command of the window like the others: found by its number, beside the display settings.
    markerAction_ = new QAction(tr("显示机头位置"), &frame);
    markerAction_->setObjectName(QStringLiteral("cmd%1").arg(kCmdHeadMarker));
    markerAction_->setProperty("commandId", kCmdHeadMarker);
    markerAction_->setCheckable(true);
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
    show->setObjectName(QStringLiteral("cmd%1").arg(kCmdShowWindow));
    show->setProperty("commandId", kCmdShowWindow);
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
}

CJobFeedback::~CJobFeedback() {
    frame_.Doc().RemoveListener(this);
}

void CJobFeedback::JobListChanged(const JobListChange&) {
    estimateStale_ = true;
}

double CJobFeedback::EstimatePage(const COnePage& page) const {
    return EstimateSeconds(model_, MeasureJob(page, JobSpeeds::FromSettings()));
}

double CJobFeedback::RemainingSeconds() const {
    if (!track_) {
        return 0;
    }
    return jobEstimate_ * (1.0 - track_->Fraction());
}

void CJobFeedback::ShowEstimate() {
    const CQuorlaxDoc& doc = frame_.Doc();
    const int shown = frame_.GraphicView()->CurrentPage();
    const COnePage* page = shown >= 0 && static_cast<size_t>(shown) < doc.pages.size()
                               ? doc.pages[static_cast<size_t>(shown)]
                               : nullptr;
    if (!estimateStale_ && page == estimatedPage_) {
        return;
    }
    estimateStale_ = false;
    estimatedPage_ = page;
    estimateLabel_->setText(
        page == nullptr
            ? QString()
            : tr("预计时间 %1").arg(QString::fromStdString(FormatDuration(EstimatePage(*page)))));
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
    page_ = doc.pages.empty() ? std::string() : JobListNameText(*doc.pages[0]);
    waitNoticeShown_ = false;
    if (!doc.pages.empty()) {
        jobFeatures_ = MeasureJob(*doc.pages[0], JobSpeeds::FromSettings());
        jobEstimate_ = EstimateSeconds(model_, jobFeatures_);
    }
    workTimer_.invalidate();
    pausedSinceStart_ = false;
    // During the job the label tells the remaining time.
    estimateLabel_->setText(
        tr("剩余 %1").arg(QString::fromStdString(FormatDuration(jobEstimate_))));
    estimateLabel_->show();
    const JobOrigin& origin = frame_.Runner().Origin();
    // The work page is the first page prepared for output, margin included; the job thread
    // does not touch it.
    track_ = std::make_shared<CJobTrack>(WorkPage(),
                                         HeadMapping::FromSettings(origin.X, origin.Y, true));
    frame_.GraphicView()->Overlay().SetTrack(track_);
}

void CJobFeedback::JobEnding(int doneCode) {
    const JobOutcome& outcome = frame_.Runner().LastOutcome();
    // Only a job the machine worked from start to end tells how long such a page takes.
    if (doneCode == kJobDoneEnded && outcome.sendResult == 0 && outcome.endSeen &&
        !outcome.unsure && workTimer_.isValid() && !pausedSinceStart_) {
        const MeasuredJob job{jobFeatures_, static_cast<double>(workTimer_.elapsed()) / 1000.0};
        if (!AddMeasuredJob(Settings().AppDir, job)) {
            ShowNotice(PickText("作业时间未能保存：", "The job times could not be saved: ") +
                           Settings().AppDir + kJobTimesFile,
                       NoticeLevel::Warning);
        }
        model_ = FitTimeModel(LoadMeasuredJobs(Settings().AppDir));
    }
    workTimer_.invalidate();
    const JobNotice notice = JobEndNotice(doneCode, outcome, page_);
    ShowNotice(notice.text, notice.warning ? NoticeLevel::Warning : NoticeLevel::Info);
}

void CJobFeedback::JobEnded() {
    track_.reset();
    frame_.GraphicView()->Overlay().SetTrack(nullptr);
    frame_.GraphicView()->Redraw();
    estimateStale_ = true;
    ShowEstimate();
}

void CJobFeedback::OnPosition(bool linkUp, int32_t x, int32_t y) {
    CQuorlaxView* view = frame_.GraphicView();
    const JobOrigin& origin = frame_.Runner().Origin();
    view->Overlay().SetIdleMapping(HeadMapping::FromSettings(origin.X, origin.Y, true));
    if (track_ && linkUp) {
        track_->Update(x, y);
    }
    view->ShowHead(linkUp, x, y);
    if (track_ && frame_.Runner().JobThreadExists()) {
        const int state = MachineState.load() & 0x0F;
        if (!workTimer_.isValid() && state == kStateWorking) {
            workTimer_.start();
        }
        // A pause makes the duration tell nothing about the page.
        if (workTimer_.isValid() && state == kStatePaused) {
            pausedSinceStart_ = true;
        }
        frame_.Progress()->ShowWorked(static_cast<int>(std::floor(track_->Fraction() * 100.0)));
        estimateLabel_->setText(
            tr("剩余 %1").arg(QString::fromStdString(FormatDuration(RemainingSeconds()))));
        if (frame_.Runner().AwaitingPanelConfirm() && !waitNoticeShown_) {
            waitNoticeShown_ = true;
            ShowNotice(PanelConfirmNotice(page_).text);
        }
    }
    if (!frame_.Runner().JobThreadExists()) {
        ShowEstimate();
    }
    ShowModes(linkUp);
}

void CJobFeedback::ShowModes(bool linkUp) {
    if (linkUp && !options_.linkSeen) {
        options_.linkSeen = true;
        SaveOptions();
    }
    const CSettings& s = Settings();
    const QString mode = QString::fromStdString(AutoWorkText(s.AutoStartWork.load(), s.DataDir));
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
