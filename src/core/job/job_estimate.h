#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// What a page's duration on the machine is made of, as the point stream works it. Lengths are
// divided by the speed class of their tool (1..5 in the machine parameters), so that a learned
// time per unit stays valid when the operator changes a class.
struct JobFeatures {
    enum Index {
        kPen,      // straight pen strokes, mm per speed class
        kHalfCut,  // straight half-cut strokes
        kFullCut,  // straight full-cut strokes
        kCurve,    // gentle curves of any tool, weighted by 160 / CurveCutSpeed (their speed code)
        kMove,     // pen-up moves between strokes, mm per move speed class
        kLift,     // tool lifts (one per curve)
        kCorner,   // sharp corners, where the machine slows to a stop
        kCount
    };
    std::array<double, kCount> v{};
};

// The speeds the stream is worked at: speed classes and pulse rates of the machine parameters
// and the speed code of gentle curves.
struct JobSpeeds {
    int pen = 3;
    int halfCut = 3;
    int fullCut = 3;
    int move = 3;
    int curveCutSpeed = 30;
    double xPulsePerMm = 104.16;
    double yPulsePerMm = 104.16;
    static JobSpeeds FromSettings();
};

// The head's speed per speed class, in motor pulses per second: class 3 runs 19200 pulses/s
// (184 mm/s at 104.16 pulses per mm).
inline constexpr double kPulsesPerSecondPerClass = 6400.0;

// A turn at a point sharper than this (degrees) is a corner; a gentler one above
// kCurveTurnDegrees makes the segment part of a curve.
inline constexpr double kCornerTurnDegrees = 30.0;
inline constexpr double kCurveTurnDegrees = 2.0;

// Measures a page in stream order (pen, half cuts, full cuts), with the moves between curves
// starting from the job's origin.
JobFeatures MeasureJob(const COnePage& page, const JobSpeeds& speeds);

// Seconds per unit of each feature.
using JobTimeModel = std::array<double, JobFeatures::kCount>;

// Before any job, from the machine's parameters: strokes and moves at their speed class times
// kPulsesPerSecondPerClass over the machine's pulses per mm, gentle curves as fast as straight
// strokes (whatever their speed code), 0.03 s per lift and 0.01 s per corner.
JobTimeModel DefaultTimeModel(const JobSpeeds& speeds);
// With the machine's initial parameters.
JobTimeModel DefaultTimeModel();

double EstimateSeconds(const JobTimeModel& model, const JobFeatures& features);

// A job that ended normally: what it was made of and how long the machine worked it.
struct MeasuredJob {
    JobFeatures features;
    double seconds = 0;
};

// Fits the model to the measured jobs by least squares on relative errors, held towards the
// default model so that few jobs (or jobs alike) leave the features they do not tell about
// where they were. No time per unit becomes negative.
JobTimeModel FitTimeModel(const std::vector<MeasuredJob>& jobs, const JobTimeModel& prior);
JobTimeModel FitTimeModel(const std::vector<MeasuredJob>& jobs);

// A page's estimate from the jobs measured so far and the machine's speeds as they stand.
struct TimeEstimate {
    double seconds = 0;
    // Learned: the last jobs were each foretold within 10 % by what the jobs before them taught.
    // Until then the estimate is shown as an approximation.
    bool settled = false;
    // The fastest the head can be expected to go, in pulses per second (0: unknown), with a
    // margin that shrinks once the estimate is settled.
    double topSpeed = 0;
};
TimeEstimate EstimateJob(const std::vector<MeasuredJob>& jobs, const JobFeatures& features,
                         const JobSpeeds& speeds);
bool TimeModelSettled(const std::vector<MeasuredJob>& jobs, const JobTimeModel& prior);

// What is left of a job estimated at estimate seconds with fraction of it worked in
// workedSeconds (negative when that tells nothing, after a pause): the estimate's rest at
// first, the pace seen so far more and more as the job goes on: by the square of the share worked
// while the estimate is settled, by the share itself while it is not (then the pace tells more).
double RemainingSeconds(double estimate, double fraction, double workedSeconds,
                        bool settled = true);

// The recent jobs, kept in a file of their own in the application directory.
inline constexpr const char* kJobTimesFile = "job_times.ini";
inline constexpr size_t kKeptJobs = 20;
// Jobs whose entries are missing, not numbers, negative or not finite are left out.
std::vector<MeasuredJob> LoadMeasuredJobs(const std::string& appDir);
// Adds a job, keeping the most recent kKeptJobs; false when the file could not be written.
bool AddMeasuredJob(const std::string& appDir, const MeasuredJob& job);

// "1:05:09", "12:04" or "0:07".
std::string FormatDuration(double seconds);
// The duration as it stands once settled, else "约 0:40" ("about 0:40").
std::string FormatEstimate(double seconds, bool settled);

}  // namespace quorlax
