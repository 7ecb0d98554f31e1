/*
 * Runs a 10 ms precise timer and measures the real time between ticks; what exceeds the interval
 * is the stall. A tick arriving 250 ms after the last one counts as 240 ms, and the largest such
 * figure is kept for the destructor to print.
 */
#include "ui/app/stall_probe.h"

#include <cstdio>
#include <cstdlib>

namespace quorlax {

CStallProbe::CStallProbe(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CStallProbe::Tick);
    timer_.start(kIntervalMs);
    since_.start();
}

CStallProbe::~CStallProbe() {
    std::fprintf(stderr, "quorlax: longest event-loop stall: %lld ms\n",
                 static_cast<long long>(longest_));
}

bool CStallProbe::Enabled() {
    const char* env = std::getenv("QUORLAX_STALL_PROBE");
    // Unset, empty or beginning with '0' means off.
    return env != nullptr && *env != '\0' && *env != '0';
}

void CStallProbe::Tick() {
    const qint64 late = since_.restart() - kIntervalMs;
    if (late > longest_) {
        longest_ = late;
    }
}

}  // namespace quorlax
