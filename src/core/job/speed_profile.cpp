/*
 * Gives each node its speed code and its look-ahead, and flattens short peaks in either. Speeds
 * come from node type and corner class; the look-ahead is then accumulated from the end of the
 * list, using turn, segments and speed, so those have to be set first. Both smoothing steps share
 * the same code, which reaches the field through a member pointer and changes values only within
 * runs of one node type.
 */
#include <cmath>

#include "core/job/path_conditioning.h"
#include "core/job/pulse_math.h"

namespace quorlax {

namespace {

using NodeValue = int32_t Node::*;

// The sum is taken in 64 bits so it cannot overflow; the half truncates toward zero, so 3 and 4
// give 3.
int32_t Half(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

bool SameType(const std::vector<Node>& nodes, size_t first, size_t count) {
    for (size_t k = 1; k < count; ++k) {
        if (nodes[first + k].type != nodes[first].type) {
            return false;
        }
    }
    return true;
}

// A single peak: halfway between its neighbours on a short segment, 80 % on a medium one.
void SmoothPeaks(std::vector<Node>& nodes, NodeValue v) {
    // Works in place, so a lowered value is the left neighbour of the next window. With 10, 160,
    // 20 and a short middle segment, 160 becomes 15, and 20 can then count as a peak itself.
    for (size_t first = 0; first + 3 <= nodes.size(); ++first) {
        const Node& a = nodes[first];
        Node& b = nodes[first + 1];
        const Node& c = nodes[first + 2];
        if (!SameType(nodes, first, 3) || !(a.*v < b.*v && c.*v < b.*v)) {
            continue;
        }
        if (b.len < 750u) {
            b.*v = Half(a.*v, c.*v);
        } else if (b.len < 2000u) {
            b.*v = TruncToInt32(b.*v * 0.8);
        }
    }
}

// A plateau of 2 to 4 inner nodes standing above both outer nodes, shorter than 750 pulses in
// all, takes the mean of the outer values.
void SmoothPlateaus(std::vector<Node>& nodes, NodeValue v, size_t inner) {
    const size_t window = inner + 2;
    for (size_t first = 0; first + window <= nodes.size(); ++first) {
        const int32_t outerA = nodes[first].*v;
        const int32_t outerB = nodes[first + window - 1].*v;
        const int32_t firstInner = nodes[first + 1].*v;
        // Checks the first inner node before the costlier scan of types and lengths.
        if (firstInner <= outerA || firstInner <= outerB || !SameType(nodes, first, window)) {
            continue;
        }
        bool raised = true;
        uint32_t len = 0;
        for (size_t k = 1; k <= inner; ++k) {
            const Node& node = nodes[first + k];
            // The inner values may differ from each other, but each has to exceed both outer ones.
            raised = raised && node.*v > outerA && node.*v > outerB;
            len += node.len;
        }
        if (raised && len < 750u) {
            const int32_t mean = Half(outerA, outerB);
            for (size_t k = 1; k <= inner; ++k) {
                nodes[first + k].*v = mean;
            }
        }
    }
}

// Single peaks go first, then plateaus from narrow to wide, each pass working on the values the
// previous one left.
void SmoothValues(std::vector<Node>& nodes, NodeValue v) {
    SmoothPeaks(nodes, v);
    for (size_t inner = 2; inner <= 4; ++inner) {
        SmoothPlateaus(nodes, v, inner);
    }
}

}  // namespace

void AssignSpeeds(std::vector<Node>& nodes, const JobSettings& settings) {
    const int curveSpeed = settings.curveCutSpeed;
    for (Node& node : nodes) {
        switch (node.type) {
            case kNodePenLong:
            case kNodeFullCut:
            case kNodeHalfCut:
                // These codes also cap the look-ahead later: a sharp corner limits it to 4, a
                // short pen node to 3.
                node.speed = node.cornerClass == 2 ? 4 : node.cornerClass == 1 ? curveSpeed : 160;
                break;
            case kNodePenShort:
                node.speed = 3;
                break;
            default:
                node.speed = 0;
                break;
        }
    }
}

void SmoothSpeeds(std::vector<Node>& nodes) {
    SmoothValues(nodes, &Node::speed);
}

void SmoothLookAhead(std::vector<Node>& nodes) {
    SmoothValues(nodes, &Node::lookAhead);
}

void ComputeLookAhead(std::vector<Node>& nodes) {
    if (nodes.empty()) {
        return;
    }
    nodes.back().lookAhead = 0;
    // Runs backward because each node builds on its successor's finished look-ahead; a single node
    // skips the loop.
    for (size_t i = nodes.size() - 1; i-- > 0;) {
        Node& p = nodes[i];
        const Node& c = nodes[i + 1];
        // A node's angle is that of the segment arriving at it, so c.turn is the bend at p. From
        // 15 degrees on, the look-ahead stops there.
        if (std::fabs(c.turn) * 180.0 / kPi >= 15.0) {
            p.lookAhead = 0;
        } else if (p.type == c.type && IsToolNode(p.type)) {
            // c.segments covers the way from p to c, c.lookAhead what follows. With 2 and 10 the
            // sum is 12; a bend of 6 degrees cuts it to 4, and the speeds of both nodes may lower
            // it further.
            int32_t v = WrapAdd(c.segments, c.lookAhead);
            if (std::fabs(c.turn * 180.0 / kPi) > 4.8 && v > 4) {
                v = 4;
            }
            if (v > p.speed) {
                v = p.speed;
            }
            if (v > c.speed) {
                v = c.speed;
            }
            p.lookAhead = v;
        } else {
            p.lookAhead = 0;
        }
    }
}

}  // namespace quorlax
