/*
 * Places a page by moving or shearing its curves, relying on the page bounds already being
 * current. The moves adjust the stored bounds arithmetically instead of rescanning points; tool
 * extents are left for the caller to refresh.
 */
#include "core/model/page_ops.h"

#include "core/app/settings.h"
#include "core/model/page_steps.h"

namespace quorlax {

PageSettings PageSettings::FromSettings() {
    const CSettings& s = Settings();
    PageSettings p;
    p.autoMoveToLeft = s.AutoMoveToLeft.load() != 0;
    p.autoMoveToBottom = s.AutoMoveToBottom.load() != 0;
    p.findOutline = s.FindOutline.load() != 0;
    p.yStartPlotPos = s.YStartPlotPos.load();
    p.verticality = s.Verticality.load();
    return p;
}

namespace {

// Subtracting as unsigned avoids signed overflow: INT32_MIN comes back unchanged.
int32_t WrapNegate(int32_t v) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

}  // namespace

void MoveToLeft(COnePage& page) {
    if (page.Curves.empty()) {
        return;
    }
    int32_t dx = WrapNegate(page.MinX);
    for (auto& curve : page.Curves) {
        curve->MoveBy(dx, 0);
    }
    // With MinX -200 and MaxX 500, dx is 200 and MaxX becomes 700.
    page.MaxX = WrapAdd(page.MaxX, dx);
    page.MinX = 0;
}

void MoveToBottom(COnePage& page) {
    if (page.Curves.empty()) {
        return;
    }
    int32_t dy = WrapNegate(page.MinY);
    for (auto& curve : page.Curves) {
        curve->MoveBy(0, dy);
    }
    page.MaxY = WrapAdd(page.MaxY, dy);
    page.MinY = 0;
}

void ShiftUp(COnePage& page, int32_t amount) {
    if (page.Curves.empty()) {
        return;
    }
    for (auto& curve : page.Curves) {
        curve->MoveBy(0, amount);
    }
    page.MaxY = WrapAdd(page.MaxY, amount);
    page.MinY = 0;
}

double PerpendicularityAngle(int verticality) {
    // Each unit away from 100 is a hundredth of a degree: 98 gives 0.02 degrees, about 0.00035
    // radians; values above 100 turn negative.
    return (100 - verticality) * 0.01 * 3.14159265359 / 180;
}

void ApplyPerpendicularity(COnePage& page, int verticality) {
    if (page.Curves.empty() || verticality == 100) {
        return;
    }
    double theta = PerpendicularityAngle(verticality);
    for (auto& curve : page.Curves) {
        // Every curve gets the same page.MaxX, which stays unchanged here, as do the other page
        // bounds.
        curve->Shear(theta, page.MaxX);
    }
}

}  // namespace quorlax
