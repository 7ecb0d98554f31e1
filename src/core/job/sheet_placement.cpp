/*
 * Builds the affine correction that moves a prepared work page onto a sheet already lying on the
 * table, and applies it. WorkPageCorrection chains the other maps: it undoes the preparation, goes
 * through the sheet's placement to table mm, subtracts the job origin and returns to plot units.
 * ApplyToWorkPage then rewrites the points in place, so calling it twice with one map would
 * correct twice.
 */
#include "core/job/sheet_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/page_steps.h"

namespace quorlax {

// Composition is not commutative: `first` acts first, so its shift also passes through this map's
// linear part.
Affine2 Affine2::After(const Affine2& first) const {
    Affine2 m;
    m.a = a * first.a + c * first.b;
    m.b = b * first.a + d * first.b;
    m.c = a * first.c + c * first.d;
    m.d = b * first.c + d * first.d;
    m.e = a * first.e + c * first.f + e;
    m.f = b * first.e + d * first.f + f;
    return m;
}

Affine2 Affine2::Inverse() const {
    const double det = a * d - b * c;
    if (det == 0.0 || !std::isfinite(det)) {
        return {};
    }
    Affine2 m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    // The shift uses the linear part just inverted, so it has to come after m.a to m.d.
    m.e = -(m.a * e + m.c * f);
    m.f = -(m.b * e + m.d * f);
    return m;
}

Affine2 PreparationMap(const COnePage& page, const PageSettings& settings) {
    Affine2 m;
    if (settings.yStartPlotPos > 0) {
        m.f = std::min<double>(static_cast<double>(settings.yStartPlotPos) * 40.0,
                               std::numeric_limits<int32_t>::max());
    }
    if (settings.verticality != 100) {
        // y += tan(theta) * x for a positive angle, |tan(theta)| * (MaxX - x) for a negative
        // one: both are y + t * x plus a constant.
        const double t = std::tan(PerpendicularityAngle(settings.verticality));
        m.b = t;
        if (t < 0) {
            // Keeps the shear from pushing points below their old height: with t = -0.01 and MaxX
            // = 4000, y rises by 40 at x = 0 and by 0 at x = 4000.
            m.f += -t * static_cast<double>(page.MaxX);
        }
    }
    return m;
}

// The pulses per mm cancel out. With pltScale 100 and xOutputPer1m 1000, sx is 1000 / 40000 =
// 0.025 mm per plot unit.
Affine2 PlotToJobMm(const JobSettings& settings) {
    // Pulses = plot units * PulsePerMm / 40 * PltScale * 10 / OutputPer1m; mm = pulses /
    // PulsePerMm.
    const double sx = settings.pltScale * 10.0 / (40.0 * settings.xOutputPer1m);
    const double sy = settings.pltScale * 10.0 / (40.0 * settings.yOutputPer1m);
    return Affine2::Scale(sx, sy);
}

void PulsesToTableMm(int32_t x, int32_t y, const JobSettings& settings, double& mmX, double& mmY) {
    mmX = x / settings.xPulsePerMm;
    mmY = y / settings.yPulsePerMm;
}

// `page` has to be the list page with the settings and MaxX the work page was prepared from, since
// its margin and shear are undone here.
Affine2 WorkPageCorrection(const SheetPlacement& sheet, const COnePage& page,
                           const JobSettings& settings, int32_t originX, int32_t originY) {
    double ox = 0.0;
    double oy = 0.0;
    PulsesToTableMm(originX, originY, settings, ox, oy);
    // Work page -> list page -> drawing mm -> table mm -> job mm -> work page.
    const Affine2 toDrawing =
        Affine2::Scale(1.0 / 40.0, 1.0 / 40.0).After(PreparationMap(page, settings.page).Inverse());
    const Affine2 toJobMm = Affine2::Shift(-ox, -oy).After(sheet.drawingToTable.After(toDrawing));
    return PlotToJobMm(settings).Inverse().After(toJobMm);
}

namespace {

// Clamps before rounding so that the result fits 32 bits. The negated comparison also catches NaN,
// which becomes the minimum.
int32_t ToPlot(double v) {
    if (!(v > static_cast<double>(std::numeric_limits<int32_t>::min()))) {
        return std::numeric_limits<int32_t>::min();
    }
    if (!(v < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        return std::numeric_limits<int32_t>::max();
    }
    return RoundHalfUp(v);
}

}  // namespace

void ApplyToWorkPage(COnePage& workPage, const Affine2& map) {
    PageExtents extents;
    for (auto& curve : workPage.Curves) {
        for (PlotPoint& p : curve->Points) {
            double x = 0.0;
            double y = 0.0;
            map.Apply(p.x, p.y, x, y);
            p = PlotPoint{ToPlot(x), ToPlot(y)};
        }
        // The points have just moved, so the curve's bounds are renewed before it joins the page
        // extents.
        curve->ComputeBounds();
        extents.Add(*curve);
    }
    extents.StoreBounds(workPage);
    extents.StoreExtents(workPage);
}

}  // namespace quorlax
