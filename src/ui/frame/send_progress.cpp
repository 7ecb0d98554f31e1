/*
 * Shows one job's progress in the status bar, in two phases. While the stream is sent, ReportSent
 * leaves the counts in atomics and a posted call draws them on the widget's thread. Once
 * everything is acknowledged, a timer draws the machine's state instead, until no job thread
 * exists and the widget hides itself.
 */
#include "ui/frame/send_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>

#include "core/frame/frame_rules.h"
#include "core/link/link_state.h"
#include "ui/platform/thread_post.h"

namespace quorlax {
namespace {

constexpr int kStateRefreshMs = 300;

}  // namespace

CSendProgress::CSendProgress(QWidget* parent)
    : QWidget(parent),
      bar_(new QProgressBar(this)),
      label_(new QLabel(this)),
      stateTimer_(new QTimer(this)),
      post_(new CThreadPost(this)) {
    setObjectName(QStringLiteral("sendProgress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    bar_->setRange(0, 100);
    bar_->setFixedWidth(160);
    bar_->setTextVisible(true);
    stateTimer_->setInterval(kStateRefreshMs);
    connect(stateTimer_, &QTimer::timeout, this, &CSendProgress::ShowMachineState);
    hide();
}

void CSendProgress::BeginJob() {
    // Unknown again, or the last job's share would show in this one's machine phase.
    workedPercent_ = -1;
    sent_ = 0;
    total_ = 0;
    sendDone_ = false;
    ShowSent();
    show();
}

void CSendProgress::ReportSent(int64_t sent, int64_t total) {
    sent_ = sent;
    total_ = total;
    if (updatePending_.exchange(true)) {
        return;
    }
    post_->Post([this] {
        // Cleared before the counts are read: a report that comes during the drawing then posts
        // another call, and its counts are not lost.
        updatePending_ = false;
        ShowSent();
    });
}

void CSendProgress::ShowSent() {
    if (!JobThreadExists()) {
        return;  // a late report after the job's end
    }
    const int64_t total = total_;
    const int64_t sent = sent_;
    // Until the first acknowledgement the size is not known yet: nothing is sent so far.
    const JobProgress p = total > 0 ? SendingProgress(sent, total) : SendingProgress(0, 1);
    bar_->setValue(p.percent);
    label_->setText(QString::fromStdString(p.text));
    show();
    // A total of 0 does not count as sent, and sendDone_ keeps further reports from starting the
    // timer anew.
    if (total > 0 && sent >= total && !sendDone_) {
        sendDone_ = true;
        stateTimer_->start();
    }
}

void CSendProgress::ShowMachineState() {
    if (!JobThreadExists()) {
        EndJob();
        return;
    }
    const JobProgress p = MachineProgress(MachineState.load());
    // A known share of the path, 0 included, goes before the state's own percentage; the text
    // stays the state's.
    bar_->setValue(workedPercent_ >= 0 ? workedPercent_ : p.percent);
    label_->setText(QString::fromStdString(p.text));
}

void CSendProgress::ShowWorked(int percent) {
    workedPercent_ = percent;
    // While the stream is sent, the bar keeps showing the sending.
    if (sendDone_) {
        ShowMachineState();
    }
}

void CSendProgress::EndJob() {
    stateTimer_->stop();
    sendDone_ = false;
    hide();
}

}  // namespace quorlax
