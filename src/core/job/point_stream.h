#pragma once

#include <cstdint>

#include "core/job/job_settings.h"
#include "core/job/node_list.h"
#include "core/model/page.h"

namespace quorlax {

// Plot units to motor pulses with the machine's calibration, from the settings it is made of.
struct PulseConversion {
    double xPulsePerMm = 0.0;
    double yPulsePerMm = 0.0;
    double pltScale = 0.0;
    double xOutputPer1m = 0.0;
    double yOutputPer1m = 0.0;

    static PulseConversion From(const JobSettings& settings);

    // trunc(px * XPulsePerMm / 40 * PLTSCALE * 10 / XOutputPer1m), in double arithmetic in
    // that order.
    int32_t X(int32_t px) const;
    int32_t Y(int32_t py) const;
    // The same before truncation, so that a caller can tell a value that does not fit.
    double RawX(int32_t px) const;
    double RawY(int32_t py) const;
};

// The knife's offset from the pen, in pulses: (0, 0) for pen curves.
struct ToolOffset {
    int32_t x = 0;
    int32_t y = 0;
    bool fits = true;  // false when either offset does not fit 32 bits (x, y are then INT32_MIN)
};
ToolOffset ToolOffsetFor(int32_t toolType, const JobSettings& settings);

// Turns page into the node list `list` (replacing what it holds) with the calibration, tool
// offsets and conditioning settings of `settings`, and conditions it: all pen curves first,
// then the half cuts, then the full cuts, each in page order; curves of other tool codes give
// no nodes. Measures every curve on the way (RemoveDuplicatesAndMeasure). Returns 0, or -1
// when a point's pulses (with its tool offset) do not fit 32 bits, when the finished list holds
// kMaxJobNodes nodes or more, or when it does not fit in memory; the caller then tells the
// operator kDataOverflowText. After -1 the list is empty.
int BuildNodes(COnePage& page, const JobSettings& settings, CNodeList& list);

inline constexpr const char* kDataOverflowText = "Data Overflow";

// Pen curves up to this length (40 mm) are drawn as short curves.
inline constexpr double kShortPenCurveLength = 1600.0;

}  // namespace quorlax
