// Read + BuildPages on a generated plot file of nearly 8,000,000 bytes: polylines with pen
// changes, page breaks and a few labels. QUORLAX_BENCH_PLT_OUT=<path> keeps a copy of the file
// (to time other programs on the same input).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generated_plot.h"
#include "plotfile/hpgl_file.h"

namespace {

int64_t gPlotSize = 0;

void RemovePlot();

const std::string& PlotPath() {
    static const std::string path = [] {
        const std::string text = quorlax::bench::MakeGeneratedPlot(7990000);
        gPlotSize = static_cast<int64_t>(text.size());
        const char* keep = std::getenv("QUORLAX_BENCH_PLT_OUT");
        std::string p = keep != nullptr && *keep != '\0'
                            ? std::string(keep)
                            : "/tmp/quorlax-bench-" + std::to_string(::getpid()) + ".plt";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (keep == nullptr) {
            std::atexit(RemovePlot);
        }
        return p;
    }();
    return path;
}

void RemovePlot() {
    std::remove(PlotPath().c_str());
}

void BM_ReadAndBuildPages(benchmark::State& state) {
    const std::string& path = PlotPath();
    size_t curves = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        quorlax::CHpglFile file;
        if (file.Read(path) != quorlax::ReadOk) {
            state.SkipWithError("read failed");
            break;
        }
        std::vector<std::unique_ptr<quorlax::COnePage>> pages;
        file.BuildPages(pages);
        curves = 0;
        for (const auto& p : pages) {
            curves += p->Curves.size();
        }
        bytes += gPlotSize;
        benchmark::DoNotOptimize(pages.data());
    }
    state.SetBytesProcessed(bytes);
    state.counters["curves"] = static_cast<double>(curves);
}

BENCHMARK(BM_ReadAndBuildPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
