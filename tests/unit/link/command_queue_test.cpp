/*
 * Checks that a command queue runs pushed calls one after another on its own thread and hands each
 * result back through a function given to it. Window plays the receiving side: the queue's thread
 * fills its list and the test's thread empties it with RunUntil. A result therefore reaches its
 * handler only when the test asks for it, which lets the stop test count what was handed back
 * without running it.
 */
#include "core/link/command_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlax {
namespace {

using namespace std::chrono_literals;

// Stands for the window: results handed back wait here until the test runs them on its own
// thread, as the window's event loop would.
struct Window {
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    // The returned function keeps a pointer to this Window, so the Window must outlive the queue;
    // the tests declare it first.
    CCommandQueue::HandBack HandBack() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(call));
        };
    }
    // Runs what was handed back until count calls ran or the guard time passed.
    int RunUntil(int count) {
        int ran = 0;
        // A lost result makes the count come out short after 10 s instead of hanging the test.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (ran < count && std::chrono::steady_clock::now() < until) {
            std::function<void()> next;
            {
                // The lock covers only the taking of a call. Held while the call runs, it would
                // block the queue's thread from posting.
                std::lock_guard lock(mutex);
                if (!posted.empty()) {
                    next = std::move(posted.front());
                    posted.pop_front();
                }
            }
            if (next) {
                next();
                ++ran;
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        return ran;
    }
    size_t Waiting() {
        std::lock_guard lock(mutex);
        return posted.size();
    }
};

TEST(CommandQueue, RunsCommandsInOrderOffTheCallerAndHandsResultsBackInOrder) {
    Window window;
    std::vector<int> ran;  // written by the queue's thread only
    std::vector<int> results;
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    {
        CCommandQueue queue(window.HandBack());
        for (int i = 0; i < 50; ++i) {
            queue.Push(
                [&, i] {
                    // Once false it stays false, so a single command on the caller's thread fails
                    // the test.
                    offCaller = offCaller && std::this_thread::get_id() != caller;
                    if (i == 0) {
                        std::this_thread::sleep_for(50ms);  // a late reply holds the rest back
                    }
                    ran.push_back(i);
                    return i * 2;
                },
                [&results](int r) { results.push_back(r); });
        }
        ASSERT_EQ(window.RunUntil(50), 50);
    }
    std::vector<int> expected;
    std::vector<int> expectedResults;
    for (int i = 0; i < 50; ++i) {
        expected.push_back(i);
        expectedResults.push_back(i * 2);
    }
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(results, expectedResults);
    EXPECT_TRUE(offCaller);
}

TEST(CommandQueue, StopWaitsForTheCommandUnderWayDropsTheRestButRunsStops) {
    Window window;
    std::promise<void> started;
    std::atomic<bool> release{false};
    std::vector<int> ran;
    int handedBack = 0;
    const auto before = std::chrono::steady_clock::now();
    {
        CCommandQueue queue(window.HandBack());
        queue.Push(
            [&] {
                started.set_value();
                while (!release) {
                    std::this_thread::sleep_for(1ms);
                }
                ran.push_back(1);
                return 0;
            },
            [&](int) { ++handedBack; });
        // push_back returns nothing, so the comma supplies the 0 that becomes the command's
        // result.
        queue.Push([&] { return ran.push_back(2), 0; }, [&](int) { ++handedBack; });
        // The last argument marks a command that still runs when the queue stops: 3 ends up in
        // ran, 2 does not.
        queue.Push([&] { return ran.push_back(3), 0; }, [&](int) { ++handedBack; }, true);
        // Without this wait Stop could come before the first command had begun, and 1 might be
        // dropped like 2.
        started.get_future().wait();
        // The reply under way comes while the queue is being stopped.
        std::thread late([&] {
            std::this_thread::sleep_for(100ms);
            release = true;
        });
        queue.Stop();
        late.join();
        // A push after Stop must have no effect, and a second Stop must return as well.
        queue.Push([&] { return ran.push_back(4), 0; });
        queue.Stop();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    // Commands 1 and 3 did run, yet their results are not even posted once the queue is stopping.
    EXPECT_EQ(window.Waiting(), 0u);
    EXPECT_EQ(handedBack, 0);
}

TEST(CommandQueue, EndsAtOnceWhenIdle) {
    Window window;
    const auto before = std::chrono::steady_clock::now();
    { CCommandQueue queue(window.HandBack()); }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

}  // namespace
}  // namespace quorlax
