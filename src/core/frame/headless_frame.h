#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/frame/frame_handlers.h"
#include "core/link/status_thread.h"
#include "core/platform/events.h"

namespace quorlax {

class CJobRunner;
class CQuorlaxDoc;

// Stands in for the main window in programs without one. While it lives it receives the worker
// threads' events and runs their handlers on the thread that calls RunUntil, one at a time,
// while the sender waits, as a blocking window-message send does. What follows an event is
// decided by the window's own receiver (CFrameHandlers): ready starts the next page, job done
// updates the job list, a tick scans the data directory, which a headless frame leaves alone
// until the program watches it (Handlers().SetDataDirWatch).
class CHeadlessFrame : public MainWindowEvents {
  public:
    CHeadlessFrame(CQuorlaxDoc& doc, CJobRunner& runner);
    ~CHeadlessFrame() override;
    CHeadlessFrame(const CHeadlessFrame&) = delete;
    CHeadlessFrame& operator=(const CHeadlessFrame&) = delete;

    void JobDone(int result) override;
    void ScanDataDir() override;
    void MachineReady() override;

    // Runs the handlers of arriving events until stop() returns true; stop is asked after every
    // event and at least every pollMs milliseconds.
    void RunUntil(const std::function<bool()>& stop, int pollMs = 20);

    // Works as the main window does with automatic work on: sets AutoStartWork and the polling
    // flag, starts the status thread and runs the handlers until stop() returns true. Then no
    // worker waits for this loop any more; when closeRunner() is true the runner takes the
    // close path (a running job is left to the machine), otherwise a job thread whose job has
    // ended is waited for; the status thread is stopped last.
    void RunAutomaticWork(const StatusTiming& timing, const std::function<bool()>& stop,
                          const std::function<bool()>& closeRunner);

    // From now on events are answered at once without running a handler, so that worker
    // threads never wait for a loop that has ended. Also done by the destructor.
    void Detach();

    CFrameHandlers& Handlers() { return handlers_; }

    // Hands the handler to the loop and waits until it has run (or the frame is detached: then
    // it never runs).
    void Post(std::function<void()> handler);

    // Called on the loop thread: onJobDone just before the job-done event is handled (the job
    // list still shows the page just worked), onTick after every tick.
    std::function<void(int result)> onJobDone;
    std::function<void()> onTick;

  private:
    struct Pending {
        std::function<void()> handler;
        bool done = false;
    };

    // No views to refresh without a window.
    class NoViews : public FrameViews {
      public:
        void ShowJobList() override {}
    };

    CJobRunner& runner_;
    NoViews views_;
    CFrameHandlers handlers_;
    MainWindowEvents* previous_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Pending*> queue_;
    bool detached_ = false;
};

}  // namespace quorlax
