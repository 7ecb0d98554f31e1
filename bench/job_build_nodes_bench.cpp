// BuildNodes, conditioning included, on pages of mixed pen and knife work, beside its floor in the
// same run: one node made of every point of the same page with nothing computed, the least any
// way of making the stream costs (BuildNodes' time over the floor's is what conditioning adds).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/app/settings.h"
#include "core/job/node.h"
#include "core/job/node_list.h"
#include "core/job/point_stream.h"
#include "core/model/page.h"

namespace quorlax {
namespace {

// The loop includes i == points, so it adds points + 1 points. The last, at a full turn, truncates
// to the same coordinates as the first and closes the ring: 160 gives 161 points.
void AddEllipse(CCurve& curve, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int points) {
    for (int i = 0; i <= points; ++i) {
        const double a = i * 6.28318530718 / points;
        curve.AddPoint(cx + static_cast<int32_t>(rx * std::cos(a)),
                       cy + static_cast<int32_t>(ry * std::sin(a)));
    }
}

// A grid of shapes, 100 plot units apart: small pen circles with dense points (partly
// thinned), half-cut ellipses, and full-cut rectangles (overcut at starts, ends and corners).
std::unique_ptr<COnePage> MakePage(int shapes) {
    auto page = std::make_unique<COnePage>();
    const int columns = 100;
    for (int s = 0; s < shapes; ++s) {
        // Shapes fill rows of 100: s = 250 lands at column 50, row 2, so (200000, 8000). The
        // widest shape spans 3600, so neighbours 4000 apart do not touch.
        const int32_t cx = 4000 * (s % columns);
        const int32_t cy = 4000 * (s / columns);
        CCurve& curve = page->AppendNewCurve();
        switch (s % 3) {
            case 0:
                curve.ToolType = ToolPen;
                AddEllipse(curve, cx, cy, 400, 400, 160);
                break;
            case 1:
                curve.ToolType = ToolHalfCut;
                AddEllipse(curve, cx, cy, 1200, 600, 40);
                break;
            default: {
                curve.ToolType = ToolFullCut;
                const int32_t corners[5][2] = {
                    {-1800, -1800}, {1800, -1800}, {1800, 1800}, {-1800, 1800}, {-1800, -1800}};
                for (int c = 0; c < 4; ++c) {
                    // Each side stops one step short of its end corner, which the next side adds
                    // as its own i = 0. With the closing point after the loops that makes 4 * 12 +
                    // 1 = 49 points, 300 apart.
                    for (int i = 0; i < 12; ++i) {
                        const int32_t x =
                            corners[c][0] + (corners[c + 1][0] - corners[c][0]) * i / 12;
                        const int32_t y =
                            corners[c][1] + (corners[c + 1][1] - corners[c][1]) * i / 12;
                        curve.AddPoint(cx + x, cy + y);
                    }
                }
                curve.AddPoint(cx + corners[4][0], cy + corners[4][1]);
                break;
            }
        }
    }
    return page;
}

void BM_BuildNodes(benchmark::State& state) {
    ResetSettings();
    std::unique_ptr<COnePage> page = MakePage(static_cast<int>(state.range(0)));
    const JobSettings settings = JobSettings::FromSettings();
    CNodeList nodeList;
    for (auto _ : state) {
        FreeNodes(nodeList);
        benchmark::DoNotOptimize(BuildNodes(*page, settings, nodeList));
    }
    state.counters["nodes"] = static_cast<double>(nodeList.Nodes.size());
    state.counters["nodes_per_s"] = benchmark::Counter(
        static_cast<double>(nodeList.Nodes.size()), benchmark::Counter::kIsIterationInvariantRate);
    FreeNodes(nodeList);
}

// About 50k and 500k finished nodes.
BENCHMARK(BM_BuildNodes)->Arg(750)->Arg(7500)->Unit(benchmark::kMillisecond);

// The floor: a node of x, y and tool class for every point, into a list kept from run to run.
void BM_NodePerPointFloor(benchmark::State& state) {
    std::unique_ptr<COnePage> page = MakePage(static_cast<int>(state.range(0)));
    std::vector<Node> nodes;
    for (auto _ : state) {
        nodes.clear();
        for (const auto& curve : page->Curves) {
            const char type = curve->ToolType == ToolFullCut   ? kNodeFullCut
                              : curve->ToolType == ToolHalfCut ? kNodeHalfCut
                                                               : kNodePenLong;
            for (const PlotPoint& p : curve->Points) {
                Node n;
                n.x = p.x;
                n.y = p.y;
                n.type = nodes.empty() ? kNodeMove : type;
                nodes.push_back(n);
            }
        }
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_NodePerPointFloor)->Arg(750)->Arg(7500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlax
