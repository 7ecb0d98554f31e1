// Adding a 6.5 MB plot file through the main window's add command (261) until the file has been
// read on the intake's worker, its pages taken into the list and the window painted, against
// the same add on a document without a window, both in wall-clock time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <string>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/frame_handlers.h"
#include "core/link/my_eth.h"
#include "generated_plot.h"
#include "qt_bench_main.h"
#include "ui/frame/main_frame.h"

namespace {

// The 6.5 MB file of 200,000 short polylines, the shape of real plot files.
const std::string& PlotPath() {
    return quorlax::bench::PlotFilePath(quorlax::bench::PlotShape::ShortPolylines);
}

void SetUp() {
    quorlax::SetLoopbackOnly(true);
    quorlax::Settings().MachineIP = quorlax::MakeIPv4(127, 0, 0, 1);
    quorlax::bench::UseFontFiles();
}

// Reference: the add-file sequence on a document without a window.
void BM_ReadIntoDocument(benchmark::State& state) {
    SetUp();
    const std::string& path = PlotPath();
    size_t pages = 0;
    for (auto _ : state) {
        quorlax::CQuorlaxDoc doc;
        if (doc.AddPlotFile(path, quorlax::AfterRead::Keep) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        pages = doc.pages.size();
        doc.DeleteAllPages();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_ReadIntoDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Handles the window thread's events until the intake has read every file handed to it and
// taken it into the list; false after 60 s.
bool IntakeSettles(quorlax::CMainFrame& frame) {
    const QDeadlineTimer deadline(60000);
    QTimer wake;  // the wait for the worker's event looks at the deadline now and then
    wake.start(100);
    const quorlax::CIntakeQueue& intake = frame.Handlers().Intake();
    while (intake.Busy() || intake.Waiting() > 0) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Command 261 on a shown window until the file's pages are in the list and the list and the
// view have been painted.
void BM_AddFileCommand(benchmark::State& state) {
    SetUp();
    const QString path = QString::fromStdString(PlotPath());
    quorlax::CMainFrame frame(quorlax::CMainFrame::Options{false});
    frame.resize(1280, 800);
    frame.show();
    frame.SetFileChooser([&](int) { return path; });
    QApplication::processEvents();
    size_t pages = 0;
    for (auto _ : state) {
        frame.RunCommand(quorlax::kCmdAddPlotFile);
        if (!IntakeSettles(frame)) {
            state.SkipWithError("the file was not taken into the list within 60 s");
            break;
        }
        frame.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        pages = frame.Doc().pages.size();
        frame.Doc().DeleteAllPages();
        QApplication::processEvents();
        state.ResumeTiming();
        if (pages == 0) {
            state.SkipWithError("the add command gave no page");
            break;
        }
    }
    state.counters["pages"] = static_cast<double>(pages);
    frame.Shutdown();
}
BENCHMARK(BM_AddFileCommand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return quorlax::bench::RunWithQApplication(argc, argv);
}
