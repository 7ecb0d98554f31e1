#pragma once

#include "core/model/page_ops.h"

namespace quorlax {

// The settings the job's rules read: the machine's calibration, size and tool offsets, the
// conditioning settings and the page's preparation. Whoever prepares, streams or follows a job
// takes them once from the process-wide record and hands them on, so that the rules never read
// that record themselves and may run on any thread.
struct JobSettings {
    double xPulsePerMm = 104.16;
    double yPulsePerMm = 104.16;
    int pltScale = 1000;
    int xOutputPer1m = 10000;  // 0.1 mm
    int yOutputPer1m = 10000;
    int halfCutOffsetX = 50;  // 0.1 mm
    int halfCutOffsetY = 50;
    int fullCutOffsetX = 50;
    int fullCutOffsetY = 50;
    int sharpAngleCompensite = 50;
    int dataSplitLen = 75;
    int curveCutSpeed = 30;
    int machineLenX = 1200;  // mm
    int machineLenY = 900;
    PageSettings page;

    // The settings as they stand now.
    static JobSettings FromSettings();
};

}  // namespace quorlax
