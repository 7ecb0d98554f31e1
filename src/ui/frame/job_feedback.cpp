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
#include "ui/dialogs/my_dlg_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/send_progress.h"
#include "ui/views/quorlax_view.h"

namespace quorlax {

CJobFeedback::CJobFeedback(CMainFrame& frame)
    : QObject(&frame), frame_(frame), options_(LoadFeedbackOptions(Settings().AppDir)) {
    setObjectName(QStringLiteral("jobFeedback"));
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

    modeLabel_ = new QLabel(frame.statusBar());
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    frame.statusBar()->addPermanentWidget(modeLabel_);
    ShowModes(LinkUp.load() != 0);
}

CJobFeedback::~CJobFeedback() = default;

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
    const CQuorlaxDoc& doc = frame_.Doc();
    page_ = doc.pages.empty() ? std::string() : JobListNameText(*doc.pages[0]);
    waitNoticeShown_ = false;
    const JobOrigin& origin = frame_.Runner().Origin();
    // The work page is the first page prepared for output, margin included; the job thread
    // does not touch it.
    track_ = std::make_shared<CJobTrack>(WorkPage(),
                                         HeadMapping::FromSettings(origin.X, origin.Y, true));
    frame_.GraphicView()->Overlay().SetTrack(track_);
}

void CJobFeedback::JobEnding(int doneCode) {
    const JobNotice notice = JobEndNotice(doneCode, frame_.Runner().LastOutcome(), page_);
    ShowNotice(notice.text, notice.warning ? NoticeLevel::Warning : NoticeLevel::Info);
}

void CJobFeedback::JobEnded() {
    track_.reset();
    frame_.GraphicView()->Overlay().SetTrack(nullptr);
    frame_.GraphicView()->Redraw();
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
        frame_.Progress()->ShowWorked(static_cast<int>(std::floor(track_->Fraction() * 100.0)),
                                      QString());
        if (frame_.Runner().AwaitingPanelConfirm() && !waitNoticeShown_) {
            waitNoticeShown_ = true;
            ShowNotice(PanelConfirmNotice(page_).text);
        }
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
