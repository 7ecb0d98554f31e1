#include "core/job/path_conditioning.h"

#include <cmath>

#include "core/job/pulse_math.h"

namespace quorlax {

namespace {

void SetAngle(const Node& prev, Node& node) {
    node.dx = WrapSub(node.x, prev.x);
    node.dy = WrapSub(node.y, prev.y);
    node.angle = std::atan2(static_cast<double>(node.dy), static_cast<double>(node.dx));
    double t = node.angle - prev.angle;
    if (t > kPi) {
        t -= kTwoPi;
    } else if (t <= -kPi) {
        t += kTwoPi;
    }
    node.turn = t;
}

void ZeroFirstAngle(Node& first) {
    first.dx = 0;
    first.dy = 0;
    first.angle = 0.0;
    first.turn = 0.0;
}

// pulsesPerMm2 is YPulsePerMm + XPulsePerMm.
void SetLength(Node& node, double pulsesPerMm2) {
    node.len = MaxAbs(node.dx, node.dy);
    // Plot units (40 per mm) on the longer axis, with the mean of both axis scales.
    node.steps = TruncToInt32(static_cast<double>(node.len) * 2.0 * 40.0 / pulsesPerMm2);
    if (node.steps == 0) {
        node.steps = 1;
    }
}

double PulsesPerMm2(const JobSettings& settings) {
    return settings.yPulsePerMm + settings.xPulsePerMm;
}

// ComputeAngles followed by ComputeLengths, in one pass over the list: on a list larger than
// the processor's caches every pass costs a trip through memory.
void ComputeAnglesAndLengths(std::vector<Node>& nodes, const JobSettings& settings) {
    if (nodes.empty()) {
        return;
    }
    const double pulsesPerMm2 = PulsesPerMm2(settings);
    ZeroFirstAngle(nodes[0]);
    SetLength(nodes[0], pulsesPerMm2);
    for (size_t i = 1; i < nodes.size(); ++i) {
        SetAngle(nodes[i - 1], nodes[i]);
        SetLength(nodes[i], pulsesPerMm2);
    }
}

}  // namespace

void ComputeAngles(std::vector<Node>& nodes) {
    if (nodes.empty()) {
        return;
    }
    ZeroFirstAngle(nodes[0]);
    for (size_t i = 1; i < nodes.size(); ++i) {
        SetAngle(nodes[i - 1], nodes[i]);
    }
}

void ComputeLengths(std::vector<Node>& nodes, const JobSettings& settings) {
    const double pulsesPerMm2 = PulsesPerMm2(settings);
    for (Node& node : nodes) {
        SetLength(node, pulsesPerMm2);
    }
}

void ComputeSegments(std::vector<Node>& nodes, const JobSettings& settings) {
    const int splitLen = settings.dataSplitLen;
    for (Node& node : nodes) {
        if (splitLen <= 0) {
            node.segments = 1;
            continue;
        }
        const uint32_t segments = MaxAbs(node.dx, node.dy) / static_cast<uint32_t>(splitLen);
        node.segments = segments == 0 ? 1 : static_cast<int32_t>(segments);
    }
}

void ConditionNodes(std::vector<Node>& nodes, const JobSettings& settings) {
    if (nodes.empty()) {
        return;
    }
    ComputeAngles(nodes);
    if (settings.sharpAngleCompensite > 0) {
        CompensateCorners(nodes, settings);
        ComputeAngles(nodes);
    }
    // Four rounds of ComputeLengths, ThinPoints, ComputeAngles, then ComputeLengths. A round
    // that removes nothing leaves every node as it found it, so the rounds after it would too.
    ComputeLengths(nodes, settings);
    for (int pass = 0; pass < 4; ++pass) {
        const size_t before = nodes.size();
        ThinPoints(nodes);
        if (nodes.size() == before) {
            break;
        }
        ComputeAnglesAndLengths(nodes, settings);
    }
    ClassifyCorners(nodes);
    AssignSpeeds(nodes, settings);
    SmoothSpeeds(nodes);
    ComputeSegments(nodes, settings);
    ComputeLookAhead(nodes);
    SmoothLookAhead(nodes);
}

}  // namespace quorlax
