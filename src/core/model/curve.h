#pragma once

#include <cstdint>
#include <vector>

#include "core/model/archive.h"
#include "core/model/cell_pool.h"

namespace quorlax {

// One point of a polyline in plot units (0.025 mm, X to the right, Y upwards).
struct PlotPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};
static_assert(sizeof(PlotPoint) == 8, "points are stored as two 32-bit integers");

// The points of one curve. Most curves of real files are short, so their lists live in the
// cell pool with the curves themselves.
using PointList = std::vector<PlotPoint, CellAllocator<PlotPoint>>;

// Tool codes of a curve.
inline constexpr int32_t ToolPen = 1;
inline constexpr int32_t ToolHalfCut = 2;
inline constexpr int32_t ToolFullCut = 4;

// Most operations only ask for the class of a tool code.
inline bool IsPenClass(int32_t toolType) {
    return toolType <= 1;
}
inline bool IsCutClass(int32_t toolType) {
    return toolType > 1;
}

// Direction codes, from the first point towards the last.
inline constexpr int32_t DirNone = 0;
inline constexpr int32_t DirNegX = 1;
inline constexpr int32_t DirPosX = 2;
inline constexpr int32_t DirNegY = 3;
inline constexpr int32_t DirPosY = 4;

// Rounds with halves towards plus infinity. Results beyond the 32-bit range saturate, and
// values beyond plus or minus 5e75 give 1.
int32_t RoundHalfUp(double v);

double Distance(const PlotPoint& a, const PlotPoint& b);

// atan2 of the step from one point to the next, in double.
double Heading(const PlotPoint& from, const PlotPoint& to);

// Adds with two's-complement wrap-around, so that coordinates near the 32-bit limits never
// make the arithmetic undefined.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Whether v rounds (RoundHalfUp) to a 32-bit coordinate; false for NaN and the infinities.
inline bool RoundsIntoInt32(double v) {
    return v >= -2147483648.5 && v < 2147483647.5;
}

// One polyline of a page, drawn or cut in one pass with one tool.
class CCurve : public CSerializable {
  public:
    CCurve() = default;
    CCurve(const CCurve&) = default;
    CCurve& operator=(const CCurve&) = default;
    CCurve(CCurve&&) = default;
    CCurve& operator=(CCurve&&) = default;
    ~CCurve() override = default;

    // Curves come from the cell pool (model/cell_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    const char* ClassName() const override { return "CCurve"; }
    // The curve record: tag, tool, bounds and points; Selected, Direction and Length are not
    // stored, and a loaded curve is unselected.
    int Serialize(CArchive& ar) override;

    PointList Points;
    // The graphic view's marking, not part of what the page is: it may change on a page that is
    // otherwise only read.
    mutable int32_t Selected = 0;
    int32_t ToolType = ToolPen;
    int32_t MinX = 0;
    int32_t MaxX = 0;
    int32_t MinY = 0;
    int32_t MaxY = 0;
    int32_t Direction = DirNone;
    double Length = 0.0;

    // Copies selection, tool, bounds and points; Direction and Length stay.
    void CopyFrom(const CCurve& other);
    void AddPoint(int32_t x, int32_t y) { Points.push_back(PlotPoint{x, y}); }
    // Requires at least one point.
    void ComputeBounds();
    void MoveBy(int32_t dx, int32_t dy);
    // Reverses the point order; bounds and Direction stay.
    void Reverse();
    // Requires at least one point.
    int32_t ComputeDirection();

    // Removes the earlier of every two equal consecutive points and sets Length.
    void RemoveDuplicatesAndMeasure();
    // Removes every middle point lying on the straight continuation of its neighbours.
    void RemoveCollinear();
    // Merges close neighbours in six passes of growing distance thresholds.
    void Smooth();
    // Perpendicularity correction by theta radians; bounds stay.
    void Shear(double theta, int32_t pageMaxX);
    // Winding-number test over the curve's own segments.
    bool IsInside(int32_t x, int32_t y) const;
};

}  // namespace quorlax
