// quorlax-cli nest end to end on the nesting benchmark's instances, each item written as a plot
// file of its own (tools/nesting_instance_to_hpgl.py) and given once per copy.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/layout/nesting.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

// The environment variable wins over the path compiled in through the macro of the same name. One
// that is set but empty still wins, so it gives an empty path and the benchmark test skips itself,
// as it does when neither is set.
std::string NestingDir() {
    if (const char* env = std::getenv("QUORLAX_NESTING_DIR")) {
        return env;
    }
#ifdef QUORLAX_NESTING_DIR
    return QUORLAX_NESTING_DIR;
#else
    return {};
#endif
}

TEST(CliNest, BenchmarkItemsAsPlotFilesNestOnOneStripWithoutOverlap) {
    const std::string dir = NestingDir();
    std::error_code ec;
    // The error_code form reports a missing path as false instead of throwing, so the test skips.
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        GTEST_SKIP() << "no nesting instances: set QUORLAX_NESTING_DIR";
    }
    std::vector<std::filesystem::path> instances;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".json") {
            instances.push_back(e.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the order of runs and traces the same
    // everywhere.
    std::sort(instances.begin(), instances.end());
    // A directory that exists but holds no .json file fails here, so it cannot pass for a tested
    // one.
    ASSERT_FALSE(instances.empty());
    test::TempDir work;
    for (const auto& instance : instances) {
        SCOPED_TRACE(instance.filename().string());
        const std::string out = work.Path() + "/" + instance.stem().string();
        const test::ProcessResult made = test::RunProcess(
            {"/usr/bin/env", "python3",
             std::string(QUORLAX_SOURCE_DIR) + "/tools/nesting_instance_to_hpgl.py",
             instance.string(), out, "--width", "1000"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const nlohmann::json items = nlohmann::json::parse(made.out);
        // Joined with commas for one argument: 0 and 180 become "0.000000,180.000000".
        std::string rotations;
        for (const auto& r : items["rotations"]) {
            rotations += (rotations.empty() ? "" : ",") + std::to_string(r.get<double>());
        }
        // The width must match the one given to the script, and the upper bound on y below rests
        // on it. The strip may grow in length, so x is checked only from below.
        std::vector<std::string> args{test::BinPath("quorlax-cli"),
                                      "nest",
                                      "--width",
                                      "1000",
                                      "--length",
                                      "0",
                                      "--gap",
                                      "0",
                                      "--seconds",
                                      "0.5",
                                      "--rotations",
                                      rotations,
                                      "--json"};
        const std::vector<std::string> files = items["files"].get<std::vector<std::string>>();
        args.insert(args.end(), files.begin(), files.end());
        const test::ProcessResult nested =
            test::RunProcess(args, {{"QUORLAX_APPDIR", work.Path()}});
        ASSERT_EQ(nested.exitCode, 0) << nested.err;
        const nlohmann::json sheets = nlohmann::json::parse(nested.out);
        ASSERT_EQ(sheets.size(), 1u) << "one strip";
        // Every copy's outline is one full cut on the strip: as many as files, none on another.
        std::vector<LayoutShape> outlines;
        double area = 0.0;
        for (const auto& curve : sheets[0]["curves"]) {
            EXPECT_EQ(curve["tool"].get<int>(), ToolFullCut);
            LayoutShape shape;
            for (const auto& p : curve["points"]) {
                // Points arrive in plot units. At 40 to the millimetre, the slack of 0.025 mm
                // below is one unit: y = 40001 gives 1000.025 and still passes.
                const double x = p[0].get<double>() / kLayoutUnitsPerMm;
                const double y = p[1].get<double>() / kLayoutUnitsPerMm;
                EXPECT_GE(y, -0.025);
                EXPECT_LE(y, 1000.025);
                EXPECT_GE(x, -0.025);
                shape.outer.push_back({x, y});
            }
            shape.outer.pop_back();  // the closing point
            // The area is taken before the shape is moved away. Its sum shows an outline that was
            // distorted although the count of outlines is right.
            area += ShapeArea(shape);
            outlines.push_back(std::move(shape));
        }
        ASSERT_EQ(outlines.size(), files.size());
        // The tolerance is relative: a total of 500000 may differ by 500.
        EXPECT_NEAR(area, items["area"].get<double>(), 1e-3 * area);
        // Starting b after a checks each pair once, so 4 outlines take 6 checks. The points
        // already lie in strip coordinates, hence the default placements.
        for (size_t a = 0; a < outlines.size(); ++a) {
            for (size_t b = a + 1; b < outlines.size(); ++b) {
                // With a gap of 0 neighbours may touch, so a sliver of shared area from rounding
                // is allowed.
                EXPECT_LT(SharedArea(outlines[a], Placement{}, outlines[b], Placement{}), 1e-3)
                    << "parts " << a << " and " << b << " overlap";
            }
        }
    }
}

// One square runs through all three exit codes: 0 when placed, 1 when a page is left out, 2 when
// an option is refused.
TEST(CliNest, SaysWhatItLeavesOutAndRefusesBadOptions) {
    test::TempDir app;
    const std::string square = test::DataPath("plt/square.plt");  // 100 x 100 mm
    auto nest = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {test::BinPath("quorlax-cli"), "nest"});
        args.push_back(square);
        return test::RunProcess(args, {{"QUORLAX_APPDIR", app.Path()}});
    };
    const test::ProcessResult fits = nest({"--width", "300", "--length", "0", "--seconds", "0"});
    ASSERT_EQ(fits.exitCode, 0) << fits.err;
    EXPECT_NE(fits.out.find("sheet 1\tused length"), std::string::npos) << fits.out;
    // A 100 mm square is at least 100 mm wide at any angle, so no rotation fits it into 50 mm.
    const test::ProcessResult tooBig = nest({"--width", "50", "--seconds", "0"});
    EXPECT_EQ(tooBig.exitCode, 1);
    EXPECT_NE(tooBig.err.find("not placed: page 1 (square.plt)"), std::string::npos) << tooBig.err;
    EXPECT_NE(tooBig.err.find("larger than the sheet"), std::string::npos) << tooBig.err;
    // Each entry spoils one option. NaN compares false with every bound, so a plain "less than
    // zero" test would let it through. The first entry spells out its type because the bare braces
    // after it give the compiler none to deduce.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--rotations", "0,x"},
                                                {"--rotations", ""},
                                                {"--width", "0"},
                                                {"--gap", "-1"},
                                                {"--seconds", "nan"},
                                                {"--length", "1e9"}}) {
        const test::ProcessResult r = nest(bad);
        EXPECT_EQ(r.exitCode, 2) << bad[0] << " " << bad[1];
    }
}

}  // namespace
}  // namespace quorlax
