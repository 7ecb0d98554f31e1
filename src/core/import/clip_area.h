#pragma once

#include <memory>
#include <vector>

#include "core/model/affine.h"

namespace quorlax {

// The area a drawing's clipping paths leave to draw in, in plot units, and the clipping of
// polylines to it (Clipper, Debian's libpolyclipping). Coordinates are held on a grid of
// 1/1024 plot unit, and lines are drawn where they reach 4 steps beyond the area's edges (so that
// a line along an edge stays); a polyline that lies wholly inside keeps its points as they are.
// What clipping may cost: Clipper's sweep takes about as many steps as its edges times the most
// of them any horizontal line crosses, which a drawing can make grow with the square of its
// points. A budget that runs out stops the clipping that would pass it.
class ClipWork {
  public:
    static constexpr double kMaxSteps = 2e9;
    explicit ClipWork(double steps = kMaxSteps) : left_(steps) {}
    // Takes steps from the budget; false, and nothing taken, when fewer are left.
    bool Spend(double steps);
    bool Out() const { return out_; }
    double Left() const { return left_; }

  private:
    double left_;
    bool out_ = false;
};

class ClipArea {
  public:
    ClipArea();
    ~ClipArea();
    ClipArea(const ClipArea&) = delete;
    ClipArea& operator=(const ClipArea&) = delete;

    // The area inside the outlines (each closed), by the nonzero or the even-odd rule, within
    // the area within when there is one. Outlines of points that are no numbers leave within as
    // it was; coordinates beyond 10^12 plot units are taken at that distance. With work given,
    // an intersection that would pass its budget leaves within as it was, work.Out() set.
    static std::shared_ptr<const ClipArea> Intersect(const std::shared_ptr<const ClipArea>& within,
                                                     const std::vector<std::vector<Vec2>>& outlines,
                                                     bool evenOdd, ClipWork* work = nullptr);

    // The parts of the polyline inside the area, each a polyline of its own, appended to parts.
    // False, with nothing appended, when the polyline has points that are no numbers or lie
    // beyond the grid's range: the caller draws it whole, for the drawing's limits to refuse;
    // false too when the clipping would pass the budget of work (work->Out() then holds).
    bool Clip(const std::vector<Vec2>& polyline, std::vector<std::vector<Vec2>>& parts,
              ClipWork* work = nullptr) const;

    // Whether the area is empty (clipping paths that do not overlap).
    bool Empty() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorlax
