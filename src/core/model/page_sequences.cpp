#include <algorithm>
#include <climits>

#include "core/model/page_ops.h"
#include "core/model/page_steps.h"

namespace quorlax {

// Both sequences run their per-curve steps curve by curve. The steps touch nothing but the
// curve itself and fixed page values, so the result is that of running each step over the whole
// page in turn, with fewer passes over a large page's points.

bool NormaliseAfterRead(COnePage& page, const PageSettings& settings) {
    PageExtents cleaned;
    RemoveCurvesIf(page, [&cleaned](CCurve& curve) {
        if (DropDuplicatePoints(curve) || DropCollinearPoints(curve)) {
            return true;
        }
        curve.ComputeBounds();
        cleaned.Add(curve);
        return false;
    });
    if (page.Curves.empty()) {
        return false;
    }
    cleaned.StoreBounds(page);
    const bool left = settings.autoMoveToLeft;
    const bool bottom = settings.autoMoveToBottom;
    if (left && bottom) {
        const int32_t dx = static_cast<int32_t>(0u - static_cast<uint32_t>(page.MinX));
        const int32_t dy = static_cast<int32_t>(0u - static_cast<uint32_t>(page.MinY));
        PageExtents moved;
        for (auto& curve : page.Curves) {
            curve->MoveBy(dx, dy);
            moved.Add(*curve);
        }
        page.MaxX = WrapAdd(page.MaxX, dx);
        page.MinX = 0;
        page.MaxY = WrapAdd(page.MaxY, dy);
        page.MinY = 0;
        moved.StoreExtents(page);
    } else if (left || bottom) {
        if (left) {
            MoveToLeft(page);
        } else {
            MoveToBottom(page);
        }
        page.ComputeToolExtents();
    } else {
        cleaned.StoreExtents(page);
    }
    if (settings.findOutline) {
        JoinCutChains(page);
        FindOutlines(page);
    }
    return true;
}

void PrepareForOutput(COnePage& page, const PageSettings& settings) {
    if (page.Curves.empty()) {
        return;
    }
    const int yStart = settings.yStartPlotPos;
    // A margin beyond 32 bits saturates instead of wrapping to a small one, so the page lands
    // out of reach and the job is refused rather than sent with the wrong margin.
    const int32_t shift =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(yStart) * 40, INT32_MAX));
    if (yStart > 0) {
        page.MaxY = WrapAdd(page.MaxY, shift);
        page.MinY = 0;
    }
    const int verticality = settings.verticality;
    const double theta = PerpendicularityAngle(verticality);
    const int32_t pageMaxX = page.MaxX;
    RemoveCurvesIf(page, [&](CCurve& curve) {
        if (yStart > 0) {
            curve.MoveBy(0, shift);
        }
        if (verticality != 100) {
            curve.Shear(theta, pageMaxX);
        }
        return DropDuplicatePoints(curve) || DropCollinearPoints(curve);
    });
    JoinCutChains(page);
    PageExtents prepared;
    for (auto& curve : page.Curves) {
        if (IsCutClass(curve->ToolType)) {
            curve->Smooth();
        }
        curve->ComputeBounds();
        prepared.Add(*curve);
    }
    prepared.StoreBounds(page);
    prepared.StoreExtents(page);
}

}  // namespace quorlax
