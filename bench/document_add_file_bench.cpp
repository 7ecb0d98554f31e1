// The add-file sequence (read, build pages, normalise, split) on the generated plot files of
// generated_plot.h (long polylines, 200,000 short ones and 20,000 labels), against the least a
// reader must do with the same file (read it and convert every number in it), and the page split
// alone on a page of a million points.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "generated_plot.h"

namespace {

using quorlax::CQuorlaxDoc;
using quorlax::bench::BM_ScanFileNumbers;
using quorlax::bench::PlotShape;

BENCHMARK_CAPTURE(BM_ScanFileNumbers, long, PlotShape::LongPolylines)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanFileNumbers, short, PlotShape::ShortPolylines)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanFileNumbers, labels, PlotShape::Labels)->Unit(benchmark::kMillisecond);

// Argument: the page length setting in mm (0: no split). Counters: the scan of the same file
// measured first (scan_ms) and how many times that the add takes (x_of_scan).
void BM_AddPlotFile(benchmark::State& state, PlotShape shape) {
    quorlax::bench::UseFontFiles();
    quorlax::Settings().PLTFilePageLen = static_cast<int>(state.range(0));
    const std::string& path = quorlax::bench::PlotFilePath(shape);
    const double scanMs = quorlax::bench::ScanFileNumbersMs(path);
    size_t pages = 0;
    double addMs = 0;
    for (auto _ : state) {
        const double start = quorlax::bench::WallMs();
        CQuorlaxDoc doc;
        if (doc.AddPlotFile(path, quorlax::AfterRead::Keep) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        addMs += quorlax::bench::WallMs() - start;
        pages = doc.pages.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            quorlax::bench::FileSize(path));
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["scan_ms"] = scanMs;
    state.counters["x_of_scan"] = addMs / static_cast<double>(state.iterations()) / scanMs;
}
BENCHMARK_CAPTURE(BM_AddPlotFile, long, PlotShape::LongPolylines)
    ->Arg(0)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddPlotFile, short, PlotShape::ShortPolylines)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddPlotFile, labels, PlotShape::Labels)->Arg(0)->Unit(benchmark::kMillisecond);

// The recovery copy of the job list the short file gives (200,000 curves): its bytes alone, and
// written to disk atomically (fsync included). The window writes it right after the hot folder
// gave new pages.
void BM_RecoveryCopy(benchmark::State& state) {
    quorlax::bench::UseFontFiles();
    quorlax::Settings().PLTFilePageLen = 0;
    CQuorlaxDoc doc;
    if (doc.AddPlotFile(quorlax::bench::PlotFilePath(PlotShape::ShortPolylines),
                        quorlax::AfterRead::Keep) != 0) {
        state.SkipWithError("read failed");
        return;
    }
    const bool toDisk = state.range(0) != 0;
    const std::string path = quorlax::bench::ScratchPath("list.recovery");
    size_t bytes = 0;
    for (auto _ : state) {
        if (toDisk) {
            if (!quorlax::WriteRecoveryFile(path, doc.pages.List())) {
                state.SkipWithError("write failed");
                break;
            }
        } else {
            bytes = quorlax::StoreRecovery(doc.pages.List()).size();
            benchmark::DoNotOptimize(bytes);
        }
    }
    if (toDisk) {
        bytes = static_cast<size_t>(quorlax::bench::FileSize(path));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_RecoveryCopy)->ArgName("toDisk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One page of a million points in short curves spread over 20 m, cut into 1 m slices.
void BM_SplitLastPage(benchmark::State& state) {
    const int32_t slices = static_cast<int32_t>(state.range(0));
    const int32_t width = 20000 * 40;
    for (auto _ : state) {
        state.PauseTiming();
        CQuorlaxDoc doc;
        auto page = std::make_unique<quorlax::COnePage>();
        uint32_t seed = 99;
        for (int c = 0; c < 100000; ++c) {
            seed = seed * 1103515245u + 12345u;
            auto& curve = page->AppendNewCurve();
            const int32_t x0 = static_cast<int32_t>((seed >> 4) % static_cast<uint32_t>(width));
            for (int k = 0; k < 10; ++k) {
                curve.AddPoint(x0 + k * 37, (c % 500) * 40 + k);
            }
        }
        doc.AppendPage(std::move(page));
        state.ResumeTiming();
        doc.SplitLastPage(width / slices);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}
BENCHMARK(BM_SplitLastPage)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
