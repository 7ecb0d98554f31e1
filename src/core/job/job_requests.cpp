#include "core/job/job_requests.h"

namespace quorlax {

namespace {

uint64_t Serial(uint64_t word) {
    return word >> 8;
}

int Request(uint64_t word) {
    return static_cast<int>(word & 0xFF);
}

}  // namespace

void JobRequests::Post(int request) {
    const uint64_t serial = Serial(posted_.load()) + 1;
    posted_.store(serial << 8 | static_cast<uint8_t>(request));
}

int JobRequests::Take() {
    const uint64_t word = posted_.load();
    if (Serial(word) == taken_.load()) {
        return kJobRequestNone;
    }
    taken_.store(Serial(word));
    return Request(word);
}

int JobRequests::Pending() const {
    const uint64_t word = posted_.load();
    return Serial(word) == taken_.load() ? kJobRequestNone : Request(word);
}

}  // namespace quorlax
