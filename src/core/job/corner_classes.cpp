/*
 * Gives the tool nodes of a list a corner class of 0, 1 or 2 from how sharply they turn per step,
 * then softens short runs between corners to class 1. The first pass resets every class, so
 * earlier values have no influence. The second pass needs those classes complete, because it looks
 * at both ends of a window, and longer windows see what shorter ones have set.
 */
#include <cmath>

#include "core/job/path_conditioning.h"

namespace quorlax {

namespace {

bool SameToolRun(const std::vector<Node>& nodes, size_t first, size_t count) {
    const char type = nodes[first].type;
    if (!IsToolNode(type)) {
        return false;
    }
    for (size_t k = 1; k < count; ++k) {
        if (nodes[first + k].type != type) {
            return false;
        }
    }
    return true;
}

// A straight run of up to three short nodes (inner) between two corners becomes a gentle
// curve when its steps add up to less than 30 per node. Windows are nodes [i-2, i-2+inner+2).
void MarkShortRuns(std::vector<Node>& nodes, size_t inner) {
    const size_t window = inner + 2;
    if (nodes.size() < window) {
        return;
    }
    for (size_t first = 0; first + window <= nodes.size(); ++first) {
        const Node& a = nodes[first];
        const Node& b = nodes[first + 1];
        const Node& last = nodes[first + window - 1];
        if (b.cornerClass != 0 || a.cornerClass == 0 || last.cornerClass == 0 ||
            !SameToolRun(nodes, first, window)) {
            continue;
        }
        // The limit grows with the run: for two inner nodes, steps of 20 and 35 add up to 55,
        // below 60, so both become class 1.
        uint32_t steps = 0;
        for (size_t k = 1; k <= inner; ++k) {
            steps += static_cast<uint32_t>(nodes[first + k].steps);
        }
        if (steps < 30u * inner) {
            for (size_t k = 1; k <= inner; ++k) {
                nodes[first + k].cornerClass = 1;
            }
        }
    }
}

}  // namespace

void ClassifyCorners(std::vector<Node>& nodes) {
    for (Node& node : nodes) {
        node.cornerClass = 0;
        if (!IsToolNode(node.type)) {
            continue;
        }
        // A turn of 0.1 over 40 steps gives 2.5, class 2; over 100 steps it gives 1.0, class 1.
        const double r = std::fabs(node.turn) * 1000.0 / node.steps;
        const uint32_t steps = static_cast<uint32_t>(node.steps);
        if (r > 2.0 || steps < 15u) {
            node.cornerClass = 2;
        } else if (r > 0.35 && steps < 600u) {
            node.cornerClass = 1;
        }
    }
    for (size_t inner = 1; inner <= 3; ++inner) {
        MarkShortRuns(nodes, inner);
    }
}

}  // namespace quorlax
