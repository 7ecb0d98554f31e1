/*
 * Turns a page's curves into one path of head positions in pulses and finds reported head
 * positions on it. HeadMapping::From derives scales and offsets first; the CJobTrack constructor
 * then lays the points out in stream order, sums path lengths and boxes the segments in chunks.
 * Update bounds its search with Reach, measures candidates with SegmentDistance and advances
 * segment_ and worked_, which CurrentTool and Fraction read. Path points are relative to the job's
 * origin.
 */
#include "core/job/job_track.h"

#include <cmath>
#include <limits>

#include "core/job/point_stream.h"

namespace quorlax {

namespace {

// A match this far along the path beyond the first one may still win by being closer.
constexpr double kWindowMm = 50.0;
// Stream points looked through ahead of the last match, as many again for each position in a
// row that matched nothing.
constexpr size_t kLookAheadPoints = 4096;
// Caps the factor on the look-ahead: at most 4096 * 65537 = 268439552 points, a product that still
// fits a 32-bit size_t.
constexpr size_t kMaxMissed = 1 << 16;
// The first report of the machine working may come this long after the head set off.
constexpr double kStartLagSeconds = 0.5;
// A head seen moving faster than the top speed raises it to this multiple of what was seen.
constexpr double kSeenSpeedMargin = 1.5;

}  // namespace

HeadMapping HeadMapping::From(const JobSettings& settings, int32_t originX, int32_t originY,
                              bool withMargin) {
    const PulseConversion conv = PulseConversion::From(settings);
    HeadMapping m;
    m.originX = originX;
    m.originY = originY;
    // The stream's conversion without its truncation: one plot unit in pulses.
    m.xScale = conv.RawX(1 << 20) / static_cast<double>(1 << 20);
    m.yScale = conv.RawY(1 << 20) / static_cast<double>(1 << 20);
    const ToolOffset half = ToolOffsetFor(ToolHalfCut, settings);
    const ToolOffset full = ToolOffsetFor(ToolFullCut, settings);
    if (half.fits) {
        m.halfCutX = half.x;
        m.halfCutY = half.y;
    }
    if (full.fits) {
        m.fullCutX = full.x;
        m.fullCutY = full.y;
    }
    const int margin = settings.page.yStartPlotPos;
    if (withMargin && margin > 0) {
        // 40 plot units make a millimetre, so a margin of 10 becomes 400. The product is taken in
        // 64 bits and capped, because a large margin would overflow an int.
        m.pageShiftY = static_cast<int32_t>(std::min<int64_t>(int64_t{margin} * 40, INT32_MAX));
    }
    return m;
}

bool HeadMapping::Valid() const {
    return std::isfinite(xScale) && std::isfinite(yScale) && std::fabs(xScale) > 1e-9 &&
           std::fabs(yScale) > 1e-9;
}

void HeadMapping::Offset(int32_t toolType, double& x, double& y) const {
    x = toolType == ToolHalfCut ? halfCutX : toolType == ToolFullCut ? fullCutX : 0;
    y = toolType == ToolHalfCut ? halfCutY : toolType == ToolFullCut ? fullCutY : 0;
}

// Undoes FromOrigin and the origin, then takes off the page shift: with originX 1000, an offset of
// 50 and xScale 2.5, headX 1300 gives (1300 - 1000 - 50) / 2.5 = 100. An invalid mapping gives (0,
// 0), which looks like a real point.
PagePoint HeadMapping::ToPage(int32_t headX, int32_t headY, int32_t toolType) const {
    if (!Valid()) {
        return {};
    }
    double ox = 0;
    double oy = 0;
    Offset(toolType, ox, oy);
    return {(static_cast<double>(headX) - originX - ox) / xScale,
            (static_cast<double>(headY) - originY - oy) / yScale - pageShiftY};
}

PulsePoint HeadMapping::FromOrigin(const PlotPoint& p, int32_t toolType) const {
    double ox = 0;
    double oy = 0;
    Offset(toolType, ox, oy);
    return {ox + p.x * xScale, oy + p.y * yScale};
}

std::vector<PulsePoint> StreamHeadPath(const COnePage& page, const HeadMapping& mapping) {
    std::vector<PulsePoint> path;
    for (size_t index : StreamCurveOrder(page)) {
        const CCurve& curve = *page.Curves[index];
        for (const PlotPoint& p : curve.Points) {
            const PulsePoint h = mapping.FromOrigin(p, curve.ToolType);
            path.push_back({mapping.originX + h.x, mapping.originY + h.y});
        }
    }
    return path;
}

std::vector<size_t> StreamCurveOrder(const COnePage& page) {
    std::vector<size_t> order;
    // One pass per tool class keeps page order within each: tools half cut, pen, full cut, pen
    // give the indices 1, 3, 0, 2.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < page.Curves.size(); ++i) {
            const int32_t tool = page.Curves[i]->ToolType;
            const bool inPass = pass == 0   ? IsPenClass(tool)
                                : pass == 1 ? tool == ToolHalfCut
                                            : tool == ToolFullCut;
            if (inPass) {
                order.push_back(i);
            }
        }
    }
    return order;
}

CJobTrack::CJobTrack(const COnePage& page, const HeadMapping& mapping, double toleranceMm)
    : mapping_(mapping) {
    if (!mapping.Valid()) {
        return;
    }
    tolerance_ = toleranceMm * 40.0 * std::fabs(mapping.xScale);
    window_ = kWindowMm * 40.0 * std::fabs(mapping.xScale);
    size_t count = 0;
    for (const auto& curve : page.Curves) {
        count += curve->Points.size();
    }
    points_.reserve(count + 1);
    const std::vector<size_t> order = StreamCurveOrder(page);
    for (size_t index : order) {
        if (page.Curves[index]->Points.empty()) {
            continue;
        }
        // The head sets off from the job's origin: a move to the first point.
        const int32_t tool = page.Curves[index]->ToolType;
        double ox = 0;
        double oy = 0;
        mapping.Offset(tool, ox, oy);
        points_.push_back(Point{{-ox / mapping.xScale, -oy / mapping.yScale - mapping.pageShiftY},
                                0.0,
                                0.0,
                                tool,
                                false});
        break;
    }
    for (size_t index : order) {
        const CCurve& curve = *page.Curves[index];
        bool first = true;
        for (const PlotPoint& p : curve.Points) {
            const PulsePoint h = mapping.FromOrigin(p, curve.ToolType);
            // Only the page point loses the Y shift; the pulses keep it, since the head works the
            // shifted copy. A curve's first point ends the move that leads to it, hence !first.
            points_.push_back(
                Point{{static_cast<double>(p.x), static_cast<double>(p.y) - mapping.pageShiftY},
                      h.x,
                      h.y,
                      curve.ToolType,
                      !first});
            first = false;
        }
    }
    // Running sums: a move of 30 and then a stroke of 40 give 0, 30, 70 here and 0, 0, 40 in
    // strokes_. Neither decreases, which the binary search in SegmentAt relies on.
    cumulative_.resize(points_.size(), 0.0);
    strokes_.resize(points_.size(), 0.0);
    for (size_t i = 1; i < points_.size(); ++i) {
        const double step =
            std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
        cumulative_[i] = cumulative_[i - 1] + step;
        strokes_[i] = strokes_[i - 1] + (points_[i].strokeEnd ? step : 0.0);
    }
    for (size_t first = 1; first < points_.size(); first += kChunkSegments) {
        const size_t end = std::min(points_.size(), first + kChunkSegments);
        // The box starts from the point before first, where the chunk's first segment begins;
        // without it a head near that end could be skipped.
        Chunk c{points_[first - 1].x, points_[first - 1].y, points_[first - 1].x,
                points_[first - 1].y};
        for (size_t i = first; i < end; ++i) {
            c.minX = std::min(c.minX, points_[i].x);
            c.maxX = std::max(c.maxX, points_[i].x);
            c.minY = std::min(c.minY, points_[i].y);
            c.maxY = std::max(c.maxY, points_[i].y);
        }
        chunks_.push_back(
            {c.minX - tolerance_, c.minY - tolerance_, c.maxX + tolerance_, c.maxY + tolerance_});
    }
}

double CJobTrack::SegmentDistance(size_t i, double hx, double hy, double tMin, double tMax,
                                  double& t) const {
    const Point& a = points_[i - 1];
    const Point& b = points_[i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Projects the head onto the segment and clamps the share: from (0, 0) to (10, 0), a head at
    // (12, 3) has share 1.2, held to a tMax of 1. A zero-length segment counts as its end point,
    // avoiding a division by zero.
    t = len2 > 0 ? std::clamp(((hx - a.x) * dx + (hy - a.y) * dy) / len2, tMin, tMax) : 1.0;
    return std::hypot(hx - (a.x + t * dx), hy - (a.y + t * dy));
}

void CJobTrack::SetTopSpeed(double pulsesPerSecond) {
    topSpeed_ = std::isfinite(pulsesPerSecond) && pulsesPerSecond > 0 ? pulsesPerSecond : 0.0;
}

double CJobTrack::Reach(int32_t headX, int32_t headY, double seconds) {
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    if (!std::isfinite(seconds) || seconds < 0) {
        return kUnbounded;
    }
    const PulsePoint head{static_cast<double>(headX), static_cast<double>(headY)};
    // Speed is taken only between positions of increasing time, so the divisor is positive. 2000
    // pulses in 0.1 s make 20000 per second and raise the top speed to at least 30000.
    if (lastSeen_ >= 0 && seconds > lastSeen_) {
        const double seen =
            std::hypot(head.x - lastHead_.x, head.y - lastHead_.y) / (seconds - lastSeen_);
        topSpeed_ = std::max(topSpeed_, kSeenSpeedMargin * seen);
    }
    lastSeen_ = seconds;
    lastHead_ = head;
    if (!(topSpeed_ > 0) || !std::isfinite(topSpeed_)) {
        return kUnbounded;
    }
    double reach = topSpeed_ * (seconds + kStartLagSeconds) + tolerance_;
    // The tighter bound wins. At 10000 pulses per second, tolerance 300 and 2 s, the start allows
    // 10000 * 2.5 + 300 = 25300; a match at 1.5 s with 12000 worked allows 12000 + 5000 + 300 =
    // 17300.
    if (matchedAt_ >= 0 && seconds >= matchedAt_) {
        reach = std::min(reach, worked_ + topSpeed_ * (seconds - matchedAt_) + tolerance_);
    }
    return reach;
}

bool CJobTrack::Update(int32_t headX, int32_t headY, double seconds) {
    if (Empty()) {
        return false;
    }
    const double reach = Reach(headX, headY, seconds);
    const double hx = static_cast<double>(headX) - mapping_.originX;
    const double hy = static_cast<double>(headY) - mapping_.originY;
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    double bestT = 0;
    double limit = reach;
    const size_t n = points_.size();
    const size_t end = std::min(n, segment_ + kLookAheadPoints * (missed_ + 1));
    size_t i = segment_;
    while (i < end && cumulative_[i - 1] <= limit) {
        const size_t chunk = (i - 1) / kChunkSegments;
        const size_t chunkEnd = std::min(end, (chunk + 1) * kChunkSegments + 1);
        const Chunk& c = chunks_[chunk];
        // The box is already widened by the tolerance, so a head outside it is too far from all
        // the chunk's segments and they can be skipped together.
        if (hx < c.minX || hx > c.maxX || hy < c.minY || hy > c.maxY) {
            i = chunkEnd;
            continue;
        }
        for (; i < chunkEnd && cumulative_[i - 1] <= limit; ++i) {
            // On the segment last matched, only the part not yet worked; nothing beyond the
            // reach.
            const double span = cumulative_[i] - cumulative_[i - 1];
            const double tMin = i == segment_ && span > 0
                                    ? std::clamp((worked_ - cumulative_[i - 1]) / span, 0.0, 1.0)
                                    : 0.0;
            // Share of the segment within reach: from 100 to 300 with a reach of 150 this is 0.25.
            // tMin is the lower bound so that the limits given to SegmentDistance stay in order.
            const double tMax =
                span > 0 ? std::clamp((reach - cumulative_[i - 1]) / span, tMin, 1.0) : 1.0;
            double t = 0;
            const double d = SegmentDistance(i, hx, hy, tMin, tMax, t);
            if (d <= tolerance_ && d < bestDistance) {
                // The first match fixes how far the search goes on; later, closer ones do not
                // extend it. best can use 0 for none because segments are numbered from 1.
                if (best == 0) {
                    limit = std::min(reach, cumulative_[i - 1] + t * span + window_);
                }
                best = i;
                bestDistance = d;
                bestT = t;
            }
        }
    }
    // worked_, segment_ and matchedAt_ stay as they were, so the time since the last match, and
    // with it the reach, can grow until a position matches again.
    if (best == 0) {
        missed_ = std::min(missed_ + 1, kMaxMissed);
        return false;
    }
    missed_ = 0;
    if (std::isfinite(seconds) && seconds >= 0) {
        matchedAt_ = seconds;
    }
    const double along =
        cumulative_[best - 1] + bestT * (cumulative_[best] - cumulative_[best - 1]);
    segment_ = best;
    worked_ = std::max(worked_, along);
    return true;
}

double CJobTrack::Fraction() const {
    const double total = TotalLength();
    return total > 0 ? std::clamp(worked_ / total, 0.0, 1.0) : 0.0;
}

int32_t CJobTrack::CurrentTool() const {
    return Empty() ? ToolPen : points_[segment_].tool;
}

// First segment whose end is at or past length: with points at 0, 30, 70, length 30 gives 1, 31
// gives 2 and 90 the last, 2. Index 0 is left out because callers read i - 1, and the track must
// not be Empty().
size_t CJobTrack::SegmentAt(double length) const {
    const auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), length);
    return it == cumulative_.end() ? points_.size() - 1
                                   : static_cast<size_t>(it - cumulative_.begin());
}

PagePoint CJobTrack::PageAt(size_t i, double length) const {
    const double span = cumulative_[i] - cumulative_[i - 1];
    const double t = span > 0 ? std::clamp((length - cumulative_[i - 1]) / span, 0.0, 1.0) : 1.0;
    const PagePoint& a = points_[i - 1].page;
    const PagePoint& b = points_[i].page;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

void CJobTrack::SplitLength(double from, double to, double& strokes, double& moves) const {
    strokes = 0;
    moves = 0;
    if (Empty() || to <= from) {
        return;
    }
    auto strokesUpTo = [this](double length) {
        const size_t i = SegmentAt(length);
        const double inSegment =
            std::clamp(length - cumulative_[i - 1], 0.0, cumulative_[i] - cumulative_[i - 1]);
        return strokes_[i - 1] + (points_[i].strokeEnd ? inSegment : 0.0);
    };
    // Two stroke lengths counted from the start are subtracted: on a move to 30 and a stroke to
    // 70, the range 10 to 50 gives 20 - 0 = 20 of strokes and 20 of moves. The maximum below
    // absorbs rounding.
    strokes = strokesUpTo(to) - strokesUpTo(from);
    moves = std::max(0.0, to - from - strokes);
}

}  // namespace quorlax
