#include <cmath>

#include "core/job/path_conditioning.h"
#include "core/job/pulse_math.h"

namespace quorlax {

namespace {

// A direction change of more than 60 and less than 120 degrees between two segments of the
// same knife.
bool IsOvercutCorner(const Node& prev, const Node& next) {
    if (!IsCutNode(prev.type) || next.type != prev.type) {
        return false;
    }
    const double t = std::fabs(next.turn * 180.0 / kPi);
    return t > 60.0 && t < 120.0;
}

void PushForward(Node& node, double theta, double kx, double ky) {
    node.x = WrapAdd(node.x, TruncToInt32(std::cos(theta) * (kx * 0.02)));
    node.y = WrapAdd(node.y, TruncToInt32(std::sin(theta) * (ky * 0.02)));
}

}  // namespace

// Every consecutive pair of the original list is looked at exactly once (an inserted node is
// never part of a pair) and only the pair's first node changes. So the list is grown once by
// the number of corners and filled from the back, each node moving once.
void CompensateCorners(std::vector<Node>& nodes, const JobSettings& settings) {
    const int c = settings.sharpAngleCompensite;
    if (c == 0 || nodes.empty()) {
        return;
    }
    const double kx = c * settings.xPulsePerMm;
    const double ky = c * settings.yPulsePerMm;

    const size_t n = nodes.size();
    size_t corners = 0;
    for (size_t j = 0; j + 1 < n; ++j) {
        if (IsOvercutCorner(nodes[j], nodes[j + 1])) {
            ++corners;
        }
    }
    // Filled from the back, the list can grow in place; a new buffer is needed only when the
    // reserved room is too small.
    std::vector<Node> grown;
    Node* out = nullptr;
    if (nodes.capacity() >= n + corners) {
        nodes.resize(n + corners);
        out = nodes.data();
    } else {
        grown.resize(n + corners);
        out = grown.data();
    }

    // Nodes [0, j] are still in place; w is the next slot to fill, counting down.
    size_t w = n + corners - 1;
    Node next = nodes[n - 1];
    out[w] = next;
    if (IsCutNode(next.type)) {
        PushForward(out[w], next.angle, kx, ky);
    }
    for (size_t j = n - 1; j-- > 0;) {
        const Node original = nodes[j];
        Node p = original;
        if (p.type == kNodeMove && IsCutNode(next.type)) {
            // Cut start: the move target is pulled back along the first cut segment.
            const double theta = next.angle;
            p.x = WrapSub(p.x, TruncToInt32(std::cos(theta) * (kx * 0.02)));
            p.y = WrapSub(p.y, TruncToInt32(std::sin(theta) * (ky * 0.02)));
        } else if (IsCutNode(p.type) && next.type == kNodeMove) {
            // Cut end: the last cut point is pushed forward along the last cut segment.
            PushForward(p, p.angle, kx, ky);
        } else if (IsOvercutCorner(p, next)) {
            // The knife runs past the corner on the incoming line and re-enters before it on
            // the outgoing line.
            const int32_t ox = TruncToInt32(std::cos(p.angle) * (kx * 0.01));
            const int32_t oy = TruncToInt32(std::sin(p.angle) * (ky * 0.01));
            const int32_t sx = TruncToInt32(std::cos(next.angle) * (kx * 0.01));
            const int32_t sy = TruncToInt32(std::sin(next.angle) * (ky * 0.01));
            Node reentry;
            reentry.x = WrapSub(p.x, sx);
            reentry.y = WrapSub(p.y, sy);
            reentry.type = p.type;
            out[--w] = reentry;
            p.x = WrapAdd(p.x, ox);
            p.y = WrapAdd(p.y, oy);
        }
        out[--w] = p;
        next = original;
    }
    if (out != nodes.data()) {
        nodes.swap(grown);
    }
}

}  // namespace quorlax
