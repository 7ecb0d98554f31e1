#include <set>
#include <unordered_map>

#include "model/page_ops.h"

namespace quorlax {

namespace {

// A curve start that a chain end can meet: same tool, same point.
struct StartKey {
    int32_t tool;
    int32_t x;
    int32_t y;
    friend bool operator==(const StartKey&, const StartKey&) = default;
};

struct StartKeyHash {
    size_t operator()(const StartKey& k) const {
        uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) + 0x632BE59BD9B4E019ull) *
             0xC2B2AE3D27D4EB4Full;
        h ^= static_cast<uint32_t>(k.tool) * 0x165667B19E3779F9ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

}  // namespace

// Scanning the later curves for one whose start meets the chain's end is done through an index
// of starts by list position: the next scan hit is the first position after the scan's
// position among the curves still on the page, which keeps the result of a plain scan while
// the work stays close to linear.
void JoinCutChains(COnePage& page) {
    auto& curves = page.Curves;
    const size_t n = curves.size();
    std::unordered_map<StartKey, std::set<size_t>, StartKeyHash> starts;
    for (size_t i = 0; i < n; ++i) {
        const CCurve& c = *curves[i];
        if (IsCutClass(c.ToolType) && !c.Points.empty()) {
            starts[StartKey{c.ToolType, c.Points[0].x, c.Points[0].y}].insert(i);
        }
    }
    if (starts.empty()) {
        return;
    }
    bool removedAny = false;
    for (size_t i = 0; i < n; ++i) {
        if (!curves[i] || IsPenClass(curves[i]->ToolType) || curves[i]->Points.empty()) {
            continue;
        }
        CCurve& a = *curves[i];
        size_t scanFrom = i;
        bool joinedInScan = false;
        for (;;) {
            const PlotPoint end = a.Points.back();
            auto found = starts.find(StartKey{a.ToolType, end.x, end.y});
            size_t next = n;
            if (found != starts.end()) {
                auto it = found->second.upper_bound(scanFrom);
                if (it != found->second.end()) {
                    next = *it;
                }
            }
            if (next == n) {
                if (!joinedInScan) {
                    break;
                }
                // A's end moved, so the curves passed over may fit now: scan again.
                scanFrom = i;
                joinedInScan = false;
                continue;
            }
            CCurve& b = *curves[next];
            a.Points.insert(a.Points.end(), b.Points.begin() + 1, b.Points.end());
            found->second.erase(next);
            curves[next].reset();
            removedAny = true;
            joinedInScan = true;
            scanFrom = next;
        }
    }
    if (removedAny) {
        std::erase_if(curves, [](const std::unique_ptr<CCurve>& c) { return !c; });
    }
}

}  // namespace quorlax
