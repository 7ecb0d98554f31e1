#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quorlax {

// One thread kept for the life of its owner, given one piece of drawing at a time: the caller
// hands it work, draws its own share meanwhile, and waits for it. The thread starts with the
// first work and is joined by the destructor.
class CPaintWorker {
  public:
    CPaintWorker() = default;
    ~CPaintWorker();
    CPaintWorker(const CPaintWorker&) = delete;
    CPaintWorker& operator=(const CPaintWorker&) = delete;

    // Hands work to the thread; one piece at a time (Wait before the next Start).
    void Start(std::function<void()> work);
    // Waits until the work handed over has run; rethrows what it threw.
    void Wait();

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> work_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace quorlax
