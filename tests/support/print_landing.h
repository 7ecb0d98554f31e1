#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/job/job_settings.h"
#include "core/job/node.h"
#include "core/job/point_stream.h"
#include "core/job/sheet_placement.h"
#include "core/model/page.h"

namespace quorlax::test {

// How far the points of a job landed from the printed drawing, in mm.
struct Landing {
    double worst = 0.0;
    double mean = 0.0;
    size_t points = 0;
};

// A point the machine was sent: pulses from the job origin, and its node type.
struct SentPoint {
    int32_t x;
    int32_t y;
    char type;
};

// Where each tool point lands on the table (the job origin plus its pulses, the knife offsets
// taken off: the knife cuts where the pen would draw) against the drawing of `page` printed on
// the sheet through `printed` (drawing mm to table mm): its distance to the nearest printed
// line.
inline Landing LandOnPrint(const std::vector<SentPoint>& sent, const COnePage& page,
                           const Affine2& printed, const JobSettings& s, int32_t originX,
                           int32_t originY) {
    std::vector<std::vector<std::pair<double, double>>> lines;
    for (const auto& c : page.Curves) {
        auto& line = lines.emplace_back();
        for (const PlotPoint& p : c->Points) {
            double x = 0.0;
            double y = 0.0;
            printed.Apply(p.x / 40.0, p.y / 40.0, x, y);
            line.emplace_back(x, y);
        }
    }
    Landing l;
    double sum = 0.0;
    for (const SentPoint& p : sent) {
        if (!IsToolNode(p.type)) {
            continue;
        }
        const int32_t tool = p.type == kNodeFullCut   ? ToolFullCut
                             : p.type == kNodeHalfCut ? ToolHalfCut
                                                      : ToolPen;
        const ToolOffset off = ToolOffsetFor(tool, s);
        const double x = (originX + p.x - off.x) / s.xPulsePerMm;
        const double y = (originY + p.y - off.y) / s.yPulsePerMm;
        double best = 1e300;
        for (const auto& line : lines) {
            for (size_t i = 1; i < line.size(); ++i) {
                const auto [ax, ay] = line[i - 1];
                const auto [bx, by] = line[i];
                const double vx = bx - ax;
                const double vy = by - ay;
                const double len2 = vx * vx + vy * vy;
                const double t =
                    len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0, 1.0) : 0.0;
                best = std::min(best, std::hypot(x - (ax + t * vx), y - (ay + t * vy)));
            }
        }
        l.worst = std::max(l.worst, best);
        sum += best;
        ++l.points;
    }
    l.mean = l.points > 0 ? sum / static_cast<double>(l.points) : 0.0;
    return l;
}

// A sheet not where the drawing would put it: moved, turned and stretched on the table (table
// mm to table mm).
inline Affine2 Misplaced(double dx, double dy, double degrees, double scale) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return {scale * std::cos(r),
            scale * std::sin(r),
            -scale * std::sin(r),
            scale * std::cos(r),
            dx,
            dy};
}

// Where a job with no alignment puts the drawing (drawing mm to table mm), for the job origin
// in pulses.
inline Affine2 Unaligned(const COnePage& page, const JobSettings& s, int32_t originX,
                         int32_t originY) {
    return Affine2::Shift(originX / s.xPulsePerMm, originY / s.yPulsePerMm)
        .After(PlotToJobMm(s).After(PreparationMap(page, s.page)))
        .After(Affine2::Scale(40.0, 40.0));
}

}  // namespace quorlax::test
