#pragma once

#include <cstddef>
#include <vector>

#include "core/model/affine.h"
#include "core/plotfile/chord_steps.h"

namespace quorlax {

// Bezier curves get n equal parameter steps with max|B''| / (8 n^2) within the chord tolerance
// of the arcs (core/plotfile/chord_steps.h); splines are halved where their middle strays further
// than that.

// Appends the points of an elliptic arc after its start point (the start is already in out):
// centre c, radii rx, ry along axes turned by rotation (radians), from angle t0 by sweep
// (radians, counter-clockwise positive), all in the drawing's own units, then mapped by toPlot.
void AppendEllipticArc(const Affine& toPlot, Vec2 c, double rx, double ry, double rotation,
                       double t0, double sweep, std::vector<Vec2>& out);
// The start point of such an arc, mapped.
Vec2 EllipsePoint(const Affine& toPlot, Vec2 c, double rx, double ry, double rotation, double t);

// Appends the points of Bezier curves after p0, whose control points are already in plot units.
void AppendQuadratic(Vec2 p0, Vec2 p1, Vec2 p2, std::vector<Vec2>& out);
void AppendCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, std::vector<Vec2>& out);

// Appends the points of a B-spline (rational when weights are given, one per control point) of
// the given degree, control points in plot units, from its first to its last valid parameter.
// Returns false when the knots do not fit the degree and control points. With work given, every
// point evaluated on the curve takes (degree + 1) * (degree + 2) / 2 from it, and the curve is
// given up, false with work below zero, once it runs out.
bool AppendSpline(int degree, const std::vector<double>& knots, const std::vector<Vec2>& control,
                  const std::vector<double>& weights, std::vector<Vec2>& out,
                  double* work = nullptr);

}  // namespace quorlax
