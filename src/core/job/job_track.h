#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/job/job_settings.h"
#include "core/model/page.h"

namespace quorlax {

// A point on a page in plot units, between the page's integer points.
struct PagePoint {
    double x = 0.0;
    double y = 0.0;
};

// A head position in machine pulses.
struct PulsePoint {
    double x = 0.0;
    double y = 0.0;
};

// How a head position in machine pulses lies on a page: the job's origin on the machine, the
// calibration and the knife offsets the point stream applies, and the Y margin that puts the
// worked copy of a page above the page shown.
struct HeadMapping {
    int32_t originX = 0;  // pulses
    int32_t originY = 0;
    double xScale = 0.0;  // pulses per plot unit
    double yScale = 0.0;
    int32_t halfCutX = 0;  // pulses
    int32_t halfCutY = 0;
    int32_t fullCutX = 0;
    int32_t fullCutY = 0;
    int32_t pageShiftY = 0;  // plot units

    // From the job's settings; the margin only when the page is worked with it.
    static HeadMapping From(const JobSettings& settings, int32_t originX, int32_t originY,
                            bool withMargin);

    bool Valid() const;
    // The knife offset of a curve of this tool code, in pulses ((0, 0) for the pen).
    void Offset(int32_t toolType, double& x, double& y) const;
    // The page point under the head working a curve of this tool code.
    PagePoint ToPage(int32_t headX, int32_t headY, int32_t toolType) const;
    // Where the head stands to work point p of a curve of this tool code, in pulses from the
    // job's origin.
    PulsePoint FromOrigin(const PlotPoint& p, int32_t toolType) const;
};

// The page's curves (indices) in the order the point stream works them: the pen curves, then
// the half cuts, then the full cuts, each in page order; other tool codes give no stream.
std::vector<size_t> StreamCurveOrder(const COnePage& page);

// The head's positions in pulses from the machine's zero at the page's points, in the order
// the point stream works them.
std::vector<PulsePoint> StreamHeadPath(const COnePage& page, const HeadMapping& mapping);

// Follows the head along a page's curves in the order the point stream works them (all pen
// curves, then the half cuts, then the full cuts, each in page order; the moves between them
// and the first move from the job's origin included) and tells how much of that path is
// worked. The worked length never goes back. A head position is looked for only a bounded
// way ahead of the last match: a number of stream points (growing while positions match
// nothing), and, once the time the machine has worked is known, no further along the path
// than the head can have travelled at its top speed since the start and since the last match.
// Within that, it matches the first stretch of path that passes within the tolerance, or the
// closest of the stretches that follow it within a short window (so that a neighbouring, later
// line is not mistaken for an earlier one). Positions matching nothing, such as a jog during a
// pause, leave it unchanged.
class CJobTrack {
  public:
    CJobTrack() = default;
    // page is the page as worked (after the output preparation); its points are copied.
    // toleranceMm defaults to what thinning and corner rounding can move the head off its path.
    CJobTrack(const COnePage& page, const HeadMapping& mapping, double toleranceMm = 3.0);

    bool Empty() const { return points_.size() < 2; }
    const HeadMapping& Mapping() const { return mapping_; }

    // The head's top speed along the path, in pulses per second (0: unknown, no bound in
    // time). The track raises it itself when reported positions show a faster head.
    void SetTopSpeed(double pulsesPerSecond);
    double TopSpeed() const { return topSpeed_; }

    // Takes a head position (pulses) and the seconds since the machine began working the job
    // (before that 0; negative or not finite when not known); returns whether it matched.
    bool Update(int32_t headX, int32_t headY, double seconds);
    bool Update(int32_t headX, int32_t headY) { return Update(headX, headY, -1.0); }

    // Path length worked and in all, in pulses (strokes and moves).
    double WorkedLength() const { return worked_; }
    double TotalLength() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }
    // 0..1.
    double Fraction() const;
    // The tool code of the curve being worked (the pen before the first match).
    int32_t CurrentTool() const;
    // Length in pulses of the strokes (tool down) and of the moves (tool up) between from and
    // to, path lengths in pulses.
    void SplitLength(double from, double to, double& strokes, double& moves) const;

    // The worked strokes between path lengths from and to, in page units (the page shown): calls
    // draw(a, b) for each stroke segment or part of one. Moves are left out.
    template <typename Draw>
    void ForEachStroke(double from, double to, Draw&& draw) const;

  private:
    struct Point {
        PagePoint page;  // as shown
        double x;        // pulses from the origin, with the tool offset
        double y;
        int32_t tool;
        bool strokeEnd;  // the segment ending here is worked with the tool down
    };
    struct Chunk {
        double minX, minY, maxX, maxY;  // of its segments, widened by the tolerance
    };
    static constexpr size_t kChunkSegments = 64;

    // Distance from (hx, hy) to segment i between its shares tMin and tMax; t is the share of
    // the closest point.
    double SegmentDistance(size_t i, double hx, double hy, double tMin, double tMax,
                           double& t) const;
    // How far along the path the head can be at seconds, from what it was seen doing.
    double Reach(int32_t headX, int32_t headY, double seconds);
    size_t SegmentAt(double length) const;
    PagePoint PageAt(size_t i, double length) const;

    HeadMapping mapping_;
    std::vector<Point> points_;
    std::vector<double> cumulative_;  // path length up to each point
    std::vector<double> strokes_;     // of it, worked with the tool down
    std::vector<Chunk> chunks_;       // chunk k covers the segments ending at points 64k+1..
    double tolerance_ = 0.0;
    double window_ = 0.0;
    size_t segment_ = 1;  // the segment (ending at this point) the head was last matched on
    double worked_ = 0.0;
    double topSpeed_ = 0.0;
    size_t missed_ = 0;        // positions in a row that matched nothing
    double matchedAt_ = -1.0;  // seconds of the last match (-1: none with a time)
    double lastSeen_ = -1.0;   // seconds of the last position with a time
    PulsePoint lastHead_{};    // and where the head was then
};

template <typename Draw>
void CJobTrack::ForEachStroke(double from, double to, Draw&& draw) const {
    if (Empty() || to <= from) {
        return;
    }
    size_t i = SegmentAt(from);
    for (; i < points_.size() && cumulative_[i - 1] < to; ++i) {
        if (!points_[i].strokeEnd) {
            continue;
        }
        const double a = std::max(from, cumulative_[i - 1]);
        const double b = std::min(to, cumulative_[i]);
        if (b < a) {
            continue;
        }
        draw(a <= cumulative_[i - 1] ? points_[i - 1].page : PageAt(i, a),
             b >= cumulative_[i] ? points_[i].page : PageAt(i, b));
    }
}

}  // namespace quorlax
