#pragma once

#include <functional>

namespace quorlax {

// Sleeps for the given milliseconds. Tests that would otherwise wait for hundreds of milliseconds
// can replace the sleeper (for example with one that only records or shortens the waits).
void SleepMs(int milliseconds);

using Sleeper = std::function<void(int milliseconds)>;
// Installs a sleeper and returns the previous one; an empty one restores the real sleep.
Sleeper SetSleeper(Sleeper sleeper);

}  // namespace quorlax
