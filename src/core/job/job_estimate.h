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

// The speeds the stream is worked at: speed classes of the machine parameters and the speed
// code of gentle curves.
struct JobSpeeds {
    int pen = 3;
    int halfCut = 3;
    int fullCut = 3;
    int move = 3;
    int curveCutSpeed = 30;
    static JobSpeeds FromSettings();
};

// A turn at a point sharper than this (degrees) is a corner; a gentler one above
// kCurveTurnDegrees makes the segment part of a curve.
inline constexpr double kCornerTurnDegrees = 30.0;
inline constexpr double kCurveTurnDegrees = 2.0;

// Measures a page in stream order (pen, half cuts, full cuts), with the moves between curves
// starting from the job's origin.
JobFeatures MeasureJob(const COnePage& page, const JobSpeeds& speeds);

// Seconds per unit of each feature.
using JobTimeModel = std::array<double, JobFeatures::kCount>;

// Before any job: 60 mm/s per speed class for strokes and moves (180 mm/s at class 3),
// 0.15 s per lift and 0.03 s per corner.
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
JobTimeModel FitTimeModel(const std::vector<MeasuredJob>& jobs);

// The recent jobs, kept in a file of their own in the application directory.
inline constexpr const char* kJobTimesFile = "job_times.ini";
inline constexpr size_t kKeptJobs = 20;
// Jobs whose entries are missing, not numbers, negative or not finite are left out.
std::vector<MeasuredJob> LoadMeasuredJobs(const std::string& appDir);
// Adds a job, keeping the most recent kKeptJobs; false when the file could not be written.
bool AddMeasuredJob(const std::string& appDir, const MeasuredJob& job);

// "1:05:09", "12:04" or "0:07".
std::string FormatDuration(double seconds);

}  // namespace quorlax
