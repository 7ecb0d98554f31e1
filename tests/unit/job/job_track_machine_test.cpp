// The worked share followed on the simulated machine: the head positions it reports while it
// works a page's point stream, against the share of its path it has truly covered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../model/model_builders.h"
#include "core/job/job_estimate.h"
#include "core/job/job_track.h"
#include "core/job/point_record.h"
#include "core/job/point_stream.h"
#include "core/link/machine_commands.h"
#include "core/platform/little_endian.h"
#include "job_test_support.h"
#include "sim/machine_model.h"

namespace quorlax::test {
namespace {

constexpr double kMachineRate = 20000;  // pulses per second along the job
constexpr int64_t kReportMs = 200;      // between two position reports

// A small deterministic generator, the same on every library.
struct Lcg {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// A closed outline with rounded corners: w x h plot units at (x, y), corner radius r.
PointList RoundedRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r) {
    PointList points;
    const double pi = 3.14159265358979323846;
    const double cx[4] = {double(x + w - r), double(x + w - r), double(x + r), double(x + r)};
    const double cy[4] = {double(y + r), double(y + h - r), double(y + h - r), double(y + r)};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k <= 6; ++k) {
            const double a = (c - 1) * pi / 2 + k * pi / 12;
            points.push_back({static_cast<int32_t>(std::lround(cx[c] + r * std::cos(a))),
                              static_cast<int32_t>(std::lround(cy[c] + r * std::sin(a)))});
        }
    }
    points.push_back(points.front());
    return points;
}

// A sticker sheet: 8 x 6 kiss-cut stickers over 300 x 220 mm in a shuffled file order, the
// first one sitting on the job's origin, and the sheet cut out last.
COnePage StickerSheet() {
    std::vector<PointList> stickers;
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            stickers.push_back(RoundedRect(col * 1500, row * 1460, 1300, 1200, 200));
        }
    }
    Lcg lcg{7};
    for (size_t i = stickers.size(); i-- > 1;) {
        std::swap(stickers[i], stickers[lcg.Next() % (i + 1)]);
    }
    COnePage page;
    for (PointList& s : stickers) {
        page.Curves.push_back(MakeCurvePtr(std::move(s), ToolHalfCut));
    }
    page.Curves.push_back(MakeCurvePtr(Square(-400, -400, 12800), ToolFullCut));
    return page;
}

// A plot as a graphing program draws it: tick marks, grid, three long curves in 0.5 mm steps
// that cross the grid and each other many times, and last the frame, whose corner is the
// job's origin.
COnePage GraphPage() {
    COnePage page;
    for (int k = 1; k <= 8; ++k) {
        page.Curves.push_back(MakeCurvePtr({{k * 1000, 0}, {k * 1000, 120}}, ToolPen));
        page.Curves.push_back(MakeCurvePtr({{0, k * 1000}, {120, k * 1000}}, ToolPen));
    }
    for (int k = 1; k < 8; ++k) {
        page.Curves.push_back(MakeCurvePtr({{k * 1000, 0}, {k * 1000, 8000}}, ToolPen));
        page.Curves.push_back(MakeCurvePtr({{0, k * 1000}, {8000, k * 1000}}, ToolPen));
    }
    for (int c = 0; c < 3; ++c) {
        PointList curve;
        for (int32_t x = 0; x <= 8000; x += 20) {
            const double t = x / 8000.0 * 6.283185307179586 * (c + 2);
            const double y = 4000 + 3500 * std::sin(t + c) * std::exp(-0.3 * c * x / 8000.0);
            curve.push_back({x, static_cast<int32_t>(std::lround(y))});
        }
        page.Curves.push_back(MakeCurvePtr(std::move(curve), ToolPen));
    }
    page.Curves.push_back(MakeCurvePtr(Square(0, 0, 8000), ToolPen));
    return page;
}

// Dense hatching: a 100 x 100 mm field hatched back and forth every 1 mm from its top down,
// then across from its left; the job's origin is its lower left corner.
COnePage HatchedPage() {
    COnePage page;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k <= 100; ++k) {
            const int32_t a = pass == 0 ? (100 - k) * 40 : k * 40;
            PointList line =
                pass == 0 ? PointList{{0, a}, {4000, a}} : PointList{{a, 0}, {a, 4000}};
            if (k % 2) {
                std::swap(line.front(), line.back());
            }
            page.Curves.push_back(MakeCurvePtr(std::move(line), ToolPen));
        }
    }
    return page;
}

uint8_t Frame(sim::MachineModel& model, std::vector<uint8_t> frame) {
    frame.insert(frame.begin(), static_cast<uint8_t>(frame.size() + 1));
    const sim::SimReply reply = model.HandleFrame(frame.data(), frame.size());
    return reply.bytes.empty() ? 0xFF : reply.bytes[0];
}

// What following one job on the machine gives.
struct Followed {
    double maxDeviation = 0;  // largest |share followed - true share|, at the reports
    bool monotone = true;
    double seconds = 0;
};

class JobTrackOnMachine : public JobTest {
  protected:
    Followed Follow(COnePage page, double topSpeed, bool parked) {
        int64_t now = 0;
        sim::SimOptions options;
        options.timing.startupMs = 0;
        options.timing.jobPulsesPerSecond = kMachineRate;
        options.clock = [&now] { return now; };
        sim::MachineModel model(options);
        model.State();
        // The job's origin away from the machine's zero.
        Frame(model, {CMD_JOG_RIGHT});
        now += 500;
        Frame(model, {CMD_JOG_UP});
        now += 500;
        Frame(model, {CMD_JOG_STOP});
        Frame(model, {CMD_SET_START_POINT});
        const auto [ox, oy] = model.JobOrigin();
        EXPECT_GT(ox, 0);
        if (parked) {
            // Jogged on after the origin was set: the head sets off from over the page.
            Frame(model, {CMD_JOG_RIGHT});
            now += 5000;
            Frame(model, {CMD_JOG_UP});
            now += 4000;
            Frame(model, {CMD_JOG_STOP});
        }

        EXPECT_EQ(BuildNodes(page, JobSettings::FromSettings(), nodeList), 0);
        const std::vector<Node>& nodes = nodeList.Nodes;
        std::vector<uint8_t> bytes(nodes.size() * kPointRecordSize);
        int32_t maxX = 0;
        // The machine's path runs from where the head stands through every point.
        double pathLength = 0;
        const auto [headX, headY] = model.HeadPosition();
        double lastX = headX;
        double lastY = headY;
        for (size_t i = 0; i < nodes.size(); ++i) {
            WritePointRecord(nodes[i], bytes.data() + i * kPointRecordSize);
            maxX = std::max(maxX, nodes[i].x);
            pathLength += std::hypot(ox + nodes[i].x - lastX, oy + nodes[i].y - lastY);
            lastX = ox + nodes[i].x;
            lastY = oy + nodes[i].y;
        }
        CJobTrack track(page, HeadMapping::From(JobSettings::FromSettings(), ox, oy, false));
        track.SetTopSpeed(topSpeed);
        Frame(model, {CMD_JOB_BEGIN});
        model.HandleBulk(bytes.data(), bytes.size());
        std::vector<uint8_t> start{CMD_START_NOW, 0, 0, 0, 0, 0, 0, 0, 0};
        StoreLEInt32(start.data() + 1, static_cast<int32_t>(nodes.size()));
        StoreLEInt32(start.data() + 5, maxX);
        // Reports before the start.
        for (int k = 0; k < 3; ++k) {
            const auto [hx, hy] = model.HeadPosition();
            track.Update(hx, hy, 0.0);
        }
        Frame(model, start);
        const int64_t started = now;
        Followed result;
        double previous = 0;
        while (model.State() == kStateWorking) {
            now += kReportMs;
            const auto [hx, hy] = model.HeadPosition();
            if (model.State() != kStateWorking) {
                break;
            }
            const double seconds = static_cast<double>(now - started) / 1000.0;
            track.Update(hx, hy, seconds);
            const double truth = std::min(1.0, seconds * kMachineRate / pathLength);
            result.maxDeviation =
                std::max(result.maxDeviation, std::fabs(track.Fraction() - truth));
            result.monotone = result.monotone && track.Fraction() >= previous;
            previous = track.Fraction();
            result.seconds = seconds;
        }
        return result;
    }
};

struct TestPage {
    const char* name;
    COnePage (*make)();
};
constexpr TestPage kPages[] = {
    {"stickers", StickerSheet}, {"graph", GraphPage}, {"hatching", HatchedPage}};

TEST_F(JobTrackOnMachine, ShareStaysWithTheMachineOnPagesOfCrossingCurves) {
    for (const TestPage& p : kPages) {
        for (bool parked : {false, true}) {
            COnePage page = p.make();
            const JobSpeeds speeds = JobSpeeds::FromSettings();
            const TimeEstimate estimate = EstimateJob({}, MeasureJob(page, speeds), speeds);
            const Followed f = Follow(std::move(page), estimate.topSpeed, parked);
            EXPECT_GT(f.seconds, 30) << p.name;
            EXPECT_TRUE(f.monotone) << p.name << " " << parked;
            EXPECT_LT(f.maxDeviation, 0.05) << p.name << " " << parked;
        }
    }
}

}  // namespace
}  // namespace quorlax::test
