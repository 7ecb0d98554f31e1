#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/document/recovery_writer.h"
#include "core/frame/frame_handlers.h"
#include "ui/platform/thread_post.h"

namespace quorlax {

// Keeps the recovery copy of the job list up to date: it hears of every change of the document,
// and the list is written when the throttle allows (the last change always). The list's bytes
// are taken on the window thread, a slice at a time between its other events (a change starts
// them again), and written by a thread of its own. Finish removes the copy at
// a clean exit; otherwise what is pending is written before the keeper goes.
class CRecoveryKeeper : public QObject, public IntakeSafety, private JobListListener {
    Q_OBJECT
  public:
    CRecoveryKeeper(CQuorlaxDoc& doc, std::string path, QObject* parent = nullptr);
    ~CRecoveryKeeper() override;

    const std::string& Path() const { return path_; }
    // The job list changed.
    void Changed();
    // Writes a pending change now (hands it to the writer).
    void Flush();
    // Finishes the bytes being taken and waits until they are on disk.
    void WaitForWrites();
    // Clean exit: nothing more is written and the copy is removed.
    void Finish();

    // The list as it is now, for Safe: what a file of the data directory brought is safe once
    // a copy of the list as it was then, or later, is on disk.
    int64_t Mark() const override { return changes_; }
    bool Safe(int64_t mark) const override { return writes_.Safe(mark); }
    // The last write failed: the keeper tries again every kRetryMs until one succeeds.
    bool Failing() const override { return writes_.Failing(); }
    // Hears, on the window thread, of every write's end (Safe and Failing may have changed).
    void SetOnWritten(std::function<void()> onWritten) { onWritten_ = std::move(onWritten); }

    static constexpr int kRetryMs = 2000;

  private:
    void JobListChanged(const JobListChange&) override { Changed(); }
    // The copy names the page a job works: written at once, so that a crash during the job
    // does not give it back as an ordinary page.
    void WorkedPageChanged() override {
        Changed();
        Flush();
    }
    void Schedule();
    // Begins taking the list's bytes.
    void Write();
    void StoreSlices();
    // Takes about this many points more; hands the bytes to the writer once all are taken.
    void Store(size_t points);
    // On the window thread, after each write.
    void Written(bool ok, int64_t snapshot);
    void Retry();

    CQuorlaxDoc& doc_;
    std::string path_;
    // A slice of the window thread's time, and the points taken in one step of it.
    static constexpr qint64 kSliceMs = 8;
    static constexpr size_t kSlicePoints = 20000;
    // After this many starts in a row cut short by changes, the bytes are taken in one go.
    static constexpr int kMaxRestarts = 3;
    CThreadPost* post_;
    CRecoveryThrottle throttle_;
    QTimer timer_;
    QTimer sliceTimer_;
    std::optional<CRecoveryStore> store_;
    int restarts_ = 0;
    bool finished_ = false;
    // Changes of the list so far; the changes the bytes being taken cover; the snapshots handed
    // to the writer with the changes each covers, and what their writes made safe.
    int64_t changes_ = 0;
    int64_t storeCovers_ = 0;
    RecoveryWrites writes_;
    QTimer retryTimer_;
    std::function<void()> onWritten_;
    CRecoveryWriter writer_;
};

}  // namespace quorlax
