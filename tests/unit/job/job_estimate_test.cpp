#include "core/job/job_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../model/model_builders.h"
#include "core/app/settings.h"
#include "core/job/job_track.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

// A polygon of n sides around (cx, cy): every turn is 360/n degrees.
PointList Polygon(int32_t cx, int32_t cy, int32_t radius, int n) {
    PointList points;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        points.push_back({cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                          cy + static_cast<int32_t>(std::lround(radius * std::sin(a)))});
    }
    return points;
}

TEST(JobEstimate, MeasuresStrokesCurvesMovesLiftsAndCornersPerSpeedClass) {
    COnePage page;
    // Full cut first in the page, worked last: a 100 mm line.
    page.Curves.push_back(MakeCurvePtr({{0, 8000}, {4000, 8000}}, ToolFullCut));
    // A 100 mm pen square from the origin: four straight sides, three corners inside it.
    page.Curves.push_back(MakeCurvePtr(Square(0, 0, 4000), ToolPen));
    // A half-cut polygon of 36 sides: turns of 10 degrees, all curve but the first side.
    page.Curves.push_back(MakeCurvePtr(Polygon(8000, 2000, 2000, 36), ToolHalfCut));
    JobSpeeds speeds;
    speeds.pen = 2;
    speeds.halfCut = 4;
    speeds.fullCut = 5;
    speeds.move = 1;
    speeds.curveCutSpeed = 40;
    const JobFeatures f = MeasureJob(page, speeds);
    const double side = 2 * 50.0 * std::sin(3.14159265358979 / 36);  // mm
    EXPECT_NEAR(f.v[JobFeatures::kPen], 400.0 / 2, 1e-9);
    EXPECT_NEAR(f.v[JobFeatures::kHalfCut], side / 4, 0.05);
    EXPECT_NEAR(f.v[JobFeatures::kFullCut], 100.0 / 5, 1e-9);
    EXPECT_NEAR(f.v[JobFeatures::kCurve], 35 * side * (160.0 / 40) / 4, 0.5);
    EXPECT_DOUBLE_EQ(f.v[JobFeatures::kLift], 3);
    EXPECT_DOUBLE_EQ(f.v[JobFeatures::kCorner], 3);
    // Origin to the square (0), square's end to the polygon's start (250 mm, 50 mm), its end to
    // the full cut's start: pulses of the move class 1.
    const double move = std::hypot(250.0, 50.0) + std::hypot(250.0, 150.0);
    EXPECT_NEAR(f.v[JobFeatures::kMove], move, 0.05);
}

// The simulated machine's rhythm: the head runs the stream's path, moves included, at a steady
// rate (20000 pulses per second unless told), whatever the speed codes (104.16 pulses per mm).
double SimulatedSeconds(const COnePage& page, double pulsesPerSecond) {
    double mm = 0;
    PlotPoint last{0, 0};
    for (size_t index : StreamCurveOrder(page)) {
        for (const PlotPoint& p : page.Curves[index]->Points) {
            mm += std::hypot(p.x - last.x, p.y - last.y) / 40.0;
            last = p;
        }
    }
    return mm * 104.16 / pulsesPerSecond;
}

COnePage CalibrationSquares() {
    COnePage page;
    for (int i = 0; i < 6; ++i) {
        page.Curves.push_back(
            MakeCurvePtr(Square(i * 5000, 0, 4000), i % 2 ? ToolHalfCut : ToolPen));
    }
    page.Curves.push_back(MakeCurvePtr(Polygon(6000, 12000, 4000, 72), ToolFullCut));
    return page;
}

COnePage CalibrationCircles() {
    COnePage page;
    for (int i = 0; i < 4; ++i) {
        page.Curves.push_back(MakeCurvePtr(Polygon(3000 + i * 9000, 3000, 2500, 48), ToolPen));
        page.Curves.push_back(
            MakeCurvePtr({{i * 9000, 9000}, {i * 9000 + 6000, 9000}}, ToolFullCut));
    }
    return page;
}

// Another page: long hatching, few curves, long moves.
COnePage OtherPage() {
    COnePage page;
    for (int i = 0; i < 20; ++i) {
        page.Curves.push_back(MakeCurvePtr({{0, i * 400}, {16000, i * 400}}, ToolPen));
    }
    page.Curves.push_back(MakeCurvePtr(Polygon(30000, 20000, 3000, 60), ToolHalfCut));
    page.Curves.push_back(MakeCurvePtr(Square(20000, 0, 6000), ToolFullCut));
    return page;
}

TEST(JobEstimate, TwoCalibrationJobsPredictAThirdPageWithinTenPercent) {
    const JobSpeeds speeds;
    // The simulator's own rate, and a machine three times as fast as the defaults assume.
    for (double rate : {20000.0, 60000.0}) {
        std::vector<MeasuredJob> jobs;
        for (const COnePage& page : {CalibrationSquares(), CalibrationCircles()}) {
            jobs.push_back({MeasureJob(page, speeds), SimulatedSeconds(page, rate)});
        }
        const JobTimeModel model = FitTimeModel(jobs);
        for (const MeasuredJob& job : jobs) {
            EXPECT_NEAR(EstimateSeconds(model, job.features), job.seconds, 0.03 * job.seconds);
        }
        const COnePage other = OtherPage();
        const double truth = SimulatedSeconds(other, rate);
        const double estimate = EstimateSeconds(model, MeasureJob(other, speeds));
        EXPECT_NEAR(estimate, truth, 0.10 * truth) << rate;
        for (double v : model) {
            EXPECT_GE(v, 0.0);
        }
        if (rate > 20000.0) {
            // The fit is what brings it there.
            EXPECT_GT(
                std::fabs(EstimateSeconds(DefaultTimeModel(), MeasureJob(other, speeds)) - truth),
                0.5 * truth);
        }
    }
}

TEST(JobEstimate, FirstEstimateComesFromTheMachinesSpeedClassesAndPulseRates) {
    // Before any job is learned, a page on the simulated machine (its parameters as shipped)
    // is foretold closely, but not yet settled.
    const JobSpeeds speeds;
    for (const COnePage& page : {CalibrationSquares(), CalibrationCircles(), OtherPage()}) {
        const double truth = SimulatedSeconds(page, 20000.0);
        const TimeEstimate e = EstimateJob({}, MeasureJob(page, speeds), speeds);
        EXPECT_NEAR(e.seconds, truth, 0.12 * truth);
        EXPECT_FALSE(e.settled);
    }
    // A machine of twice the pulses per mm takes about twice as long at the same classes; one
    // of twice the class about half as long.
    const COnePage page = OtherPage();
    const double base = EstimateJob({}, MeasureJob(page, speeds), speeds).seconds;
    JobSpeeds fine = speeds;
    fine.xPulsePerMm = fine.yPulsePerMm = 2 * 104.16;
    const JobFeatures features = MeasureJob(page, fine);
    EXPECT_NEAR(EstimateJob({}, features, fine).seconds, 2 * base, 0.1 * base);
    JobSpeeds fast = speeds;
    fast.pen = fast.halfCut = fast.fullCut = fast.move = 6;  // held to class 5
    EXPECT_LT(EstimateJob({}, MeasureJob(page, fast), fast).seconds, 0.7 * base);
}

TEST(JobEstimate, SettlesOnceTheLastJobsWereForetoldAndTellsTheTopSpeed) {
    JobSpeeds speeds;
    speeds.pen = 2;
    speeds.move = 5;
    const JobTimeModel prior = DefaultTimeModel(speeds);
    // Unsettled: the fastest class (5) at 6400 pulses a second per class, twice over.
    EXPECT_NEAR(EstimateJob({}, JobFeatures{}, speeds).topSpeed, 2 * 5 * 6400.0, 1e-6);
    // A machine three times as fast as its parameters say, working pages alike and not.
    std::vector<MeasuredJob> jobs;
    const COnePage pages[] = {CalibrationSquares(), CalibrationCircles(), OtherPage()};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(TimeModelSettled(jobs, prior)) << k;
        jobs.push_back({MeasureJob(pages[k], speeds), SimulatedSeconds(pages[k], 60000.0)});
    }
    EXPECT_TRUE(TimeModelSettled(jobs, prior));
    const TimeEstimate settled = EstimateJob(jobs, MeasureJob(pages[0], speeds), speeds);
    EXPECT_TRUE(settled.settled);
    // The learned speed is three times the parameters', with the smaller margin.
    EXPECT_NEAR(settled.topSpeed, 1.5 * 3 * 5 * 6400.0, 0.15 * settled.topSpeed);
    // A job that took twice as long as foretold unsettles it again.
    jobs.push_back({MeasureJob(pages[1], speeds), 2 * SimulatedSeconds(pages[1], 60000.0)});
    EXPECT_FALSE(TimeModelSettled(jobs, prior));
}

TEST(JobEstimate, RemainingTimeMovesFromTheEstimateToThePaceSeen) {
    struct Case {
        double estimate, fraction, worked, remaining;
    };
    const Case cases[] = {
        {100, 0.0, 0, 100},     // nothing worked yet: the estimate
        {100, 0.5, -1, 50},     // after a pause the time worked tells nothing
        {100, 0.5, 100, 62.5},  // half way in 100 s: more than the estimate's 50
        {100, 0.9, 180, 18.1},  // near the end the pace (20 s left) counts most
        {100, 1.0, 200, 0},    {100, 1.5, 10, 0}, {NAN, 0.5, 10, 2.5}, {100, NAN, 10, 100},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RemainingSeconds(c.estimate, c.fraction, c.worked), c.remaining, 1e-9)
            << c.estimate << " " << c.fraction << " " << c.worked;
    }
    // An estimate not learned yet gives way to the pace sooner: 40 % worked in 55 s of a job
    // foretold at 37 s leaves about 46 s, not the 32 s a settled estimate would keep saying.
    const Case unsettled[] = {
        {100, 0.0, 0, 100},   {100, 0.5, 100, 75}, {100, 0.5, -1, 50},
        {37, 0.4, 55, 46.32}, {100, 1.0, 200, 0},
    };
    for (const Case& c : unsettled) {
        EXPECT_NEAR(RemainingSeconds(c.estimate, c.fraction, c.worked, false), c.remaining, 1e-9)
            << c.estimate << " " << c.fraction << " " << c.worked;
    }
}

class JobEstimateText : public SettingsTest {};

TEST_F(JobEstimateText, ApproximateUntilSettledInBothLanguages) {
    SetDisp().Language = 0;
    EXPECT_EQ(FormatEstimate(40.2, false), "约 0:40");
    EXPECT_EQ(FormatEstimate(40.2, true), "0:40");
    SetDisp().Language = 1;
    EXPECT_EQ(FormatEstimate(3909, false), "about 1:05:09");
    EXPECT_EQ(FormatEstimate(3909, true), "1:05:09");
}

TEST(JobEstimate, FitWithoutJobsOrWithUselessOnesKeepsTheDefaults) {
    EXPECT_EQ(FitTimeModel({}), DefaultTimeModel());
    MeasuredJob empty;
    empty.seconds = 0;
    MeasuredJob infinite;
    infinite.seconds = INFINITY;
    EXPECT_EQ(FitTimeModel({empty, infinite}), DefaultTimeModel());
}

TEST(JobEstimate, MeasuredJobsAreKeptRecentFirstAndBrokenEntriesLeftOut) {
    TempDir dir;
    EXPECT_TRUE(LoadMeasuredJobs(dir.Path()).empty());
    for (size_t i = 1; i <= kKeptJobs + 3; ++i) {
        MeasuredJob job;
        job.seconds = static_cast<double>(i);
        job.features.v[JobFeatures::kPen] = 0.5 * static_cast<double>(i);
        ASSERT_TRUE(AddMeasuredJob(dir.Path(), job));
    }
    std::vector<MeasuredJob> jobs = LoadMeasuredJobs(dir.Path());
    ASSERT_EQ(jobs.size(), kKeptJobs);
    EXPECT_DOUBLE_EQ(jobs.front().seconds, 4.0);
    EXPECT_DOUBLE_EQ(jobs.back().seconds, kKeptJobs + 3.0);
    EXPECT_DOUBLE_EQ(jobs.back().features.v[JobFeatures::kPen], 0.5 * (kKeptJobs + 3.0));
    // A job with a value that is not a number, a negative one, and one with a key missing.
    WriteFile(dir.File(kJobTimesFile),
              "[Job1]\nSeconds=abc\n[Job2]\nSeconds=-1\n[Job3]\nSeconds=5\n"
              "[Job4]\nSeconds=7\nPenMm=1\nHalfCutMm=0\nFullCutMm=0\nCurveMm=0\nMoveMm=2\n"
              "Lifts=1\nCorners=1e400\n"
              "[Job5]\nSeconds=9\nPenMm=1\nHalfCutMm=0\nFullCutMm=0\nCurveMm=0\nMoveMm=2\n"
              "Lifts=1\nCorners=0\n");
    jobs = LoadMeasuredJobs(dir.Path());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_DOUBLE_EQ(jobs[0].seconds, 9.0);
    EXPECT_FALSE(AddMeasuredJob(dir.Path() + "missing/", jobs[0]));
}

TEST(JobEstimate, DurationsReadAsClockTimes) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},       {7.4, "0:07"}, {59.5, "1:00"}, {724, "12:04"},
        {3909, "1:05:09"}, {-3, "0:00"},  {NAN, "0:00"},  {1e300, "277777:46:40"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
    }
}

}  // namespace
}  // namespace quorlax::test
