#include "core/job/job_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorlax {
namespace {

// The window thread posts, the job thread takes: the later of two pending requests counts, a
// taken request is gone, and withdrawing leaves nothing for the job thread.
TEST(JobRequests, TheLaterPendingRequestCountsAndATakenOneIsGone) {
    JobRequests box;
    EXPECT_EQ(box.Pending(), kJobRequestNone);
    EXPECT_EQ(box.Take(), kJobRequestNone);

    box.Post(kJobRequestPause);
    box.Post(kJobRequestCancel);
    EXPECT_EQ(box.Pending(), kJobRequestCancel);
    EXPECT_EQ(box.Take(), kJobRequestCancel);
    EXPECT_EQ(box.Pending(), kJobRequestNone);
    EXPECT_EQ(box.Take(), kJobRequestNone);

    // The same request posted again after it was taken is a new one.
    box.Post(kJobRequestCancel);
    EXPECT_EQ(box.Take(), kJobRequestCancel);

    box.Post(kJobRequestResume);
    box.Post(kJobRequestNone);
    EXPECT_EQ(box.Pending(), kJobRequestNone);
    EXPECT_EQ(box.Take(), kJobRequestNone);
}

// A request posted while the job thread acts on the one it took waits for the thread's next
// look: taking never wipes what the other side wrote after it. Posted from one thread and taken
// on another, every request the window posts after the job thread answered the previous one
// reaches the job thread, in order.
TEST(JobRequests, EveryRequestPostedAfterTheLastWasTakenArrives) {
    JobRequests box;
    constexpr int kRounds = 2000;
    std::atomic<int> takenCount{0};
    std::vector<int> taken;
    std::thread jobThread([&] {
        while (takenCount.load() < kRounds) {
            const int request = box.Take();
            if (request != kJobRequestNone) {
                taken.push_back(request);
                takenCount.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        box.Post(kJobRequestResume + i % 3);
        // The next request is posted only once this one was taken.
        while (takenCount.load() <= i) {
            std::this_thread::yield();
        }
    }
    jobThread.join();
    ASSERT_EQ(taken.size(), static_cast<size_t>(kRounds));
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(taken[static_cast<size_t>(i)], kJobRequestResume + i % 3) << i;
    }
    EXPECT_EQ(box.Pending(), kJobRequestNone);
}

}  // namespace
}  // namespace quorlax
