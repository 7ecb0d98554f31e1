// ShapeEngine over the Clipper library (libpolyclipping), which works on integer coordinates.
#include <clipper.hpp>

#include <cmath>

#include "core/printcut/shape_engine.h"

namespace quorlax {

namespace {

// One grid step is a micrometre: plot units (25 um) land on the grid exactly.
constexpr double kGridPerMm = 1000.0;
// The deepest a flattened arc's chord may cut inside the true arc, as Clipper takes it. The
// arc's points themselves lie on it (up to the grid's rounding); Clipper rounds the number of
// chords of a corner, so that a chord may cut up to about 2.3 times as deep (5.8 um here).
constexpr double kArcToleranceMm = 0.0025;
// Mitred corners up to about 29 degrees get their full point; sharper ones are squared off.
constexpr double kMiterLimit = 4.0;

ClipperLib::IntPoint ToGrid(const PointMm& p) {
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * kGridPerMm)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * kGridPerMm))};
}

ClipperLib::Path ToPath(const std::vector<PointMm>& points) {
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const PointMm& p : points) {
        path.push_back(ToGrid(p));
    }
    return path;
}

std::vector<PointMm> FromPath(const ClipperLib::Path& path) {
    std::vector<PointMm> points;
    points.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        points.push_back(
            {static_cast<double>(p.X) / kGridPerMm, static_cast<double>(p.Y) / kGridPerMm});
    }
    return points;
}

class ClipperEngine final : public ShapeEngine {
  public:
    std::vector<RingMm> Offset(const std::vector<RingMm>& rings, const std::vector<LineMm>& lines,
                               double distance, CornerStyle corners) const override {
        // The rings' area first, so that the offset sees outer outlines and holes by their
        // orientation.
        ClipperLib::Paths area;
        {
            ClipperLib::Clipper clipper;
            for (const RingMm& ring : rings) {
                if (ring.size() >= 3) {
                    clipper.AddPath(ToPath(ring), ClipperLib::ptSubject, true);
                }
            }
            clipper.Execute(ClipperLib::ctUnion, area, ClipperLib::pftEvenOdd,
                            ClipperLib::pftEvenOdd);
        }
        const bool round = corners == CornerStyle::Round;
        ClipperLib::ClipperOffset offset(kMiterLimit, kArcToleranceMm * kGridPerMm);
        const ClipperLib::JoinType join = round ? ClipperLib::jtRound : ClipperLib::jtMiter;
        offset.AddPaths(area, join, ClipperLib::etClosedPolygon);
        for (const LineMm& line : lines) {
            if (line.size() >= 2) {
                offset.AddPath(ToPath(line), join,
                               round ? ClipperLib::etOpenRound : ClipperLib::etOpenSquare);
            }
        }
        ClipperLib::Paths solution;
        offset.Execute(solution, distance * kGridPerMm);
        std::vector<RingMm> out;
        out.reserve(solution.size());
        for (const ClipperLib::Path& path : solution) {
            out.push_back(FromPath(path));
        }
        return out;
    }

    std::vector<LineMm> ClipOutside(const std::vector<LineMm>& lines,
                                    const std::vector<RingMm>& areas) const override {
        ClipperLib::Clipper clipper;
        for (const LineMm& line : lines) {
            if (line.size() >= 2) {
                clipper.AddPath(ToPath(line), ClipperLib::ptSubject, false);
            }
        }
        for (const RingMm& ring : areas) {
            if (ring.size() >= 3) {
                clipper.AddPath(ToPath(ring), ClipperLib::ptClip, true);
            }
        }
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        std::vector<LineMm> out;
        out.reserve(open.size());
        for (const ClipperLib::Path& path : open) {
            out.push_back(FromPath(path));
        }
        return out;
    }
};

}  // namespace

const ShapeEngine& DefaultShapeEngine() {
    static const ClipperEngine engine;
    return engine;
}

}  // namespace quorlax
