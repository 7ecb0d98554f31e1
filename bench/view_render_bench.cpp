// Drawing speed of the graphic view on a page of 200,000 short polylines (1,000,000 points),
// against plain QPainter::drawPolyline of the same page measured in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/view/view_geometry.h"
#include "core/view/view_selection.h"
#include "dense_page.h"
#include "qt_bench_main.h"
#include "ui/views/quorlax_view.h"
#include "ui/views/view_renderer.h"

namespace quorlax {
namespace {

// Size in pixels of both the images and the widget, so the reference and the drawing under test
// cover the same area.
constexpr int kWidth = 1900;
constexpr int kHeight = 950;
// Built on the first call and kept for the life of the process. When that first call falls inside
// a timed reference run, the build inflates that one sample, and the median in ReferenceTimes
// discards it.
const COnePage& SharedPage() {
    static const std::unique_ptr<COnePage> page = bench::MakeDensePage();
    return *page;
}

// The view fitted to the whole table, as the widget's own is at first.
ViewState& FittedView() {
    static ViewState view;
    return view;
}

void FitDisplay() {
    ResetSettings();
    FitToView(SetDisp(), FittedView(), kWidth, kHeight);
}

// The reference: every curve through QPainter::drawPolyline, 1-pixel pens, no anti-aliasing.
void DrawPolylineReference(QImage& image, const COnePage& page) {
    const CSetDisp& disp = SetDisp();
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPolygon polygon;
    int32_t tool = -1;
    for (const auto& curve : page.Curves) {
        if (curve->ToolType != tool) {
            tool = curve->ToolType;
            painter.setPen(QPen(QColor::fromRgb(PixelOf(CurveColor(disp, tool))), 1));
        }
        polygon.resize(static_cast<int>(curve->Points.size()));
        for (size_t i = 0; i < curve->Points.size(); ++i) {
            const ScreenPoint s = MapToScreen(FittedView(), curve->Points[i].x, curve->Points[i].y);
            polygon.setPoint(static_cast<int>(i), s.x, s.y);
        }
        painter.drawPolyline(polygon);
    }
}

// Both times are in seconds.
struct Times {
    double wall = 0.0;
    double cpu = 0.0;  // all threads of the process
};

// Sums the processor time of all threads, so it can exceed the wall time: four threads busy for 10
// ms give about 40 ms here.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The reference's median times over a few runs, taken right before each benchmark: the
// machine is shared, so a reference from another moment would compare unlike loads.
Times ReferenceTimes() {
    FitDisplay();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < 5; ++i) {
        const double w0 = WallSeconds();
        const double c0 = ProcessCpuSeconds();
        DrawPolylineReference(image, SharedPage());
        // The processor clock is read inside the wall clock's span, here and in
        // RunAgainstReference, so both figures cover the whole drawing.
        cpu.push_back(ProcessCpuSeconds() - c0);
        wall.push_back(WallSeconds() - w0);
    }
    // Each list is sorted on its own, so the two medians may come from different runs. With five
    // samples the index is 5 / 2 = 2, the third smallest, and up to two slow outliers do not move
    // it.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Runs fn per iteration and reports the reference's times divided by fn's: in wall-clock time
// and in processor time of all threads (the figure that a busy shared machine disturbs less).
template <class Fn>
void RunAgainstReference(benchmark::State& state, Fn fn) {
    // Measured before the loop starts, so its five redraws are not part of the benchmark's own
    // time.
    const Times reference = ReferenceTimes();
    double wall = 0.0;
    double cpu = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const double w0 = WallSeconds();
        const double c0 = ProcessCpuSeconds();
        fn();
        cpu += ProcessCpuSeconds() - c0;
        wall += WallSeconds() - w0;
        ++runs;
    }
    // Keeps the averages below from becoming 0 / 0 if the loop made no pass.
    runs = std::max<int64_t>(runs, 1);
    // The reference is a median, fn's time a mean over its runs. A reference of 40 ms against a
    // mean of 8 ms gives 5; a value below 1 means fn is slower.
    state.counters["x_faster_wall"] = reference.wall / (wall / runs);
    state.counters["x_less_cpu"] = reference.cpu / (cpu / runs);
    state.counters["ref_wall_ms"] = reference.wall * 1000.0;
    state.counters["ref_cpu_ms"] = reference.cpu * 1000.0;
    state.counters["cpu_ms"] = cpu / runs * 1000.0;
}

// Measures the reference against itself. Both ratios should come out near 1, and their distance
// from 1 shows how much noise the other benchmarks' ratios carry.
void BM_DrawPolylineReference(benchmark::State& state) {
    FitDisplay();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    RunAgainstReference(state, [&] { DrawPolylineReference(image, SharedPage()); });
}
BENCHMARK(BM_DrawPolylineReference)->Unit(benchmark::kMillisecond);

void BM_FullRedrawAtFit(benchmark::State& state) {
    FitDisplay();
    Settings().DisplaySequence = static_cast<int>(state.range(0));
    CViewRenderer renderer;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    RunAgainstReference(state, [&] {
        renderer.Render(image, image.rect(), SetDisp(), FittedView(), &SharedPage(),
                        {state.range(0) != 0, true});
    });
}
BENCHMARK(BM_FullRedrawAtFit)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("order_numbers")
    ->Unit(benchmark::kMillisecond);

// The widget on a document holding the page (the page is copied once).
struct ViewFixture {
    // Declared before the view, so it is destroyed after the view that was built on it.
    CQuorlaxDoc doc;
    std::unique_ptr<CQuorlaxView> view;

    ViewFixture() {
        FitDisplay();
        auto page = std::make_unique<COnePage>();
        // The document takes ownership of its page, while SharedPage must stay as it is for the
        // reference, hence a page of its own.
        page->CopyFrom(SharedPage());
        doc.AppendPage(std::move(page));
        view = std::make_unique<CQuorlaxView>(doc);
        view->resize(kWidth, kHeight);
        view->ShowPage(0);
    }
    // sendEvent runs the handler before it returns, so the widget's work on the event falls inside
    // the timed call. For a move, button is NoButton and buttons holds what is pressed.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
};

void BM_PanStep(benchmark::State& state) {
    ViewFixture f;
    Settings().DisplaySequence = 1;
    // Zoomed in a little, as the operator does before panning.
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        f.view->ZoomAt(kWidth / 2, kHeight / 2, 1.25);
    }
    f.view->Redraw();
    QPoint at(900, 500);
    f.Mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    int step = 0;
    RunAgainstReference(state, [&] {
        // A hand's move: a few pixels, back and forth.
        at += (step++ / 20) % 2 == 0 ? QPoint(6, 3) : QPoint(-6, -3);
        f.Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton);
    });
    f.Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
}
BENCHMARK(BM_PanStep)->Arg(0)->Arg(3)->ArgName("zoom_steps")->Unit(benchmark::kMillisecond);

void BM_WheelStep(benchmark::State& state) {
    ViewFixture f;
    int step = 0;
    RunAgainstReference(state, [&] {
        // 120 is one notch of a usual wheel in Qt's units. Notches up and down alternate, so the
        // deltas cancel after every two steps instead of piling up in one direction.
        const int delta = step++ % 2 == 0 ? 120 : -120;
        QWheelEvent event(QPointF(700, 400), QPointF(700, 400), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.view.get(), &event);
    });
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond);

void BM_RectSelectWholePage(benchmark::State& state) {
    ViewFixture f;
    const COnePage& page = *f.doc.pages[0];
    RunAgainstReference(state, [&] {
        ClearSelection(page);
        RectSelect(f.view->View(), page, 0, 0, kWidth, kHeight, false);
    });
}
BENCHMARK(BM_RectSelectWholePage)->Unit(benchmark::kMillisecond);

void BM_RedrawEveryPointMarked(benchmark::State& state) {
    ViewFixture f;
    Settings().DisplaySequence = 1;
    // Marks the curves of the document's page once, before the loop; the reference draws the
    // shared page instead.
    for (auto& curve : f.doc.pages[0]->Curves) {
        curve->Selected = 1;
    }
    RunAgainstReference(state, [&] { f.view->Redraw(); });
}
BENCHMARK(BM_RedrawEveryPointMarked)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlax

int main(int argc, char** argv) {
    return quorlax::bench::RunWithQApplication(argc, argv);
}
