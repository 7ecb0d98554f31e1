#include <algorithm>
#include <tuple>

#include "core/model/page_ops.h"

namespace quorlax {

namespace {

// The starts of the cut curves, sorted by tool, point and list position. A joined curve's entry
// is removed by linking it to the entry after it, so that a look-up skips removed entries with
// path compression instead of a search.
class StartIndex {
  public:
    explicit StartIndex(const std::vector<std::unique_ptr<CCurve>>& curves)
        : entryOf_(curves.size(), kNone) {
        for (uint32_t i = 0; i < curves.size(); ++i) {
            const CCurve& c = *curves[i];
            if (IsCutClass(c.ToolType) && !c.Points.empty()) {
                entries_.push_back(Entry{c.ToolType, c.Points[0].x, c.Points[0].y, i});
            }
        }
        std::sort(entries_.begin(), entries_.end());
        next_.resize(entries_.size() + 1);
        for (uint32_t e = 0; e <= entries_.size(); ++e) {
            next_[e] = e;
        }
        for (uint32_t e = 0; e < entries_.size(); ++e) {
            entryOf_[entries_[e].pos] = e;
        }
    }

    bool Empty() const { return entries_.empty(); }

    // The first position after `after` of a curve still indexed that starts at p with tool.
    uint32_t Next(int32_t tool, const PlotPoint& p, uint32_t after) {
        Entry probe{tool, p.x, p.y, after + 1};
        uint32_t e = static_cast<uint32_t>(
            std::lower_bound(entries_.begin(), entries_.end(), probe) - entries_.begin());
        e = Find(e);
        if (e == entries_.size() || entries_[e].tool != tool || entries_[e].x != p.x ||
            entries_[e].y != p.y) {
            return kNone;
        }
        return entries_[e].pos;
    }

    void Remove(uint32_t pos) {
        uint32_t e = entryOf_[pos];
        next_[e] = e + 1;
    }

    static constexpr uint32_t kNone = UINT32_MAX;

  private:
    struct Entry {
        int32_t tool, x, y;
        uint32_t pos;
        friend bool operator<(const Entry& a, const Entry& b) {
            return std::tie(a.tool, a.x, a.y, a.pos) < std::tie(b.tool, b.x, b.y, b.pos);
        }
    };

    uint32_t Find(uint32_t e) {
        while (next_[e] != e) {
            next_[e] = next_[next_[e]];
            e = next_[e];
        }
        return e;
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> next_;
    std::vector<uint32_t> entryOf_;
};

}  // namespace

// The next curve a scan would join is the first later one, after the scan's position, that is
// still on the page and starts where the chain ends; an index of starts finds it directly, which
// keeps the result of the plain scan while the work stays close to linear.
void JoinCutChains(COnePage& page) {
    auto& curves = page.Curves;
    const uint32_t n = static_cast<uint32_t>(curves.size());
    StartIndex starts(curves);
    if (starts.Empty()) {
        return;
    }
    bool removedAny = false;
    for (uint32_t i = 0; i < n; ++i) {
        if (!curves[i] || IsPenClass(curves[i]->ToolType) || curves[i]->Points.empty()) {
            continue;
        }
        CCurve& a = *curves[i];
        uint32_t scanFrom = i;
        bool joinedInScan = false;
        for (;;) {
            uint32_t next = starts.Next(a.ToolType, a.Points.back(), scanFrom);
            if (next == StartIndex::kNone) {
                if (!joinedInScan) {
                    break;
                }
                // A's end moved, so the curves passed over may fit now: scan again.
                scanFrom = i;
                joinedInScan = false;
                continue;
            }
            const auto& b = curves[next]->Points;
            a.Points.insert(a.Points.end(), b.begin() + 1, b.end());
            starts.Remove(next);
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
