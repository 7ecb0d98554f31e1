// Page clean-up and preparation on generated pages of 100k and 1M points, and the nested
// outline check on tens of thousands of outlines spread over the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>

#include <cmath>
#include <random>

#include "core/app/settings.h"
#include "core/model/page_ops.h"

namespace quorlax {
namespace {

constexpr int32_t kTableX = 48000;
constexpr int32_t kTableY = 36000;

// A closed polygon around (cx, cy) with n corners.
void AddOutline(COnePage& page, int32_t cx, int32_t cy, int32_t radius, int n, int32_t tool) {
    CCurve& c = page.AppendNewCurve();
    c.ToolType = tool;
    for (int k = 0; k < n; ++k) {
        double a = 6.283185307179586 * k / n;
        c.AddPoint(cx + static_cast<int32_t>(radius * std::cos(a)),
                   cy + static_cast<int32_t>(radius * std::sin(a)));
    }
    c.AddPoint(c.Points[0].x, c.Points[0].y);
}

// Pen strokes with repeated and straight-through points, cut chains in pieces that meet end to
// start, and closed outlines, until the page holds about `points` points. The page grows along
// the roll with the point count, so that the drawing keeps the same density.
COnePage MakePage(size_t points, uint32_t seed) {
    std::mt19937 rng(seed);
    const int32_t length = static_cast<int32_t>(kTableX * (points / 100000.0));
    std::uniform_int_distribution<int32_t> x(0, length), y(0, kTableY), step(-60, 60);
    COnePage page;
    size_t total = 0;
    while (total < points) {
        switch (rng() % 3) {
            case 0: {
                CCurve& c = page.AppendNewCurve();
                c.ToolType = ToolPen;
                int32_t px = x(rng), py = y(rng);
                for (int k = 0; k < 20; ++k) {
                    c.AddPoint(px, py);
                    if (k % 5 == 0) {
                        c.AddPoint(px, py);
                    }
                    int32_t dx = step(rng), dy = step(rng);
                    if (k % 4 == 0) {
                        c.AddPoint(px + dx, py + dy);
                        dx *= 2;
                        dy *= 2;
                    }
                    px += dx;
                    py += dy;
                }
                total += c.Points.size();
                break;
            }
            case 1: {
                int32_t px = x(rng), py = y(rng);
                for (int piece = 0; piece < 5; ++piece) {
                    CCurve& c = page.AppendNewCurve();
                    c.ToolType = ToolHalfCut;
                    c.AddPoint(px, py);
                    for (int k = 0; k < 9; ++k) {
                        px += step(rng);
                        py += step(rng);
                        c.AddPoint(px, py);
                    }
                    total += c.Points.size();
                }
                break;
            }
            default:
                AddOutline(page, x(rng), y(rng), 300 + static_cast<int32_t>(rng() % 1500), 40,
                           ToolHalfCut);
                total += 41;
                break;
        }
    }
    page.ComputeBounds();
    return page;
}

// Times op on a fresh copy of source per iteration; copying and freeing are not timed.
template <typename Op>
void RunOnCopies(benchmark::State& state, const COnePage& source, int64_t items, Op op) {
    COnePage page;
    for (auto _ : state) {
        state.PauseTiming();
        page.Clear();
        page.CopyFrom(source);
        state.ResumeTiming();
        op(page);
        benchmark::DoNotOptimize(page.Curves.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The floor under every operation here: one pass reading every point of the page (its bounds),
// on the same copies, in the same run.
void BM_PassOverPointsFloor(benchmark::State& state) {
    const COnePage source = MakePage(static_cast<size_t>(state.range(0)), 1);
    RunOnCopies(state, source, state.range(0), [](COnePage& p) {
        int32_t minX = INT32_MAX, maxX = INT32_MIN;
        for (const auto& curve : p.Curves) {
            for (const PlotPoint& q : curve->Points) {
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
            }
        }
        p.MinX = minX;
        p.MaxX = maxX;
    });
}
BENCHMARK(BM_PassOverPointsFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// With the default settings, as the document runs it after every file.
void BM_NormaliseAfterRead(benchmark::State& state) {
    ResetSettings();
    const COnePage source = MakePage(static_cast<size_t>(state.range(0)), 1);
    RunOnCopies(state, source, state.range(0), [](COnePage& p) { NormaliseAfterRead(p); });
}
BENCHMARK(BM_NormaliseAfterRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// With FindOutline on: cut chains joined and outlines found as well.
void BM_NormaliseAfterReadWithOutlines(benchmark::State& state) {
    ResetSettings();
    Settings().FindOutline = 1;
    const COnePage source = MakePage(static_cast<size_t>(state.range(0)), 1);
    RunOnCopies(state, source, state.range(0), [](COnePage& p) { NormaliseAfterRead(p); });
}
BENCHMARK(BM_NormaliseAfterReadWithOutlines)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_PrepareForOutput(benchmark::State& state) {
    ResetSettings();
    Settings().Verticality = 90;
    const COnePage source = MakePage(static_cast<size_t>(state.range(0)), 2);
    const PageSettings settings = PageSettings::FromSettings();
    RunOnCopies(state, source, state.range(0),
                [&settings](COnePage& p) { PrepareForOutput(p, settings); });
}
BENCHMARK(BM_PrepareForOutput)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Outlines on a grid over the table, every other one holding a smaller one.
void BM_DemoteNestedOutlines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(count / 2.0)));
    const int32_t cell = kTableX / side;
    COnePage source;
    for (int i = 0; i < count / 2; ++i) {
        int32_t cx = (i % side) * cell + cell / 2, cy = (i / side) * cell + cell / 2;
        AddOutline(source, cx, cy, cell * 2 / 5, 24, ToolFullCut);
        AddOutline(source, cx, cy, cell / 5, 24, ToolFullCut);
    }
    RunOnCopies(state, source, count, [](COnePage& p) { DemoteNestedOutlines(p); });
}
BENCHMARK(BM_DemoteNestedOutlines)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlax
