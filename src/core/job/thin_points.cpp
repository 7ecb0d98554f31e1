#include <cstddef>

#include "core/job/path_conditioning.h"
#include "core/job/pulse_math.h"

namespace quorlax {

namespace {

bool IsThinnable(char type) {
    return type == kNodeFullCut || type == kNodeHalfCut || type == kNodePenLong;
}

}  // namespace

// A window A, B, C, D slides over the list one index at a time; when C is dropped, the node
// after it becomes B of the next window. The list is compacted in place: the current list is
// nodes[0, w) followed by nodes[r, n), and the window's C is nodes[r].
void ThinPoints(std::vector<Node>& nodes) {
    const size_t n = nodes.size();
    long long limit = static_cast<long long>(n) - 4;
    if (limit <= 1) {
        return;
    }
    size_t w = 3;
    size_t r = 3;
    for (;;) {
        const Node& a = nodes[w - 2];
        const Node& b = nodes[w - 1];
        const Node& c = nodes[r];
        Node& d = nodes[r + 1];
        if (IsThinnable(a.type) && b.type == a.type && c.type == a.type && d.type == a.type &&
            b.len < 50u && c.len < 50u && d.len < 50u) {
            d.dx = WrapSub(d.x, b.x);
            d.dy = WrapSub(d.y, b.y);
            d.len = MaxAbs(d.dx, d.dy);
            ++r;
            --limit;
        }
        if (static_cast<long long>(w) - 1 >= limit) {
            break;
        }
        if (w != r) {
            nodes[w] = nodes[r];
        }
        ++w;
        ++r;
    }
    if (w != r) {
        for (; r < n; ++r, ++w) {
            nodes[w] = nodes[r];
        }
        nodes.resize(w);
    }
}

}  // namespace quorlax
