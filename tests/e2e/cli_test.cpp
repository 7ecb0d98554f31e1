#include <gtest/gtest.h>

#include <sys/stat.h>

#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;
using test::ProcessResult;
using test::TempDir;

class CliTest : public ::testing::Test {
  protected:
    // Runs quorlax-cli with its application directory in a fresh temporary folder, so that no
    // setting.ini of the build tree leaks in.
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), test::BinPath("quorlax-cli"));
        return test::RunProcess(args, {{"QUORLAX_APPDIR", appDir.Path()}});
    }
    TempDir appDir;
};

TEST_F(CliTest, InfoListsPagesWithSizeToolsAndPoints) {
    const ProcessResult r = Cli({"info", DataPath("plt/square.plt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "001\tsquare.plt\t1\t100*100 mm\tpen 1\thalf 1\tfull 1\tpoints 10\n");
}

TEST_F(CliTest, InfoJsonCarriesEveryPageAndCurve) {
    const ProcessResult r = Cli({"info", "--json", DataPath("plt/two_slices.plt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n{\"name\":\"two_slices.plt\",\"pageNumber\":1,\"copies\":1,\"minX\":0,"
              "\"minY\":0,\"maxX\":6000,\"maxY\":1000,\"curves\":["
              "{\"tool\":1,\"points\":[[0,0],[4000,0]]},"
              "{\"tool\":1,\"points\":[[5000,0],[6000,0],[6000,1000]]}]}\n]\n");
}

// Hundreds of short polylines with pen changes, page breaks, repeated and collinear points,
// continued lines, odd numbers and coordinates near a billion: the pages must stay exactly
// those recorded in the fixture, however the reader and the clean-up are tuned.
TEST_F(CliTest, ShortPolylinesGiveTheRecordedPages) {
    const ProcessResult r = Cli({"info", "--json", DataPath("plt/short_polylines.plt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == test::ReadFile(DataPath("plt/short_polylines.json")))
        << "the pages of plt/short_polylines.plt changed";
}

TEST_F(CliTest, SetOverridesTheSettingsFileForThisRun) {
    const ProcessResult r =
        Cli({"info", "--set", "PLTFilePageLen=101", DataPath("plt/two_slices.plt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 101 mm splits at 4040 plot units: the second curve moves to page 2, shifted left.
    EXPECT_EQ(r.out,
              "001\ttwo_slices.plt\t1\t100*0 mm\tpen 1\thalf 0\tfull 0\tpoints 2\n"
              "002\ttwo_slices.plt\t2\t25*25 mm\tpen 1\thalf 0\tfull 0\tpoints 3\n");
    struct stat st {};
    EXPECT_NE(::stat((appDir.Path() + "setting.ini").c_str(), &st), 0) << "settings written back";
}

// A drawing scaled with SC comes in at its size only with the complete HP-GL/2 reading,
// chosen by --hpgl2 for the run or by hpgl.ini; without either the reader says what it left
// out and which option reads it.
TEST_F(CliTest, Hpgl2OptionReadsScaledDrawingsAtTheirSize) {
    const std::string house = DataPath("plt/hpgl2/house.hpgl");
    const ProcessResult plain = Cli({"info", house});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "001\thouse.hpgl\t1\t7*1 mm\tpen 11\thalf 0\tfull 0\tpoints 75\n");
    EXPECT_NE(plain.err.find("--hpgl2"), std::string::npos) << plain.err;
    const std::string full = "001\thouse.hpgl\t1\t80*93 mm\tpen 11\thalf 0\tfull 0\tpoints 183\n";
    const ProcessResult flag = Cli({"info", "--hpgl2", house});
    ASSERT_EQ(flag.exitCode, 0) << flag.err;
    EXPECT_EQ(flag.out, full);
    EXPECT_EQ(flag.err, "");
    test::WriteFile(appDir.File("hpgl.ini"), "[Hpgl]\nHpglFull=1\n");
    const ProcessResult file = Cli({"info", house});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(file.out, full);
}

// A part listed before its hole, and two cuts far out of order: --plan (or plan.ini's
// PlanOnArrival) lists the hole first, the part entered at its corner towards the next cut, and
// the cuts by distance; without it the file's order stands.
TEST_F(CliTest, PlanOptionListsThePlannedOrder) {
    TempDir dir;
    const std::string file = dir.File("nest.plt");
    test::WriteFile(file,
                    "IN;SP4;PU0,0;PD4000,0,4000,4000,0,4000,0,0;"
                    "PU1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;"
                    "PU9000,9000;PD9500,9000;PU5000,0;PD5500,0;");
    const std::string head =
        "[\n{\"name\":\"nest.plt\",\"pageNumber\":1,\"copies\":1,\"minX\":0,\"minY\":0,"
        "\"maxX\":9500,\"maxY\":9000,\"curves\":[";
    const std::string planned =
        head +
        "{\"tool\":4,\"points\":[[1000,1000],[3000,1000],[3000,3000],[1000,3000],[1000,1000]]},"
        "{\"tool\":4,\"points\":[[4000,0],[4000,4000],[0,4000],[0,0],[4000,0]]},"
        "{\"tool\":4,\"points\":[[5000,0],[5500,0]]},"
        "{\"tool\":4,\"points\":[[9000,9000],[9500,9000]]}]}\n]\n";
    const ProcessResult plain = Cli({"info", "--json", file});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out, planned);
    EXPECT_EQ(plain.out.find("{\"tool\":4,\"points\":[[0,0],[4000,0]"), head.size()) << plain.out;
    const ProcessResult flag = Cli({"info", "--json", "--plan", file});
    ASSERT_EQ(flag.exitCode, 0) << flag.err;
    EXPECT_EQ(flag.out, planned);
    test::WriteFile(appDir.File("plan.ini"), "[Plan]\nPlanOnArrival=1\n");
    const ProcessResult chosen = Cli({"info", "--json", file});
    EXPECT_EQ(chosen.out, planned);
}

TEST_F(CliTest, ConvertRoundTripsThroughThePlotWriter) {
    TempDir out;
    const ProcessResult w = Cli({"convert", DataPath("plt/square.plt"), "-o", out.Path() + "copy"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    const ProcessResult original = Cli({"info", "--json", DataPath("plt/square.plt")});
    const ProcessResult copy = Cli({"info", "--json", out.Path() + "copy.plt"});
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    // Same pages, curves and tools; only the file name differs.
    std::string expected = original.out;
    expected.replace(expected.find("square.plt"), 10, "copy.plt");
    EXPECT_EQ(copy.out, expected);
}

struct ExitCase {
    std::vector<std::string> args;
    int exitCode;
    const char* errPart;
};

TEST_F(CliTest, ExitStatusAndReasonOnStandardError) {
    TempDir out;
    ASSERT_EQ(::mkdir(out.File("dir").c_str(), 0700), 0);
    const std::string square = DataPath("plt/square.plt");
    const ExitCase cases[] = {
        {{"info", "/nonexistent/x.plt"}, 1, "cannot open"},
        {{"info", DataPath("plt/nine_bytes.plt")}, 1, "bad size"},
        {{"info", DataPath("plt/df1.plt")}, 1, "bad format"},
        {{"info"}, 2, "no file"},
        {{"info", "--bogus", "x"}, 2, "unknown option"},
        {{"info", "--set", "NoSuchKey=1", DataPath("plt/square.plt")}, 2, "unknown setting"},
        {{"convert", DataPath("plt/square.plt")}, 2, "no output"},
        {{"info", "--set", "PLTFilePageLen=abc", square}, 2, "whole number"},
        {{"info", "--set", "PLTFilePageLen=120mm", square}, 2, "whole number"},
        {{"info", "--set", "PLTFilePageLen=", square}, 2, "whole number"},
        {{"info", "--set", "PLTFilePageLen=2147483648", square}, 2, "whole number"},
        {{"info", "--set", "MachineIP=-2147483649", square}, 2, "whole number"},
        {{"convert", DataPath("plt/no_curves.plt"), "-o", out.File("empty.plt")}, 1, "no page"},
        {{"convert", square, "-o", out.Path()}, 2, "is a directory"},
        {{"convert", square, "-o", out.File("dir")}, 2, "is a directory"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const ExitCase& c : cases) {
        const ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Nothing was written by the refused conversions.
    struct stat st {};
    EXPECT_NE(::stat(out.File("empty.plt").c_str(), &st), 0);
    EXPECT_NE(::stat(out.File("dir.plt").c_str(), &st), 0);
}

// A label needs the stroke fonts, which live in the application directory.
TEST_F(CliTest, ApplicationDirectoryIsCreatedOrTheBuiltInFontsServe) {
    const std::string label = appDir.File("label.plt");
    test::WriteFile(label, "IN;SP1;PU100,100;LBQuorlax\x03;PU0,0;");
    const std::string created = appDir.File("new/app/");
    ProcessResult r = test::RunProcess({test::BinPath("quorlax-cli"), "info", label},
                                       {{"QUORLAX_APPDIR", created}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(test::ReadFile(created + "fon_en.bin").empty());

    // Under a regular file no directory can be made, whoever runs the test.
    test::WriteFile(appDir.File("file"), "x");
    r = test::RunProcess({test::BinPath("quorlax-cli"), "info", label},
                         {{"QUORLAX_APPDIR", appDir.File("file/app")}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("label.plt"), std::string::npos);
}

TEST_F(CliTest, AFontFileThatCannotBeReadIsNamedAsTheReason) {
    const std::string label = appDir.File("label.plt");
    test::WriteFile(label, "IN;SP1;PU100,100;LBQuorlax\x03;PU0,0;");
    ASSERT_EQ(::mkdir(appDir.File("fon_en.bin").c_str(), 0700), 0);
    const ProcessResult r = Cli({"info", label});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(appDir.File("fon_en.bin")), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot open the file"), std::string::npos) << r.err;
}

TEST_F(CliTest, InfoReadsAJobListArchive) {
    const ProcessResult good = Cli({"info", "--archive", DataPath("archive/good_two_pages.bin")});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out,
              "001\ta.plt\t1\t2*2 mm\tpen 1\thalf 1\tfull 0\tpoints 6\n"
              "002\ta.plt\t2\t2*2 mm\tpen 0\thalf 1\tfull 1\tpoints 6\n");
    const ProcessResult broken =
        Cli({"info", "--archive", DataPath("archive/broken_null_page.bin")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("null reference"), std::string::npos) << broken.err;
    EXPECT_EQ(broken.out, "");
}

// Archives and parameter files named on the command line: a device, a FIFO or a directory is
// refused at once, as a failure, and nothing is printed as if pages had been read.
TEST_F(CliTest, ArchivesAndParameterFilesMustBeRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plot = DataPath("plt/square.plt");
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.Path()}) {
        SCOPED_TRACE(path);
        const std::vector<std::vector<std::string>> runs = {
            {"info", "--archive", path},
            {"stream", plot, "--params", path},
        };
        for (const std::vector<std::string>& args : runs) {
            const ProcessResult r = Cli(args);
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 1) << args[0] << " " << r.err;
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        const ProcessResult sim =
            test::RunProcess({test::BinPath("quorlax-sim"), "--port", "0", "--params", path});
        EXPECT_EQ(sim.exitCode, 2) << sim.err;
        EXPECT_NE(sim.err.find("not a regular file"), std::string::npos) << sim.err;
    }
}

// A file read without error that gives no page is said to, and is a failure, as in convert.
TEST_F(CliTest, FileWithoutCurvesGivesNoPage) {
    const ProcessResult r = Cli({"info", DataPath("plt/no_curves.plt")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("the files give no page"), std::string::npos) << r.err;
}

TEST_F(CliTest, HelpForTheToolAndEachCommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"info", "--help"}, {"convert", "-h"}}) {
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Usage: quorlax-cli"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace quorlax
