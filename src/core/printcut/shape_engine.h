#pragma once

#include <vector>

namespace quorlax {

// A point in millimetres (X to the right, Y upwards).
struct PointMm {
    double x = 0.0;
    double y = 0.0;
};
// A closed outline: the last point joins the first and is not repeated.
using RingMm = std::vector<PointMm>;
// An open line.
using LineMm = std::vector<PointMm>;

enum class CornerStyle { Round, Mitre };

// How far an offset outline may stray from the true offset, in millimetres.
inline constexpr double kOffsetToleranceMm = 0.0125;

// The polygon arithmetic print and cut needs, behind an interface of our own so that the library
// doing it can be exchanged.
class ShapeEngine {
  public:
    virtual ~ShapeEngine() = default;

    // The outlines of everything within distance (> 0) of the shapes: the area the rings enclose
    // (filled even-odd, so a ring inside another is a hole) and the open lines' strokes. Outlines
    // that touch or overlap are merged; a hole narrower than twice the distance closes. Every
    // outline point lies within kOffsetToleranceMm of the true offset (a mitred corner reaches
    // out to the meeting of its two sides).
    virtual std::vector<RingMm> Offset(const std::vector<RingMm>& rings,
                                       const std::vector<LineMm>& lines, double distance,
                                       CornerStyle corners) const = 0;

    // The pieces of the lines that lie outside the area the rings enclose (filled non-zero).
    virtual std::vector<LineMm> ClipOutside(const std::vector<LineMm>& lines,
                                            const std::vector<RingMm>& areas) const = 0;
};

// The engine in use (over the Clipper library).
const ShapeEngine& DefaultShapeEngine();

}  // namespace quorlax
