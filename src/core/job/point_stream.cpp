#include "core/job/point_stream.h"

#include <cmath>
#include <new>

#include "core/job/path_conditioning.h"
#include "core/job/pulse_math.h"

namespace quorlax {

PulseConversion PulseConversion::From(const JobSettings& settings) {
    PulseConversion c;
    c.xPulsePerMm = settings.xPulsePerMm;
    c.yPulsePerMm = settings.yPulsePerMm;
    c.pltScale = settings.pltScale;
    c.xOutputPer1m = settings.xOutputPer1m;
    c.yOutputPer1m = settings.yOutputPer1m;
    return c;
}

double PulseConversion::RawX(int32_t px) const {
    return px * xPulsePerMm / 40 * pltScale * 10 / xOutputPer1m;
}

double PulseConversion::RawY(int32_t py) const {
    return py * yPulsePerMm / 40 * pltScale * 10 / yOutputPer1m;
}

int32_t PulseConversion::X(int32_t px) const {
    return TruncToInt32(RawX(px));
}

int32_t PulseConversion::Y(int32_t py) const {
    return TruncToInt32(RawY(py));
}

ToolOffset ToolOffsetFor(int32_t toolType, const JobSettings& settings) {
    int offsetX = 0;
    int offsetY = 0;
    if (toolType == ToolHalfCut) {
        offsetX = settings.halfCutOffsetX;
        offsetY = settings.halfCutOffsetY;
    } else if (toolType == ToolFullCut) {
        offsetX = settings.fullCutOffsetX;
        offsetY = settings.fullCutOffsetY;
    } else {
        return ToolOffset{};
    }
    // The offsets are in 0.1 mm.
    const double x = offsetX * 0.1 * settings.xPulsePerMm;
    const double y = offsetY * 0.1 * settings.yPulsePerMm;
    return ToolOffset{TruncToInt32(x), TruncToInt32(y), FitsInt32(x) && FitsInt32(y)};
}

namespace {

char PointType(const CCurve& curve) {
    if (curve.ToolType == ToolHalfCut) {
        return kNodeHalfCut;
    }
    if (curve.ToolType == ToolFullCut) {
        return kNodeFullCut;
    }
    return curve.Length <= kShortPenCurveLength ? kNodePenShort : kNodePenLong;
}

// offset + trunc(raw) when it fits 32 bits. Both terms are integers far below 2^53, so the
// double sum is exact.
bool OffsetPulse(int32_t offset, double raw, int32_t& out) {
    if (!FitsInt32(raw)) {
        return false;
    }
    const double sum = offset + std::trunc(raw);
    if (!FitsInt32(sum)) {
        return false;
    }
    out = static_cast<int32_t>(sum);
    return true;
}

// False when a point does not fit the machine's 32-bit coordinates: such a point would reach
// the machine as a wrapped or indefinite value, somewhere the head must never go.
bool AppendCurve(const CCurve& curve, const JobSettings& settings, const PulseConversion& conv,
                 std::vector<Node>& nodes) {
    const ToolOffset offset = ToolOffsetFor(curve.ToolType, settings);
    if (!offset.fits) {
        return false;
    }
    const char type = PointType(curve);
    for (size_t i = 0; i < curve.Points.size(); ++i) {
        Node node;
        if (!OffsetPulse(offset.x, conv.RawX(curve.Points[i].x), node.x) ||
            !OffsetPulse(offset.y, conv.RawY(curve.Points[i].y), node.y)) {
            return false;
        }
        node.type = i == 0 ? kNodeMove : type;
        nodes.push_back(node);
    }
    return true;
}

bool InPass(int32_t toolType, int pass) {
    switch (pass) {
        case 0:
            return IsPenClass(toolType);
        case 1:
            return toolType == ToolHalfCut;
        default:
            return toolType == ToolFullCut;
    }
}

}  // namespace

int BuildNodes(COnePage& page, const JobSettings& settings, CNodeList& list) {
    std::vector<Node>& nodes = list.Nodes;
    nodes.clear();
    try {
        const PulseConversion conv = PulseConversion::From(settings);
        // Room for every point and for a corner node after every knife point, so that the
        // conditioning never moves the list; room never written costs address space only.
        size_t room = 0;
        for (const std::unique_ptr<CCurve>& curve : page.Curves) {
            const size_t points = curve->Points.size();
            room += IsCutClass(curve->ToolType) ? 2 * points : points;
        }
        nodes.reserve(room);
        for (int pass = 0; pass < 3; ++pass) {
            for (const std::unique_ptr<CCurve>& curve : page.Curves) {
                // Measuring again in the later passes would change nothing.
                if (pass == 0) {
                    curve->RemoveDuplicatesAndMeasure();
                }
                if (InPass(curve->ToolType, pass) && !AppendCurve(*curve, settings, conv, nodes)) {
                    FreeNodes(list);
                    return -1;
                }
            }
        }
        ConditionNodes(nodes, settings);
    } catch (const std::bad_alloc&) {
        // A page too large for memory is as much an overflow as one too large for the machine.
        FreeNodes(list);
        return -1;
    }
    return nodes.size() >= static_cast<size_t>(kMaxJobNodes) ? -1 : 0;
}

}  // namespace quorlax
