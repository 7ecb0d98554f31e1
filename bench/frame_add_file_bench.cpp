// Adding a 6.5 MB plot file through the main window's add command (261): read, list rebuilt and
// page shown, against reading the same file into a document alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/link/my_eth.h"
#include "generated_plot.h"
#include "ui/frame/main_frame.h"

namespace {

// The 6.5 MB file of 200,000 short polylines, the shape of real plot files.
const std::string& PlotPath() {
    return quorlax::bench::PlotFilePath(quorlax::bench::PlotShape::ShortPolylines);
}

void SetUp() {
    static std::unique_ptr<QApplication> app;
    if (app) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "frame_add_file_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    quorlax::SetLoopbackOnly(true);
    quorlax::Settings().MachineIP = quorlax::MakeIPv4(127, 0, 0, 1);
    quorlax::Settings().EnFontPath =
        std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
    quorlax::Settings().HzFontPath =
        std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
}

// Reference: the add-file sequence on a document without a window.
void BM_ReadIntoDocument(benchmark::State& state) {
    SetUp();
    const std::string& path = PlotPath();
    for (auto _ : state) {
        quorlax::CQuorlaxDoc doc;
        benchmark::DoNotOptimize(doc.AddPlotFile(path, quorlax::AfterRead::Keep));
        state.PauseTiming();
        doc.DeleteAllPages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadIntoDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

// Command 261 on a shown window until the list and the view have been painted.
void BM_AddFileCommand(benchmark::State& state) {
    SetUp();
    const QString path = QString::fromStdString(PlotPath());
    quorlax::CMainFrame frame(quorlax::CMainFrame::Options{false});
    frame.resize(1280, 800);
    frame.show();
    frame.SetFileChooser([&](int) { return path; });
    QApplication::processEvents();
    for (auto _ : state) {
        frame.RunCommand(quorlax::kCmdAddPlotFile);
        frame.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["pages"] = static_cast<double>(frame.Doc().pages.size());
        frame.Doc().DeleteAllPages();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddFileCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
