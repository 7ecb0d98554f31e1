// BuildNodes, conditioning included, on pages of mixed pen and knife work.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/settings.h"
#include "job/node_list.h"
#include "job/point_stream.h"
#include "model/page.h"

namespace quorlax {
namespace {

// A grid of shapes: pen circles with dense points (thinned), half-cut rounded labels and
// full-cut rectangles (corner overcut), each about 200 plot units of pulses apart.
std::unique_ptr<COnePage> MakePage(int shapes) {
    auto page = std::make_unique<COnePage>();
    const int columns = 100;
    for (int s = 0; s < shapes; ++s) {
        const int32_t cx = 4000 * (s % columns);
        const int32_t cy = 4000 * (s / columns);
        CCurve& curve = page->AppendNewCurve();
        switch (s % 3) {
            case 0: {
                curve.ToolType = ToolPen;
                for (int i = 0; i <= 60; ++i) {
                    const double a = i * 6.28318530718 / 60;
                    curve.AddPoint(cx + static_cast<int32_t>(1500 * std::cos(a)),
                                   cy + static_cast<int32_t>(1500 * std::sin(a)));
                }
                break;
            }
            case 1: {
                curve.ToolType = ToolHalfCut;
                for (int i = 0; i <= 40; ++i) {
                    const double a = i * 6.28318530718 / 40;
                    curve.AddPoint(cx + static_cast<int32_t>(1200 * std::cos(a)),
                                   cy + static_cast<int32_t>(600 * std::sin(a)));
                }
                break;
            }
            default: {
                curve.ToolType = ToolFullCut;
                const int32_t corners[5][2] = {
                    {-1800, -1800}, {1800, -1800}, {1800, 1800}, {-1800, 1800}, {-1800, -1800}};
                for (int c = 0; c < 4; ++c) {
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
    for (auto _ : state) {
        FreeNodes();
        benchmark::DoNotOptimize(BuildNodes(*page));
    }
    state.counters["nodes"] = static_cast<double>(NodeList().Nodes.size());
    state.counters["nodes_per_s"] =
        benchmark::Counter(static_cast<double>(NodeList().Nodes.size()),
                           benchmark::Counter::kIsIterationInvariantRate);
    FreeNodes();
}

BENCHMARK(BM_BuildNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlax
