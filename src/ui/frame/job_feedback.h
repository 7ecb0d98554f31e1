#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app/feedback_options.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/job/job_estimate.h"
#include "core/job/job_track.h"

class QAction;
class QLabel;
class QMenu;

namespace quorlax {

class CMainFrame;
class CMyDlgBar;

// What the main window tells the operator about the machine's work beyond its panel: the head
// and the worked part on the graphic view, the worked share in the status bar, notices when a
// job ends, fails or waits for the machine's panel, the tray icon's menu, and the modes in
// force (automatic work, where to choose the link).
class CJobFeedback : public QObject, private JobListListener {
    Q_OBJECT
  public:
    explicit CJobFeedback(CMainFrame& frame);
    ~CJobFeedback() override;

    // Window thread: a job thread was just started on the first page (nothing while one is
    // followed already).
    void JobStarted();
    // The job-done event, before the list changes (the outcome is known) and after.
    void JobEnding(int doneCode);
    void JobEnded();

    // The panel's refresh: the head position and whether the link is up.
    void OnPosition(bool linkUp, int32_t x, int32_t y);

    QMenu* TrayMenu() const { return trayMenu_; }
    QLabel* ModeLabel() const { return modeLabel_; }
    QLabel* EstimateLabel() const { return estimateLabel_; }
    // The estimate of a page from the measured jobs, for the machine's speeds as they stand.
    TimeEstimate EstimateOf(const COnePage& page) const;
    // The running job's estimate and what is left of it.
    double JobEstimate() const { return jobEstimate_; }
    double RemainingSeconds() const;
    const CJobTrack* Track() const { return track_.get(); }
    const FeedbackOptions& Options() const { return options_; }

  private:
    void JobListChanged(const JobListChange& change) override;
    void WorkedPageChanged() override;
    // The start command's tooltip names the page it starts.
    void ShowStartTip();
    void ShowEstimate();
    // The graphic view turns to the page a job starts on, unless the operator edits another.
    void ShowWorkedPage(const COnePage* worked);
    void SetHeadMarker(bool on);
    void ShowModes(bool linkUp);
    void SaveOptions();

    CMainFrame& frame_;
    CMyDlgBar* panel_ = nullptr;
    FeedbackOptions options_;
    std::shared_ptr<CJobTrack> track_;
    std::string page_;
    bool waitNoticeShown_ = false;
    std::vector<MeasuredJob> measuredJobs_;
    // The panel's confirmation is awaited and said so in the status bar.
    bool waitShownNow_ = false;
    CopyCounter copies_;
    JobFeatures jobFeatures_;
    double jobEstimate_ = 0;
    bool jobEstimateSettled_ = false;
    // Runs from the first report of the machine working the job.
    QElapsedTimer workTimer_;
    bool pausedSinceStart_ = false;
    bool estimateStale_ = true;
    // From the job's end being told until it was handled: the copies the handling lowers are
    // the program's own, and the copy counted is settled.
    bool ending_ = false;
    const COnePage* estimatedPage_ = nullptr;
    QLabel* estimateLabel_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QAction* markerAction_ = nullptr;
};

}  // namespace quorlax
