#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

#include "core/frame/frame_handlers.h"
#include "ui/platform/thread_post.h"

namespace quorlax {

// Reads the intake's files (data directory, add-file command) on a thread of its own, one at a
// time, and hands each result back to the window thread, where the handlers take it into the
// list. While a job is being started the result waits.
class CIntakeReader : public QObject, public IntakeReader {
    Q_OBJECT
  public:
    // afterTake hears, on the window thread, how many files of the data directory each taken
    // item brought into the list.
    CIntakeReader(CFrameHandlers& handlers, std::function<void(int)> afterTake,
                  QObject* parent = nullptr);
    ~CIntakeReader() override;

    void Read(IntakeItem item) override;
    // Takes no more results and waits for a read on its way; its file stays where it is.
    void Stop();

  private:
    void Take(const IntakeItem& item, const std::shared_ptr<IntakeRead>& read);

    static constexpr int kRetryMs = 20;
    CFrameHandlers& handlers_;
    std::function<void(int)> afterTake_;
    CThreadPost* post_;
    QThreadPool pool_;
    bool stopped_ = false;
};

}  // namespace quorlax
