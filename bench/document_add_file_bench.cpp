// The add-file sequence (read, build pages, normalise, split) on a generated plot file of nearly
// 8,000,000 bytes, and the page split alone on a page of a million points.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "document/quorlax_doc.h"
#include "generated_plot.h"

namespace {

using quorlax::CQuorlaxDoc;

const std::string& PlotPath() {
    static const std::string path = [] {
        const std::string text = quorlax::bench::MakeGeneratedPlot(7990000);
        std::string p = "/tmp/quorlax-doc-bench-" + std::to_string(::getpid()) + ".plt";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void UseBuiltInFonts() {
    quorlax::Settings().EnFontPath =
        std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
    quorlax::Settings().HzFontPath =
        std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
}

void BM_AddPlotFile(benchmark::State& state) {
    UseBuiltInFonts();
    quorlax::Settings().PLTFilePageLen = static_cast<int>(state.range(0));
    const std::string& path = PlotPath();
    size_t pages = 0;
    for (auto _ : state) {
        CQuorlaxDoc doc;
        if (doc.AddPlotFile(path, quorlax::AfterRead::Keep) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        pages = doc.pages.size();
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_AddPlotFile)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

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
        doc.pages.push_back(std::move(page));
        state.ResumeTiming();
        doc.SplitLastPage(width / slices);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}
BENCHMARK(BM_SplitLastPage)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
