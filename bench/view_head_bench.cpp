// The head on the graphic view during a job, on a page of 200,000 short polylines (1,000,000
// points): one position update (tracking, the newly worked strokes, the marker strips painted)
// and the tracking alone, against a full redraw of the same view measured in the same run.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/job/job_track.h"
#include "core/view/view_geometry.h"
#include "dense_page.h"
#include "qt_bench_main.h"
#include "ui/views/quorlax_view.h"

namespace quorlax {
namespace {

constexpr int kWidth = 1900;
constexpr int kHeight = 950;
HeadMapping Mapping() {
    HeadMapping m;
    m.originX = 5000;
    m.originY = 3000;
    m.xScale = 2.5;
    m.yScale = 2.5;
    m.halfCutX = 300;
    m.halfCutY = -200;
    m.fullCutX = -150;
    m.fullCutY = 400;
    return m;
}

// Where the machine reports the head: along the stream (pen, half cuts, full cuts) every 500
// pulses (a 5 mm step, a fast head between two refreshes), rounded to whole pulses.
std::vector<std::pair<int32_t, int32_t>> HeadPath(const COnePage& page, const HeadMapping& m) {
    const std::vector<PulsePoint> path = StreamHeadPath(page, m);
    std::vector<std::pair<int32_t, int32_t>> heads;
    double carry = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double dx = path[i].x - path[i - 1].x;
        const double dy = path[i].y - path[i - 1].y;
        const double len = std::hypot(dx, dy);
        double s = carry;
        for (; s < len; s += 500.0) {
            heads.emplace_back(static_cast<int32_t>(std::lround(path[i - 1].x + dx * s / len)),
                               static_cast<int32_t>(std::lround(path[i - 1].y + dy * s / len)));
        }
        carry = s - len;
    }
    return heads;
}

struct Fixture {
    CQuorlaxDoc doc;
    std::unique_ptr<CQuorlaxView> view;
    std::shared_ptr<CJobTrack> track;
    std::vector<std::pair<int32_t, int32_t>> heads;

    Fixture() {
        ResetSettings();
        doc.AppendPage(bench::MakeDensePage());
        view = std::make_unique<CQuorlaxView>(doc);
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::processEvents();
        view->ShowPage(0);
        track = std::make_shared<CJobTrack>(*doc.pages[0], Mapping());
        view->Overlay().SetTrack(track);
        heads = HeadPath(*doc.pages[0], Mapping());
    }
};

Fixture& Shared() {
    return bench::WidgetFixture<Fixture>();
}

// Milliseconds of one full redraw of the view (page, worked part), painted on screen.
double FullRedrawMs(Fixture& f) {
    f.view->Redraw();
    QElapsedTimer timer;
    timer.start();
    constexpr int kRuns = 5;
    for (int i = 0; i < kRuns; ++i) {
        f.view->Redraw();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / kRuns;
}

// Feeds the head positions one per iteration to step, starting again (restart, untimed) at the
// end of the path; reports the time per update against a full redraw measured first.
template <typename Step, typename Restart>
void RunUpdates(benchmark::State& state, Step&& step, Restart&& restart) {
    Fixture& f = Shared();
    const double reference = FullRedrawMs(f);
    size_t i = 0;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto [x, y] = f.heads[i++ % f.heads.size()];
        QElapsedTimer timer;
        timer.start();
        step(x, y);
        total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        ++runs;
        if (i % f.heads.size() == 0) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    const double each = total / static_cast<double>(runs);
    state.counters["ms_per_update"] = each;
    state.counters["full_redraw_ms"] = reference;
    state.counters["x_faster_than_full_redraw"] = reference / each;
}

// One refresh of the panel during a job: the track follows the head, the view draws the newly
// worked strokes and repaints the marker's old and new strips.
void BM_HeadUpdateOnScreen(benchmark::State& state) {
    Fixture& f = Shared();
    RunUpdates(
        state,
        [&f](int32_t x, int32_t y) {
            f.track->Update(x, y);
            f.view->ShowHead(true, x, y);
            QCoreApplication::processEvents();
        },
        [&f] {
            f.track = std::make_shared<CJobTrack>(*f.doc.pages[0], Mapping());
            f.view->Overlay().SetTrack(f.track);
            f.view->Redraw();
        });
}
BENCHMARK(BM_HeadUpdateOnScreen)->Unit(benchmark::kMicrosecond)->Iterations(4000);

// The tracking rule alone: along the path, and for positions off it (a jog during a pause),
// which search a bounded way ahead; with the time the machine has worked (the head at 20000
// pulses/s, a top speed of 40000) or without.
void BM_TrackUpdate(benchmark::State& state) {
    Fixture& f = Shared();
    // Off the path: beside the page, so that nothing ahead matches.
    const int32_t off = state.range(0) != 0 ? 10000000 : 0;
    const bool timed = state.range(1) != 0;
    auto fresh = [&f] {
        CJobTrack track(*f.doc.pages[0], Mapping());
        track.SetTopSpeed(40000);
        return track;
    };
    CJobTrack track = fresh();
    int64_t reports = 0;
    RunUpdates(
        state,
        [&](int32_t x, int32_t y) {
            const double seconds = timed ? static_cast<double>(++reports) * 500 / 20000 : -1.0;
            benchmark::DoNotOptimize(track.Update(x + off, y - off, seconds));
        },
        [&] {
            track = fresh();
            reports = 0;
        });
}
BENCHMARK(BM_TrackUpdate)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"off_path", "timed"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

}  // namespace
}  // namespace quorlax

int main(int argc, char** argv) {
    return quorlax::bench::RunWithQApplication(argc, argv);
}
