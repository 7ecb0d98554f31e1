#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorlax {

// Runs exchanges with the machine on a thread of its own, one after the other in the order they
// were given, so that the thread that gives them (the window) never waits for a reply. Each
// command's result goes back through the hand-back function given at construction (the window
// posts it to its own thread), in the same order.
class CCommandQueue {
  public:
    // Runs on the queue's thread: the exchange; its result goes to the command's Done.
    using Work = std::function<int()>;
    // Runs wherever the hand-back function takes it, with Work's result.
    using Done = std::function<void(int result)>;
    using HandBack = std::function<void(std::function<void()> call)>;

    explicit CCommandQueue(HandBack handBack);
    // Stop(), then the thread is joined.
    ~CCommandQueue();
    CCommandQueue(const CCommandQueue&) = delete;
    CCommandQueue& operator=(const CCommandQueue&) = delete;

    // Any thread. done (when given) is handed back once work has run. A command with runAtStop
    // still runs when the queue stops before it came up (a jog's stop); after the stop nothing
    // new is taken.
    void Push(Work work, Done done = {}, bool runAtStop = false);
    // Waiting commands without runAtStop are dropped; the command under way and those with
    // runAtStop run to their end, and the call returns after them. No result is handed back once
    // the stop has begun. From the thread that owns the queue; a second call does nothing.
    void Stop();

  private:
    struct Command {
        Work work;
        Done done;
        bool runAtStop = false;
    };
    void Run();

    HandBack handBack_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quorlax
