#pragma once

#include <atomic>
#include <cstdint>

namespace quorlax {

// Values of the operator's request to the running job (the design's `JobRequest`).
inline constexpr int kJobRequestNone = 0;
inline constexpr int kJobRequestResume = 1;
inline constexpr int kJobRequestPause = 2;
inline constexpr int kJobRequestCancel = 3;

// The operator's requests to the running job, posted by the window thread and taken by the job
// thread. Each side writes a word of its own: the window thread the posted request with its
// serial number, the job thread the number of the last request it took. A request posted while
// another is pending replaces it (the later one counts), and one posted while the job thread
// acts on the one before waits for its next look instead of being lost or wiped by that thread.
class JobRequests {
  public:
    // Window thread. Posting kJobRequestNone withdraws what is pending.
    void Post(int request);
    // Job thread: the pending request, which is taken; kJobRequestNone when there is none.
    int Take();
    // Any thread: the pending request, left in place; kJobRequestNone when there is none.
    int Pending() const;

  private:
    // Serial number in the upper 56 bits, the request in the lowest byte.
    std::atomic<uint64_t> posted_{0};
    // Serial number of the last request taken.
    std::atomic<uint64_t> taken_{0};
};

}  // namespace quorlax
