// Read + BuildPages on a generated plot file of nearly 8,000,000 bytes: polylines with pen
// changes, page breaks and a few labels. QUORLAX_BENCH_PLT_OUT=<path> keeps a copy of the file
// (to time other programs on the same input).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotfile/hpgl_file.h"

namespace {

std::string MakePlot(size_t target) {
    std::string out = "IN;SP1;";
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const char* pens[] = {"SP1;", "SP9;", "SP4;"};
    char buf[64];
    for (int curve = 0; out.size() < target - 4000; ++curve) {
        if (curve % 60 == 0) {
            out += pens[next(3)];
        }
        if (curve % 400 == 399) {
            std::snprintf(buf, sizeof buf, "PU%u,%u;", next(40000), next(40000));
            out += buf;
            out += curve % 800 == 799 ? "LB\xD6\xD0\xCE\xC4\xB1\xEA\xC7\xA9\x03"
                                      : "SI0.3,0.4;LBLabel 42\x03";
        }
        if (curve % 20000 == 19999) {
            out += "PG;";
        }
        int x = static_cast<int>(next(40000));
        int y = static_cast<int>(next(40000));
        std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        out += buf;
        const int points = 4 + static_cast<int>(next(24));
        for (int i = 0; i < points; ++i) {
            x += static_cast<int>(next(81)) - 40;
            y += static_cast<int>(next(81)) - 40;
            std::snprintf(buf, sizeof buf, i + 1 < points ? "%d,%d," : "%d,%d;", x, y);
            out += buf;
        }
        if (curve % 50 == 7) {
            out += "PA";
            std::snprintf(buf, sizeof buf, "%d,%d;PU;", x + 10, y + 10);
            out += buf;
        }
    }
    return out;
}

int64_t gPlotSize = 0;

void RemovePlot();

const std::string& PlotPath() {
    static const std::string path = [] {
        const std::string text = MakePlot(7990000);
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
