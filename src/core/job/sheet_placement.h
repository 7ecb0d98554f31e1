#pragma once

#include <cstdint>

#include "core/job/job_settings.h"
#include "core/model/page.h"

namespace quorlax {

// An affine map of the plane: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine2 {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    void Apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    // This map after `first`: p -> this(first(p)).
    Affine2 After(const Affine2& first) const;
    // The inverse map; the identity for a map that folds the plane (determinant 0).
    Affine2 Inverse() const;
    static Affine2 Scale(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
    static Affine2 Shift(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }
};

// The frames a printed sheet's alignment passes through:
//  - the page as the list holds it, in plot units (40 a mm);
//  - the work page, that page after the output preparation (the margin at the bottom and the
//    perpendicularity shear), still in plot units;
//  - the job frame, in mm as the machine places the work page's points from the job's origin
//    (the start point): plot units through the calibration (PltScale, X/YOutputPer1m);
//  - the table frame, in mm from the machine's zero point, where the head position (command 33,
//    pulses / X/YPulsePerMm, as the control panel shows it) and the job origin (command 34) lie.
// Knife points carry the knife offsets in the stream so that the knife lands where the pen would:
// the head position is the pen's, and so is every frame here.

// What the output preparation does to a point of `page` (the list's page): the same margin and
// shear PrepareForOutput applies, without its rounding.
Affine2 PreparationMap(const COnePage& page, const PageSettings& settings);
// Work page plot units to job mm.
Affine2 PlotToJobMm(const JobSettings& settings);
// A position in pulses from the machine's zero point, in table mm.
void PulsesToTableMm(int32_t x, int32_t y, const JobSettings& settings, double& mmX, double& mmY);

// Where a printed sheet lies: the map from the drawing (the list's page in mm, plot units / 40)
// to the table frame.
struct SheetPlacement {
    Affine2 drawingToTable;
};

// The map a work page's points go through so that a point of the drawing lands where the sheet
// has it printed, for the job placed at `originX/Y` (pulses) and the page as it stands.
Affine2 WorkPageCorrection(const SheetPlacement& sheet, const COnePage& page,
                           const JobSettings& settings, int32_t originX, int32_t originY);

// Moves every point of the (prepared) work page through the map, rounded to plot units, and
// computes the bounds again.
void ApplyToWorkPage(COnePage& workPage, const Affine2& map);

}  // namespace quorlax
