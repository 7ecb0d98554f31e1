// DXF, SVG and PDF drawings through quorlax-cli: the same drawing in three formats gives the same
// pages, a DXF streams as its HP-GL twin, and drawings dropped into a watched folder are worked
// by the simulated machine.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "background_process.h"
#include "hot_folder.h"
#include "process.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;
using test::ProcessResult;
using test::TempDir;

// Runs quorlax-cli as a child process and judges it by exit status, standard output and standard
// error. The info comparison turns the JSON text into curves with CurvesOf and checks them point
// by point, while the stream comparison takes the two outputs as plain text. The fixture gives
// each of its tests a fresh application directory, shared by the commands of that test. The watch
// test stands outside the fixture: it starts a simulator first, because the watcher needs its
// address, and checks the recorded jobs only after the watcher has ended.
class ImportCliTest : public ::testing::Test {
  protected:
    // Taking the arguments by value lets the program path go in front without touching the
    // caller's list.
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), test::BinPath("quorlax-cli"));
        return test::RunProcess(args, {{"QUORLAX_APPDIR", appDir.Path()}});
    }
    TempDir appDir;
};

struct JsonCurve {
    int tool = 0;
    std::vector<std::pair<long, long>> points;
};

// The curves of info --json, in order over all pages.
std::vector<JsonCurve> CurvesOf(const std::string& json) {
    std::vector<JsonCurve> curves;
    // Group 1 is the tool and group 2 the whole point list, because a repeated group keeps only
    // its last match; the second pattern then splits that list. From
    // {"tool":2,"points":[[0,0],[40,-8]]} come "2" and "[0,0],[40,-8]". Text that does not fit,
    // such as one with spaces after the commas, is skipped without an error, so callers must check
    // the number of curves.
    const std::regex curve("\\{\"tool\":(\\d+),\"points\":\\[((\\[-?\\d+,-?\\d+\\],?)*)\\]\\}");
    const std::regex point("\\[(-?\\d+),(-?\\d+)\\]");
    for (std::sregex_iterator c(json.begin(), json.end(), curve), end; c != end; ++c) {
        JsonCurve jc;
        jc.tool = std::stoi((*c)[1]);
        // The inner iterators point into this string, so it needs a name and must outlive the loop
        // below.
        const std::string pts = (*c)[2];
        for (std::sregex_iterator p(pts.begin(), pts.end(), point); p != end; ++p) {
            jc.points.emplace_back(std::stol((*p)[1]), std::stol((*p)[2]));
        }
        curves.push_back(std::move(jc));
    }
    return curves;
}

TEST_F(ImportCliTest, TheSameDrawingAsHpglDxfAndSvgGivesTheSamePages) {
    const ProcessResult plt = Cli({"info", "--json", DataPath("import/twin.plt")});
    ASSERT_EQ(plt.exitCode, 0) << plt.err;
    const std::vector<JsonCurve> expected = CurvesOf(plt.out);
    // The first two lines join into one curve, as the pages of any plot file do.
    ASSERT_EQ(expected.size(), 5u) << plt.out;
    for (const char* twin : {"import/twin.dxf", "import/twin.svg"}) {
        const ProcessResult r = Cli({"info", "--json", DataPath(twin)});
        ASSERT_EQ(r.exitCode, 0) << twin << ": " << r.err;
        const std::vector<JsonCurve> got = CurvesOf(r.out);
        // A fatal check, since the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), expected.size()) << twin << r.out;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].tool, expected[i].tool) << twin << " curve " << i;
            ASSERT_EQ(got[i].points.size(), expected[i].points.size()) << twin << " curve " << i;
            for (size_t k = 0; k < got[i].points.size(); ++k) {
                // Each coordinate may be off by one unit: 400 against 401 passes, 400 against 402
                // fails.
                EXPECT_LE(std::labs(got[i].points[k].first - expected[i].points[k].first), 1)
                    << twin << " curve " << i << " point " << k;
                EXPECT_LE(std::labs(got[i].points[k].second - expected[i].points[k].second), 1)
                    << twin << " curve " << i << " point " << k;
            }
        }
    }
}

TEST_F(ImportCliTest, ADxfStreamsAsItsHpglTwin) {
    const ProcessResult plt = Cli({"stream", "--json", DataPath("import/stream_twin.plt")});
    const ProcessResult dxf = Cli({"stream", "--json", DataPath("import/stream_twin.dxf")});
    ASSERT_EQ(plt.exitCode, 0) << plt.err;
    ASSERT_EQ(dxf.exitCode, 0) << dxf.err;
    // No tolerance here: a single differing character in the JSON fails the test.
    EXPECT_EQ(dxf.out, plt.out);
}

TEST_F(ImportCliTest, ARefusedDrawingSaysWhereAndTextIsReported) {
    // Language=1 selects English, which the searches for message text below depend on.
    const ProcessResult bad = Cli({"info", "--set", "Language=1", DataPath("dxf/bad_number.dxf")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.err.find("bad format: line 22: number expected"), std::string::npos) << bad.err;
    const ProcessResult text = Cli({"info", "--set", "Language=1", DataPath("svg/hidden.svg")});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.err.find("1 text elements not converted"), std::string::npos) << text.err;
}

// info reads a PDF through the same reader selection: one page per PDF page, the cut lines of
// a print-and-cut page with their tools and the count of what was left out.
TEST_F(ImportCliTest, APdfGivesItsPagesAndCutLines) {
    const ProcessResult pages = Cli({"info", "--set", "Language=1", DataPath("pdf/pages.pdf")});
    ASSERT_EQ(pages.exitCode, 0) << pages.err;
    EXPECT_NE(pages.out.find("003\tpages.pdf\t3\t"), std::string::npos) << pages.out;
    const ProcessResult cut =
        Cli({"info", "--json", "--set", "Language=1", DataPath("pdf/print_and_cut.pdf")});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    const std::vector<JsonCurve> curves = CurvesOf(cut.out);
    ASSERT_EQ(curves.size(), 2u) << cut.out;
    EXPECT_NE(curves[0].tool, curves[1].tool);
    EXPECT_NE(cut.err.find("3 paths left out as artwork"), std::string::npos) << cut.err;
    const ProcessResult bad = Cli({"info", "--set", "Language=1", DataPath("pdf/forms_33.pdf")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.err.find("page 1: forms nested deeper than 32"), std::string::npos) << bad.err;
}

TEST(ImportWatch, DroppedDrawingsAreWorkedAndRecorded) {
    TempDir app, hot, records;
    const test::Env env{{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}};
    test::SimProcess sim({"--record-dir", records.Path(), "--startup-ms", "0", "--job-rate", "1e7",
                          "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch(
        {test::BinPath("quorlax-cli"), "watch", hot.Path(), "--net", sim.Target()}, env);
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    // The application directory doubles as staging for the drop and, further down, as scratch
    // space for the streamed file.
    test::Drop(app, hot.Path(), DataPath("import/stream_twin.dxf"), "a.dxf");
    // Waiting for this page before dropping the next file fixes the numbering: a.dxf becomes job 1
    // and b.svg job 2, as the record checks expect.
    ASSERT_TRUE(watch.WaitFor(std::regex("done a\\.dxf page 1"), nullptr, 20000)) << watch.Output();
    test::Drop(app, hot.Path(), DataPath("import/twin.svg"), "b.svg");
    ASSERT_TRUE(watch.WaitFor(std::regex("done b\\.svg page 1"), nullptr, 20000)) << watch.Output();
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(), 0) << watch.Output();
    // The DXF's job is that of its HP-GL twin; each drawing started a run of its own.
    test::ExpectRecordedAsStreamed(app, records.Path(), 1, DataPath("import/stream_twin.plt"), 52,
                                   env);
    test::ExpectRecordedAsStreamed(app, records.Path(), 2, DataPath("import/twin.svg"), 52, env);
}

}  // namespace
}  // namespace quorlax
