// Planning the cut order on pages shaped like real jobs: planning time, and the planned pen-up
// travel against the file's order and against a plain greedy nearest-neighbour order computed in
// the same run; the page's read time (its HP-GL text read and built into a page, then normalised)
// for comparison with the planning time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/model/page_ops.h"
#include "core/plan/cut_plan.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/plot_options.h"
#include "core/plotfile/plt_writer.h"
#include "generated_plot.h"

namespace {

using quorlax::COnePage;
using quorlax::PlotPoint;
using Points = std::vector<PlotPoint>;

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMm = 40;

Points RoundedRect(double x, double y, double w, double h, double r, int perCorner) {
    Points p;
    const double cx[4] = {x + w - r, x + w - r, x + r, x + r};
    const double cy[4] = {y + r, y + h - r, y + h - r, y + r};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k <= perCorner; ++k) {
            const double a = (c - 1) * kPi / 2 + k * (kPi / 2) / perCorner;
            p.push_back({static_cast<int32_t>(std::lround(cx[c] + r * std::cos(a))),
                         static_cast<int32_t>(std::lround(cy[c] + r * std::sin(a)))});
        }
    }
    p.push_back(p.front());
    return p;
}

Points Circle(double cx, double cy, double r, int n) {
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        p.push_back({static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy + r * std::sin(a)))});
    }
    p.push_back(p.front());
    return p;
}

// A closed blob of n points around a centre, its radius varying between r and 1.4 r.
Points Blob(double cx, double cy, double rx, double ry, int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> wobble(1.0, 1.4);
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        const double f = wobble(rng) / 1.4;
        p.push_back({static_cast<int32_t>(std::lround(cx + rx * f * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy + ry * f * std::sin(a)))});
    }
    p.push_back(p.front());
    return p;
}

// Starts a closed curve at a random point, as design programs do.
void RotateStart(Points& p, std::mt19937& rng) {
    if (p.size() < 4 || !(p.front() == p.back())) {
        return;
    }
    p.pop_back();
    std::rotate(p.begin(), p.begin() + static_cast<long>(rng() % p.size()), p.end());
    p.push_back(p.front());
}

struct Job {
    std::vector<std::pair<int32_t, Points>> curves;

    void Add(int32_t tool, Points p) { curves.emplace_back(tool, std::move(p)); }
    void Shuffle(std::mt19937& rng) { std::shuffle(curves.begin(), curves.end(), rng); }

    std::unique_ptr<COnePage> Page() const {
        auto page = std::make_unique<COnePage>();
        for (const auto& [tool, points] : curves) {
            quorlax::CCurve& c = page->AppendNewCurve();
            c.ToolType = tool;
            for (const PlotPoint& q : points) {
                c.AddPoint(q.x, q.y);
            }
        }
        page->ComputeBounds();
        page->ComputeToolExtents();
        page->PageNumber = 1;
        return page;
    }
};

// 200 stickers of a dozen designs and sizes, packed in shelves, in random order (kiss cut).
Job Stickers() {
    std::mt19937 rng(1);
    Job job;
    std::uniform_real_distribution<double> w(20, 70);
    std::uniform_real_distribution<double> h(15, 50);
    double x = 10 * kMm, y = 10 * kMm, shelf = 0;
    for (int k = 0; k < 200; ++k) {
        const double sw = w(rng) * kMm, sh = h(rng) * kMm;
        if (x + sw > 600 * kMm) {
            x = 10 * kMm;
            y += shelf + 4 * kMm;
            shelf = 0;
        }
        Points p = k % 3 == 0 ? Circle(x + sw / 2, y + sh / 2, std::min(sw, sh) / 2, 48)
                              : RoundedRect(x, y, sw, sh, 3 * kMm, 6);
        RotateStart(p, rng);
        job.Add(quorlax::ToolHalfCut, std::move(p));
        x += sw + 4 * kMm;
        shelf = std::max(shelf, sh);
    }
    job.Shuffle(rng);
    return job;
}

// A die-line exported as separate CAD segments: a grid of boxes whose every edge is a line of
// its own, running either way, in the drawing's random order; creases as half cuts.
Job DieLine() {
    std::mt19937 rng(2);
    Job job;
    const int cols = 30, rows = 20;
    const int32_t cell = 40 * kMm;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Points p = {{c * cell, r * cell}, {(c + 1) * cell, r * cell}};
            if (rng() % 2) {
                std::reverse(p.begin(), p.end());
            }
            job.Add(r % 5 == 2 ? quorlax::ToolHalfCut : quorlax::ToolFullCut, p);
        }
    }
    for (int c = 0; c <= cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            Points p = {{c * cell, r * cell}, {c * cell, (r + 1) * cell}};
            if (rng() % 2) {
                std::reverse(p.begin(), p.end());
            }
            job.Add(quorlax::ToolFullCut, p);
        }
    }
    job.Shuffle(rng);
    return job;
}

// A garment marker: 160 pieces of a few sizes packed along a 1.6 m by 6 m marker, listed by
// pattern piece (the nesting program's order), each with a grain line drawn by the pen.
Job Marker() {
    std::mt19937 rng(3);
    Job job;
    struct Piece {
        double rx, ry;
        std::vector<Points> outline;
    };
    std::vector<std::pair<int, Points>> pieces;  // (kind, outline)
    std::vector<Points> grain;
    std::uniform_real_distribution<double> jitter(-20 * kMm, 20 * kMm);
    double x = 0;
    for (int col = 0; col < 20; ++col) {
        double y = 0;
        for (int row = 0; row < 8; ++row) {
            const int kind = static_cast<int>(rng() % 6);
            const double rx = (60 + 20 * kind) * kMm, ry = 90 * kMm;
            const double cx = x + rx + jitter(rng), cy = y + ry;
            pieces.emplace_back(kind, Blob(cx, cy, rx, ry, 80, rng));
            grain.push_back({{static_cast<int32_t>(cx), static_cast<int32_t>(cy - ry / 2)},
                             {static_cast<int32_t>(cx), static_cast<int32_t>(cy + ry / 2)}});
            y += 2 * ry + 10 * kMm;
        }
        x += 300 * kMm;
    }
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pieces[a].first < pieces[b].first; });
    for (size_t i : order) {
        job.Add(quorlax::ToolPen, grain[i]);
        job.Add(quorlax::ToolFullCut, pieces[i].second);
    }
    return job;
}

// A DXF parts sheet: 500 plates of 40 by 30 mm with one to three round holes, the outlines listed
// first and the holes after them (one layer after the other), each layer in drawing order.
Job PartsSheet() {
    std::mt19937 rng(4);
    Job outlines;
    Job holes;
    for (int k = 0; k < 500; ++k) {
        const double x = (k % 25) * 46 * kMm, y = (k / 25) * 36 * kMm;
        outlines.Add(quorlax::ToolFullCut, RoundedRect(x, y, 40 * kMm, 30 * kMm, 2 * kMm, 3));
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int h = 0; h < n; ++h) {
            holes.Add(quorlax::ToolFullCut,
                      Circle(x + (8 + 12 * h) * kMm, y + 15 * kMm, 4 * kMm, 24));
        }
    }
    outlines.Shuffle(rng);
    holes.Shuffle(rng);
    for (auto& c : holes.curves) {
        outlines.curves.push_back(std::move(c));
    }
    return outlines;
}

// A sign set converted to paths: six lines of block letters (outline of about 40 points, with
// zero, one or two counters), 223 contours of which 69 counters, each letter's counters written
// before or after its outline as the design program had them.
Job SignSet() {
    std::mt19937 rng(5);
    Job job;
    int contours = 0;
    int counters = 0;
    for (int letter = 0; contours < 223; ++letter) {
        const double x = (letter % 26) * 70 * kMm, y = (letter / 26) * 110 * kMm;
        int n = static_cast<int>(rng() % 3);
        n = std::min({n, 69 - counters, 223 - contours - 1});
        if (223 - contours - 1 - n <= 0) {
            n = 0;
        }
        Points outline = RoundedRect(x, y, 55 * kMm, 90 * kMm, 8 * kMm, 9);
        RotateStart(outline, rng);
        std::vector<Points> inner;
        for (int c = 0; c < n; ++c) {
            Points h = c == 0 && n == 1 && rng() % 2
                           ? Circle(x + 27 * kMm, y + 45 * kMm, 15 * kMm, 32)
                           : RoundedRect(x + 12 * kMm, y + (12 + 40 * c) * kMm, 31 * kMm, 26 * kMm,
                                         5 * kMm, 5);
            RotateStart(h, rng);
            inner.push_back(std::move(h));
        }
        const bool holesFirst = rng() % 2 == 0;
        if (holesFirst) {
            for (auto& h : inner) {
                job.Add(quorlax::ToolFullCut, h);
            }
        }
        job.Add(quorlax::ToolFullCut, outline);
        if (!holesFirst) {
            for (auto& h : inner) {
                job.Add(quorlax::ToolFullCut, h);
            }
        }
        contours += 1 + n;
        counters += n;
    }
    return job;
}

// 50,000 small curves on a 1.5 m by 3 m sheet in random order: labels, dots and ticks, a tenth of
// them with a hole.
Job Huge() {
    std::mt19937 rng(6);
    Job job;
    std::uniform_real_distribution<double> px(0, 1500 * kMm);
    std::uniform_real_distribution<double> py(0, 3000 * kMm);
    while (job.curves.size() < 50000) {
        const double x = px(rng), y = py(rng);
        const int kind = static_cast<int>(rng() % 10);
        const int32_t tool = kind < 2   ? quorlax::ToolPen
                             : kind < 6 ? quorlax::ToolHalfCut
                                        : quorlax::ToolFullCut;
        if (kind == 0) {
            job.Add(tool, {{static_cast<int32_t>(x), static_cast<int32_t>(y)},
                           {static_cast<int32_t>(x + 8 * kMm), static_cast<int32_t>(y + 3 * kMm)}});
        } else if (kind == 9) {
            job.Add(tool, Circle(x, y, 2 * kMm, 12));
            job.Add(tool, RoundedRect(x - 5 * kMm, y - 5 * kMm, 10 * kMm, 10 * kMm, 1 * kMm, 2));
        } else {
            Points p = RoundedRect(x, y, 9 * kMm, 6 * kMm, 1 * kMm, 1);
            RotateStart(p, rng);
            job.Add(tool, std::move(p));
        }
    }
    job.Shuffle(rng);
    return job;
}

// A sheet inside an outline of 100,000 points (a flattened spline), drawn around by a pen with
// as many points, holding 4,000 plates with a hole each: containers and curves of many points.
Job FramedSheet() {
    std::mt19937 rng(7);
    Job job;
    job.Add(quorlax::ToolFullCut, Circle(800 * kMm, 800 * kMm, 790 * kMm, 100000));
    job.Add(quorlax::ToolPen, Circle(800 * kMm, 800 * kMm, 795 * kMm, 100000));
    for (int k = 0; k < 4000; ++k) {
        const double x = 250 * kMm + (k % 64) * 17 * kMm, y = 250 * kMm + (k / 64) * 17 * kMm;
        job.Add(quorlax::ToolFullCut, RoundedRect(x, y, 14 * kMm, 14 * kMm, 2 * kMm, 2));
        job.Add(quorlax::ToolFullCut, Circle(x + 7 * kMm, y + 7 * kMm, 3 * kMm, 16));
    }
    job.Shuffle(rng);
    return job;
}

// Reading the page as the program reads a plot file: the add-file sequence of the job list
// (read, pages built, cleaned); the fastest of three, in seconds.
double ReadSeconds(const COnePage& page) {
    const std::string path = quorlax::bench::ScratchPath("plan.plt");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            return 0;
        }
        const std::string text =
            "IN;" + quorlax::PltPageText(page, quorlax::PltWriteOptionsOf(quorlax::Settings()));
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        quorlax::CQuorlaxDoc doc;
        if (doc.AddPlotFile(path, quorlax::AfterRead::Keep) != 0) {
            std::fprintf(stderr, "read failed\n");
            break;
        }
        benchmark::DoNotOptimize(doc.pages.List().data());
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::remove(path.c_str());
    return best;
}

void BM_PlanCutOrder(benchmark::State& state, Job (*make)()) {
    quorlax::bench::UseFontFiles();
    const Job job = make();
    const std::unique_ptr<COnePage> original = job.Page();
    const double fileTravel = quorlax::PenUpTravel(*original);
    const double greedy = quorlax::GreedyNearestTravel(*original);
    const size_t lateBefore = quorlax::CountHolesAfterPart(*original);
    double planned = 0;
    size_t lateAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        COnePage page;
        page.CopyFrom(*original);
        state.ResumeTiming();
        const quorlax::PlanResult r = quorlax::PlanCutOrder(page);
        state.PauseTiming();
        planned = r.travelAfter;
        lateAfter = quorlax::CountHolesAfterPart(page);
        state.ResumeTiming();
    }
    state.counters["curves"] = static_cast<double>(original->Curves.size());
    state.counters["vsFile"] = fileTravel > 0 ? planned / fileTravel : 1.0;
    state.counters["vsGreedy"] = greedy > 0 ? planned / greedy : 1.0;
    state.counters["lateHolesBefore"] = static_cast<double>(lateBefore);
    state.counters["lateHolesAfter"] = static_cast<double>(lateAfter);
    state.counters["readMs"] = ReadSeconds(*original) * 1e3;
}

// The plain greedy order alone, for its time.
void BM_GreedyNearest(benchmark::State& state, Job (*make)()) {
    const std::unique_ptr<COnePage> original = make().Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorlax::GreedyNearestTravel(*original));
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_PlanCutOrder, stickers, Stickers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, die_line, DieLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, marker, Marker)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, parts_sheet, PartsSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, sign_set, SignSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, curves_50000, Huge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanCutOrder, framed_sheet, FramedSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GreedyNearest, curves_50000, Huge)->Unit(benchmark::kMillisecond);
