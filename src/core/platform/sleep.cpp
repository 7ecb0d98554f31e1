/*
 * Sleeps through a replaceable function, copied under a mutex and run after its release, so a long
 * sleep holds up neither other sleepers nor SetSleeper.
 */
#include "core/platform/sleep.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace quorlax {
namespace {

void RealSleep(int ms) {
    // Zero and negative times return at once.
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

std::mutex gMutex;
Sleeper gSleeper = RealSleep;

}  // namespace

void SleepMs(int milliseconds) {
    Sleeper s;
    {
        std::lock_guard lock(gMutex);
        s = gSleeper;
    }
    s(milliseconds);
}

Sleeper SetSleeper(Sleeper sleeper) {
    std::lock_guard lock(gMutex);
    Sleeper previous = std::move(gSleeper);
    gSleeper = sleeper ? std::move(sleeper) : Sleeper(RealSleep);
    return previous;
}

}  // namespace quorlax
