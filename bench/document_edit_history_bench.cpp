// What keeping an edit for undo costs on the largest page of the generated long-polyline plot
// file (about a million points): the same edit (every curve reversed) made by the program, which
// keeps nothing, and by the operator, which stores the page's state; and one undo with its redo.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "generated_plot.h"

namespace {

using quorlax::CQuorlaxDoc;

size_t LoadLargestPage(CQuorlaxDoc& doc, benchmark::State& state) {
    quorlax::bench::UseFontFiles();
    quorlax::Settings().PLTFilePageLen = 0;
    if (doc.AddPlotFile(quorlax::bench::PlotFilePath(quorlax::bench::PlotShape::LongPolylines),
                        quorlax::AfterRead::Keep) != 0) {
        state.SkipWithError("read failed");
        return 0;
    }
    size_t largest = 0;
    size_t points = 0;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        size_t n = 0;
        for (const auto& c : doc.pages[i]->Curves) {
            n += c->Points.size();
        }
        if (n > points) {
            points = n;
            largest = i;
        }
    }
    state.counters["points"] = static_cast<double>(points);
    return largest;
}

void ReverseAll(CQuorlaxDoc& doc, size_t index) {
    auto edit = doc.EditPage(index);
    for (auto& curve : edit->Curves) {
        curve->Reverse();
    }
}

// Argument 0: the program's edit; 1: the operator's, kept for undo.
void BM_ReverseEdit(benchmark::State& state) {
    CQuorlaxDoc doc;
    const size_t page = LoadLargestPage(doc, state);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            ReverseAll(doc, page);
        } else {
            CQuorlaxDoc::OperatorStep step(doc);
            ReverseAll(doc, page);
        }
    }
    state.counters["stored MiB"] =
        static_cast<double>(doc.History().StoredBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReverseEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UndoRedo(benchmark::State& state) {
    CQuorlaxDoc doc;
    const size_t page = LoadLargestPage(doc, state);
    {
        CQuorlaxDoc::OperatorStep step(doc);
        ReverseAll(doc, page);
    }
    for (auto _ : state) {
        doc.History().Undo();
        doc.History().Redo();
    }
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

}  // namespace
