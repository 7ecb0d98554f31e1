// Adding one more plot file to a job list that already holds the pages of earlier files: the
// 40th file to a list of 39, and the same add to lists of 10, 1 and no files. The add into the
// empty list is the reference: reading, building and cleaning the new file's pages. What the
// longer lists cost beyond it is what cleaning the list's own pages again costs; it should not
// grow with the list, since only the pages not yet known clean (those of the file added last)
// are cleaned again.
//
// The files are generated_plot.h's mixed plots (pens and cuts, labels, page breaks) of about
// 8 MB, three pages each (a page break every 20,000 curves), as a hot folder fills up with them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "generated_plot.h"

namespace {

using quorlax::AddFileReport;
using quorlax::AfterRead;
using quorlax::CQuorlaxDoc;

constexpr size_t kFileBytes = 8000000;

const std::string& FilePath() {
    struct File {
        std::string path;
        ~File() { std::remove(path.c_str()); }
    };
    static File file;
    if (file.path.empty()) {
        file.path = quorlax::bench::ScratchPath("fortieth.plt");
        const std::string text = quorlax::bench::MakeGeneratedPlot(kFileBytes);
        if (std::FILE* out = std::fopen(file.path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }
    return file.path;
}

// A list of the given number of files, added one after the other as the program adds them.
// Returns the pages each file gave, 0 when a file could not be added.
size_t FillList(CQuorlaxDoc& doc, int files) {
    quorlax::bench::UseFontFiles();
    quorlax::Settings().PLTFilePageLen = 0;
    size_t perFile = 0;
    for (int i = 0; i < files; ++i) {
        const size_t before = doc.pages.size();
        if (doc.AddPlotFile(FilePath(), AfterRead::Keep) != 0) {
            return 0;
        }
        perFile = doc.pages.size() - before;
    }
    return perFile;
}

// Back to the list before the add: the added pages go, and the pages of the file added last
// are again as its add left them, cleaned but not yet known clean.
void BackToList(CQuorlaxDoc& doc, size_t listed, size_t perFile) {
    while (doc.pages.size() > listed) {
        doc.DeletePage(static_cast<int32_t>(doc.pages.size() - 1));
    }
    for (size_t i = listed - std::min(listed, perFile); i < listed; ++i) {
        doc.EditPage(i).Discard();
    }
}

// Times add (which returns the reader's status) on a list of as many files as the argument
// says, the list put back after each add.
template <typename Add>
void TimeAdds(benchmark::State& state, Add add) {
    const int files = static_cast<int>(state.range(0));
    CQuorlaxDoc doc;
    size_t perFile = FillList(doc, files);
    const size_t listed = doc.pages.size();
    if (files > 0 && perFile == 0) {
        state.SkipWithError("read failed");
        return;
    }
    for (auto _ : state) {
        if (add(state, doc) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        perFile = doc.pages.size() - listed;
        BackToList(doc, listed, perFile);
        state.ResumeTiming();
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["added"] = static_cast<double>(perFile);
}

// Argument: the files already in the list. The whole add: read, build, clean, append.
void BM_AddFile(benchmark::State& state) {
    TimeAdds(state, [](benchmark::State&, CQuorlaxDoc& doc) {
        return doc.AddPlotFile(FilePath(), AfterRead::Keep);
    });
}
BENCHMARK(BM_AddFile)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(39)
    ->Unit(benchmark::kMillisecond);

// The part of the add that runs on the window thread: the file was read and its pages built
// and cleaned on the reading thread (PreparePlotFile), the list takes them.
void BM_AddPreparedFile(benchmark::State& state) {
    TimeAdds(state, [](benchmark::State& timing, CQuorlaxDoc& doc) {
        timing.PauseTiming();
        quorlax::PreparedPlotFile prepared = quorlax::PreparePlotFile(FilePath());
        timing.ResumeTiming();
        AddFileReport report;
        return doc.AddPreparedPlotFile(std::move(prepared), FilePath(), AfterRead::Keep, report);
    });
}
// The timed part is short beside the reading the loop pauses for, so the count is fixed.
BENCHMARK(BM_AddPreparedFile)
    ->ArgName("files")
    ->Iterations(12)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(39)
    ->Unit(benchmark::kMillisecond);

}  // namespace
