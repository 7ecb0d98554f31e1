/*
 * Foretells how long a page takes to work and learns from jobs already timed. MeasureJob reduces a
 * page to a vector of features, a model holds the seconds for one unit of each feature, and their
 * sum of products is the estimate. EstimateJob derives a default model from the speed settings,
 * fits it to the measured jobs and judges whether the result is settled. The measured jobs live in
 * an ini file, oldest first, and that order matters because the settled test looks at the last
 * ones. RemainingSeconds then blends the estimate with the pace seen while a job runs.
 */
#include "core/job/job_estimate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/app/ini_file.h"
#include "core/app/settings.h"
#include "core/job/job_track.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

constexpr double kPlotUnitsPerMm = 40.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// How strongly the fit holds to the default model's proportions, against one job's relative
// error.
constexpr double kPriorWeight = 0.01;
// A job foretold this closely counts towards a settled estimate; this many in a row settle it.
constexpr double kSettledError = 0.10;
constexpr size_t kSettlingJobs = 2;
// The top speed over the fastest speed the model expects, before and once settled.
constexpr double kTopSpeedMargin = 2.0;
constexpr double kSettledTopSpeedMargin = 1.5;
// Indexed by feature number on both load and save, so the order must follow the JobFeatures
// indices. A job stored without one of these keys is skipped when the file is read.
constexpr const char* kFeatureKeys[JobFeatures::kCount] = {
    "PenMm", "HalfCutMm", "FullCutMm", "CurveMm", "MoveMm", "Lifts", "Corners"};

// The clamp keeps the class at 1 or more, so that MeasureJob can divide by it whatever the
// settings hold.
double ClassOf(int speedClass) {
    return std::clamp(speedClass, 1, 5);
}

double Heading(double dx, double dy) {
    return std::atan2(dy, dx);
}

// Headings come from atan2, so their plain difference can reach 360 degrees; anything over 180 is
// the long way round. From 170 to -170 degrees the difference is 340, which folds to a turn of 20.
double TurnDegrees(double from, double to) {
    double turn = std::fabs(to - from) * kRadToDeg;
    return turn > 180.0 ? 360.0 - turn : turn;
}

// Solves a * x = b in place (Gaussian elimination with partial pivoting); false when singular.
template <size_t N>
bool Solve(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
    for (size_t col = 0; col < N; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < N; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        // The pivot is the largest entry left in its column, so one this small means the column
        // has nothing to divide by. A NaN passes this test, which is why FitTimeModel checks each
        // result for being finite.
        if (std::fabs(a[pivot][col]) < 1e-300) {
            return false;
        }
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (size_t r = col + 1; r < N; ++r) {
            const double f = a[r][col] / a[col][col];
            for (size_t c = col; c < N; ++c) {
                a[r][c] -= f * a[col][c];
            }
            b[r] -= f * b[col];
        }
    }
    // Back substitution from the last row up; b ends up holding x.
    for (size_t i = N; i-- > 0;) {
        for (size_t c = i + 1; c < N; ++c) {
            b[i] -= a[i][c] * b[c];
        }
        b[i] /= a[i][i];
    }
    return true;
}

// Accepts only a complete, finite number of zero or more: "12.5" passes, "12.5mm" and "-1" do not.
// On failure out keeps its value. errno is cleared first because strtod sets it on a range error
// but never resets it.
bool ReadNumber(const IniFile& file, const std::string& section, const char* key, double& out) {
    const auto text = file.Get(section, key);
    if (!text || text->empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    if (errno != 0 || end == text->c_str() || *end != '\0' || !std::isfinite(v) || v < 0) {
        return false;
    }
    out = v;
    return true;
}

std::string WriteNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

// The values are filled in by position, so their order here must match the order of the fields in
// JobSpeeds.
JobSpeeds JobSpeeds::FromSettings() {
    const CSettings& s = Settings();
    return {s.PlotSpeed.load(),  s.HalfCutSpeed.load(),  s.FullCutSpeed.load(),
            s.MoveSpeed.load(),  s.CurveCutSpeed.load(), s.XPulsePerMm.load(),
            s.YPulsePerMm.load()};
}

JobFeatures MeasureJob(const COnePage& page, const JobSpeeds& speeds) {
    JobFeatures f;
    // A lower curve speed code makes curve length weigh more: code 20 gives a factor of 8, so 10
    // mm of curve at tool class 4 adds 20. The default model multiplies by the inverse, so before
    // any learning a curved mm costs as much as a straight one.
    const double curveFactor = 160.0 / std::clamp(speeds.curveCutSpeed, 5, 50);
    double lastX = 0;
    double lastY = 0;
    // Stream order matters, since the idle moves measured below depend on which curve follows
    // which.
    for (size_t index : StreamCurveOrder(page)) {
        const CCurve& curve = *page.Curves[index];
        if (curve.Points.empty()) {
            continue;
        }
        const int32_t tool = curve.ToolType;
        // Every tool that is neither a pen nor the half cut is counted as a full cut, here and in
        // the choice of feature below.
        const double toolClass = ClassOf(IsPenClass(tool)      ? speeds.pen
                                         : tool == ToolHalfCut ? speeds.halfCut
                                                               : speeds.fullCut);
        const size_t straight = IsPenClass(tool)      ? JobFeatures::kPen
                                : tool == ToolHalfCut ? JobFeatures::kHalfCut
                                                      : JobFeatures::kFullCut;
        const PlotPoint& first = curve.Points.front();
        // The idle move runs from the end of the previous non-empty curve, or from the origin for
        // the first. A move of 3000 by 4000 plot units is 125 mm, which at move class 5 adds 25.
        f.v[JobFeatures::kMove] +=
            std::hypot(first.x - lastX, first.y - lastY) / kPlotUnitsPerMm / ClassOf(speeds.move);
        f.v[JobFeatures::kLift] += 1;
        double heading = 0;
        bool haveHeading = false;
        for (size_t i = 1; i < curve.Points.size(); ++i) {
            const double dx = static_cast<double>(curve.Points[i].x) - curve.Points[i - 1].x;
            const double dy = static_cast<double>(curve.Points[i].y) - curve.Points[i - 1].y;
            const double mm = std::hypot(dx, dy) / kPlotUnitsPerMm;
            // A repeated point has no direction. Skipping it keeps the last real heading, so the
            // turn across it is still measured correctly.
            if (mm <= 0) {
                continue;
            }
            const double h = Heading(dx, dy);
            const double turn = haveHeading ? TurnDegrees(heading, h) : 0.0;
            heading = h;
            haveHeading = true;
            // A sharp turn counts as a corner and its segment as straight length; only a turn
            // between the two limits makes the segment a curve.
            if (turn > kCornerTurnDegrees) {
                f.v[JobFeatures::kCorner] += 1;
            }
            if (turn > kCurveTurnDegrees && turn <= kCornerTurnDegrees) {
                f.v[JobFeatures::kCurve] += mm * curveFactor / toolClass;
            } else {
                f.v[straight] += mm / toolClass;
            }
        }
        lastX = curve.Points.back().x;
        lastY = curve.Points.back().y;
    }
    return f;
}

JobTimeModel DefaultTimeModel(const JobSpeeds& speeds) {
    // Lengths are in mm per speed class: a class runs kPulsesPerSecondPerClass pulses a second.
    const double perMm = 0.5 * (std::fabs(speeds.xPulsePerMm) + std::fabs(speeds.yPulsePerMm));
    // A scale of zero, NaN or infinity would make strokes free or endless, so the default X scale
    // replaces it.
    const double stroke = std::isfinite(perMm) && perMm > 1e-6
                              ? perMm / kPulsesPerSecondPerClass
                              : JobSpeeds{}.xPulsePerMm / kPulsesPerSecondPerClass;
    JobTimeModel m{};
    m[JobFeatures::kPen] = stroke;
    m[JobFeatures::kHalfCut] = stroke;
    m[JobFeatures::kFullCut] = stroke;
    // Curve lengths come weighted by 160 over their speed code.
    m[JobFeatures::kCurve] = stroke * std::clamp(speeds.curveCutSpeed, 5, 50) / 160.0;
    m[JobFeatures::kMove] = stroke;
    // Lifts and corners are counts, so these are plain seconds: 100 curves add 3 s.
    m[JobFeatures::kLift] = 0.03;
    m[JobFeatures::kCorner] = 0.01;
    return m;
}

JobTimeModel DefaultTimeModel() {
    return DefaultTimeModel(JobSpeeds{});
}

double EstimateSeconds(const JobTimeModel& model, const JobFeatures& features) {
    double t = 0;
    for (size_t k = 0; k < JobFeatures::kCount; ++k) {
        t += model[k] * features.v[k];
    }
    return t;
}

JobTimeModel FitTimeModel(const std::vector<MeasuredJob>& jobs) {
    return FitTimeModel(jobs, DefaultTimeModel());
}

// Least squares on the relative error. Each job asks that its row times the ratios be 1, and a and
// b gather the normal equations of all jobs. If the prior foretells 100 s for a single job that
// took 200 s, every ratio becomes 2.
JobTimeModel FitTimeModel(const std::vector<MeasuredJob>& jobs, const JobTimeModel& prior) {
    constexpr size_t n = JobFeatures::kCount;
    // Unknowns are the ratios to the default model, so that every one is of order 1.
    std::array<std::array<double, n>, n> a{};
    std::array<double, n> b{};
    // The ratios are held towards each other, not towards 1: a machine faster or slower than
    // the defaults throughout is found from one job; telling one feature from another takes
    // jobs that differ in it.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            // Each row sums to zero, so equal ratios cost nothing whatever their size. These terms
            // alone do not fix that size, hence the need for at least one usable job.
            a[i][j] = kPriorWeight * ((i == j ? 1.0 : 0.0) - 1.0 / static_cast<double>(n));
        }
    }
    size_t used = 0;
    for (const MeasuredJob& job : jobs) {
        // Written as a negated comparison so that NaN is skipped too; zero would divide by zero
        // below.
        if (!(job.seconds > 0) || !std::isfinite(job.seconds)) {
            continue;
        }
        ++used;
        std::array<double, n> row{};
        for (size_t k = 0; k < n; ++k) {
            // The share of the measured time that the prior gives this feature. Dividing by the
            // seconds makes a 10% miss weigh the same on a short job as on a long one.
            row[k] = prior[k] * job.features.v[k] / job.seconds;
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                a[i][j] += row[i] * row[j];
            }
            b[i] += row[i];
        }
    }
    if (used == 0 || !Solve(a, b)) {
        return prior;
    }
    JobTimeModel model{};
    for (size_t k = 0; k < n; ++k) {
        // Turns the ratio back into seconds per unit. A negative ratio would mean that more work
        // takes less time, so it becomes 0, a case EstimateJob has to allow for.
        model[k] = std::isfinite(b[k]) ? std::max(0.0, b[k]) * prior[k] : prior[k];
    }
    return model;
}

// Replays the latest usable jobs, foretelling each from the jobs before it only, so that no job
// vouches for itself. At least three usable jobs are needed, which leaves one to learn from for
// the first replay.
bool TimeModelSettled(const std::vector<MeasuredJob>& jobs, const JobTimeModel& prior) {
    std::vector<MeasuredJob> usable;
    for (const MeasuredJob& job : jobs) {
        if (job.seconds > 0 && std::isfinite(job.seconds)) {
            usable.push_back(job);
        }
    }
    if (usable.size() <= kSettlingJobs) {
        return false;
    }
    for (size_t k = usable.size() - kSettlingJobs; k < usable.size(); ++k) {
        const std::vector<MeasuredJob> before(usable.begin(),
                                              usable.begin() + static_cast<std::ptrdiff_t>(k));
        const double foretold = EstimateSeconds(FitTimeModel(before, prior), usable[k].features);
        // For a job of 200 s, a forecast of 215 passes and 225 does not. The negated form also
        // makes a NaN forecast count as unsettled.
        if (!(std::fabs(foretold - usable[k].seconds) <= kSettledError * usable[k].seconds)) {
            return false;
        }
    }
    return true;
}

TimeEstimate EstimateJob(const std::vector<MeasuredJob>& jobs, const JobFeatures& features,
                         const JobSpeeds& speeds) {
    const JobTimeModel prior = DefaultTimeModel(speeds);
    const JobTimeModel model = FitTimeModel(jobs, prior);
    TimeEstimate e;
    e.seconds = EstimateSeconds(model, features);
    e.settled = TimeModelSettled(jobs, prior);
    // The fastest of the strokes and the moves, each at its class, in pulses per second.
    const std::pair<size_t, int> classes[] = {{JobFeatures::kPen, speeds.pen},
                                              {JobFeatures::kHalfCut, speeds.halfCut},
                                              {JobFeatures::kFullCut, speeds.fullCut},
                                              {JobFeatures::kMove, speeds.move}};
    double mmPerSecond = 0;
    for (const auto& [feature, speedClass] : classes) {
        if (!(model[feature] > 0)) {
            return e;  // a length the model takes for free: no bound
        }
        // The model holds seconds per mm at class 1, so class 4 at 0.05 s gives 80 mm a second.
        mmPerSecond = std::max(mmPerSecond, ClassOf(speedClass) / model[feature]);
    }
    // The finer axis gives the higher pulse rate. At 40 pulses per mm, 80 mm a second is 3200
    // pulses, so the bound is 6400, or 4800 once settled.
    const double perMm = std::max(std::fabs(speeds.xPulsePerMm), std::fabs(speeds.yPulsePerMm));
    const double top = mmPerSecond * perMm * (e.settled ? kSettledTopSpeedMargin : kTopSpeedMargin);
    e.topSpeed = std::isfinite(top) && top > 0 ? top : 0.0;
    return e;
}

double RemainingSeconds(double estimate, double fraction, double workedSeconds, bool settled) {
    // A fraction that is not finite counts as nothing done, and an estimate that is not finite as
    // 0.
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const double e = std::isfinite(estimate) ? std::max(0.0, estimate) : 0.0;
    if (!std::isfinite(workedSeconds) || workedSeconds < 0) {
        return (1.0 - f) * e;
    }
    // The whole job's duration: the estimate at first, worked / fraction (the pace seen) more
    // and more as the job goes on, weighted by w; what is left is its unworked share. An estimate
    // not yet learned may be far off, so the pace takes over sooner.
    const double w = settled ? f * f : f;
    // With an estimate of 100 s, half done after 60 s: settled, w is 0.25, the whole job comes to
    // 105 s and 52.5 s remain; unsettled, w is 0.5 and 55 s remain. The test on f avoids 0 / 0 at
    // the start.
    return (1.0 - f) * ((1.0 - w) * e + (f > 0 ? w / f : 0.0) * workedSeconds);
}

std::vector<MeasuredJob> LoadMeasuredJobs(const std::string& appDir) {
    const IniFile file = IniFile::Load(appDir + kJobTimesFile);
    std::vector<MeasuredJob> jobs;
    // A missing or damaged section is passed over without ending the search, so the jobs after it
    // still load.
    for (size_t i = 1; i <= kKeptJobs; ++i) {
        const std::string section = "Job" + std::to_string(i);
        MeasuredJob job;
        bool ok = ReadNumber(file, section, "Seconds", job.seconds);
        for (size_t k = 0; ok && k < JobFeatures::kCount; ++k) {
            ok = ReadNumber(file, section, kFeatureKeys[k], job.features.v[k]);
        }
        if (ok) {
            jobs.push_back(job);
        }
    }
    return jobs;
}

bool AddMeasuredJob(const std::string& appDir, const MeasuredJob& job) {
    std::vector<MeasuredJob> jobs = LoadMeasuredJobs(appDir);
    jobs.push_back(job);
    if (jobs.size() > kKeptJobs) {
        // Drops from the front, so the newest jobs are the ones kept.
        jobs.erase(jobs.begin(), jobs.end() - static_cast<std::ptrdiff_t>(kKeptJobs));
    }
    // Oldest first, Job1 .. JobN; written anew so that no stale section stays behind.
    IniFile file;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string section = "Job" + std::to_string(i + 1);
        file.Set(section, "Seconds", WriteNumber(jobs[i].seconds));
        for (size_t k = 0; k < JobFeatures::kCount; ++k) {
            file.Set(section, kFeatureKeys[k], WriteNumber(jobs[i].features.v[k]));
        }
    }
    return file.Save(appDir + kJobTimesFile);
}

std::string FormatDuration(double seconds) {
    // Rounds before splitting, so 3599.6 shows as 1:00:00 and not as 59:60. Negative or non-finite
    // input shows 0:00, and the cap keeps the value within a 32-bit long.
    const long total =
        std::isfinite(seconds) && seconds > 0 ? std::lround(std::min(seconds, 1e9)) : 0;
    char buf[32];
    if (total >= 3600) {
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    }
    return buf;
}

std::string FormatEstimate(double seconds, bool settled) {
    return settled ? FormatDuration(seconds) : PickText("约 ", "about ") + FormatDuration(seconds);
}

}  // namespace quorlax
