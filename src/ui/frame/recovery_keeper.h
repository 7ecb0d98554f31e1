#pragma once

#include <QObject>
#include <QTimer>

#include <string>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/document/recovery_writer.h"

namespace quorlax {

// Keeps the recovery copy of the job list up to date: it hears of every change of the document,
// and the list is written when the throttle allows (the last change always). The list's bytes
// are taken on the window thread and written by a thread of its own. Finish removes the copy at
// a clean exit; otherwise what is pending is written before the keeper goes.
class CRecoveryKeeper : public QObject, private JobListListener {
    Q_OBJECT
  public:
    CRecoveryKeeper(CQuorlaxDoc& doc, std::string path, QObject* parent = nullptr);
    ~CRecoveryKeeper() override;

    const std::string& Path() const { return path_; }
    // The job list changed.
    void Changed();
    // Writes a pending change now (hands it to the writer).
    void Flush();
    // Waits until what was handed to the writer is on disk.
    void WaitForWrites();
    // Clean exit: nothing more is written and the copy is removed.
    void Finish();

  private:
    void JobListChanged(const JobListChange&) override { Changed(); }
    void Schedule();
    void Write();
    // On the window thread, after each write.
    void Written(bool ok);

    CQuorlaxDoc& doc_;
    std::string path_;
    CRecoveryThrottle throttle_;
    QTimer timer_;
    bool finished_ = false;
    bool failureReported_ = false;
    CRecoveryWriter writer_;
};

}  // namespace quorlax
