#pragma once

#include <QWidget>

#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QTimer;

namespace quorlax {

class CThreadPost;

// The status bar's job progress: bytes of the point stream acknowledged by the machine while
// a job is sent, then the machine's state until the job ends. Hidden between jobs.
class CSendProgress : public QWidget {
    Q_OBJECT
  public:
    explicit CSendProgress(QWidget* parent = nullptr);

    // Window thread: a job thread was started.
    void BeginJob();
    // Any thread: the machine has acknowledged `sent` of `total` bytes. Coalesced, so that a
    // fast link does not flood the window thread.
    void ReportSent(int64_t sent, int64_t total);
    // Window thread: the job has ended.
    void EndJob();
    // Window thread: the share of the job's path the head has worked (0..100, -1 unknown),
    // shown by the bar once sending is over.
    void ShowWorked(int percent);

    QProgressBar* Bar() const { return bar_; }
    QLabel* Label() const { return label_; }

  private:
    void ShowSent();
    void ShowMachineState();

    QProgressBar* bar_;
    QLabel* label_;
    QTimer* stateTimer_;
    CThreadPost* post_;
    std::atomic<int64_t> sent_{0};
    std::atomic<int64_t> total_{0};
    std::atomic<bool> updatePending_{false};
    bool sendDone_ = false;
    int workedPercent_ = -1;
};

}  // namespace quorlax
