// Read + BuildPages on generated plot files of three shapes: long polylines with pen changes, page
// breaks and a few labels (nearly 8,000,000 bytes), 200,000 short polylines of 5 points (about
// 6.5 MB), the shape of text, hatching and CAD exports, and 20,000 labels (about 700 KB). The
// reference in the same run reads the file and converts every number in it, the least a reader
// must do. QUORLAX_BENCH_PLT_OUT=<prefix> keeps the files (see generated_plot.h). Also what the
// stroke fonts cost each read, and the same files read with the complete HP-GL/2 reading (full).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/plotfile/font_cache.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/page_builder.h"
#include "generated_plot.h"

namespace {

using quorlax::bench::BM_ScanFileNumbers;
using quorlax::bench::PlotShape;

void BM_ReadAndBuildPages(benchmark::State& state, PlotShape shape, bool full = false) {
    quorlax::bench::UseFontFiles();
    const std::string& path = quorlax::bench::PlotFilePath(shape);
    const int64_t size = quorlax::bench::FileSize(path);
    size_t curves = 0;
    size_t points = 0;
    size_t capacity = 0;
    for (auto _ : state) {
        quorlax::PlotReadOptions options;
        options.fonts = quorlax::LabelFontPathsOf(quorlax::Settings());
        options.fullReading = full;
        quorlax::CHpglFile file(options);
        if (!file.Read(path).Ok()) {
            state.SkipWithError("read failed");
            break;
        }
        std::vector<std::unique_ptr<quorlax::COnePage>> pages;
        quorlax::BuildPagesFromRecords(file.Records(), "bench.plt",
                                       quorlax::ToolPensOf(quorlax::Settings()), pages);
        curves = points = capacity = 0;
        for (const auto& p : pages) {
            for (const auto& c : p->Curves) {
                ++curves;
                points += c->Points.size();
                capacity += c->Points.capacity();
            }
        }
        benchmark::DoNotOptimize(pages.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["curves"] = static_cast<double>(curves);
    // Room held for points over the points held: what the point lists cost beyond their bytes.
    state.counters["pointRoom"] =
        points == 0 ? 0.0 : static_cast<double>(capacity) / static_cast<double>(points);
}

// What each read of a plot file pays for its fonts: looking at both files when they are unchanged,
// and reading and indexing them again when they changed (two copies of the files, taken in turn).
void BM_SharedStrokeFonts(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    const std::string source = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
    const std::string copy = quorlax::bench::ScratchPath("fonts-");
    for (const char* name : {"fon_en.bin", "fon_hz.bin"}) {
        std::filesystem::copy_file(source + name, copy + name);
    }
    std::string failed;
    int turn = 0;
    for (auto _ : state) {
        const std::string& dir = changed && ++turn % 2 == 0 ? copy : source;
        benchmark::DoNotOptimize(
            quorlax::SharedStrokeFonts(dir + "fon_en.bin", dir + "fon_hz.bin", &failed));
    }
    for (const char* name : {"fon_en.bin", "fon_hz.bin"}) {
        std::filesystem::remove(copy + name);
    }
}
BENCHMARK(BM_SharedStrokeFonts)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_ScanFileNumbers, long, PlotShape::LongPolylines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAndBuildPages, long, PlotShape::LongPolylines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAndBuildPages, long_full, PlotShape::LongPolylines, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScanFileNumbers, short, PlotShape::ShortPolylines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAndBuildPages, short, PlotShape::ShortPolylines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAndBuildPages, short_full, PlotShape::ShortPolylines, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScanFileNumbers, labels, PlotShape::Labels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadAndBuildPages, labels, PlotShape::Labels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
