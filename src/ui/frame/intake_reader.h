#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/frame/frame_handlers.h"
#include "ui/platform/thread_post.h"

namespace quorlax {

// Reads the intake's files (data directory, add-file command) on a thread of its own, one at a
// time, and hands each result back to the window thread, where the handlers take it into the
// list. While a job is being started the result waits.
class CIntakeReader : public QObject, public IntakeReader {
    Q_OBJECT
  public:
    using ReadFunction = std::function<IntakeRead(const IntakeItem&)>;
    // afterTake hears, on the window thread, how many files of the data directory each taken
    // item brought into the list. read reads an item (ReadIntakeItem; another for tests).
    CIntakeReader(CFrameHandlers& handlers, std::function<void(int)> afterTake,
                  QObject* parent = nullptr, ReadFunction read = ReadIntakeItem);
    ~CIntakeReader() override;

    void Read(IntakeItem item) override;
    // Takes no more results. A read on its way is given a short while to end and is otherwise
    // left to itself: a file that never ends reading must not hold the window's exit. Its file
    // stays where it is.
    void Stop();
    // Some read was left running by Stop in this process: the process should end without
    // running its static destructors under it (see RunQuorlax).
    static bool ReadLeftRunning();

    static constexpr int kStopWaitMs = 500;

  private:
    struct Shared;
    void Take(const IntakeItem& item, const std::shared_ptr<IntakeRead>& read);

    static constexpr int kRetryMs = 20;
    CFrameHandlers& handlers_;
    std::function<void(int)> afterTake_;
    ReadFunction read_;
    std::shared_ptr<Shared> shared_;
    CThreadPost* post_;
    bool stopped_ = false;
};

}  // namespace quorlax
