#pragma once

#include <cstdint>

#include "core/app/settings.h"
#include "core/model/page.h"
#include "core/view/view_state.h"

namespace quorlax {

// The extent of a page's points in plot units (empty when it has no point). Measured from the
// points, as some page operations leave the stored bounds stale.
struct PageBox {
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = -1;
    int32_t maxY = -1;
    bool Empty() const { return maxX < minX || maxY < minY; }
};
PageBox MeasurePage(const COnePage& page);

// A page is small when its box spans less than a quarter of the display area (the table) on
// both axes; the view then shows such a page zoomed to fill the window instead of the whole
// table. An empty page is never small.
bool IsSmallPage(const CSetDisp& disp, const PageBox& box);

// Zooms the view of width x height pixels so that the box fills it (a margin of a twentieth of
// the box around it, a box below 1 mm counting as 1 mm), centred. An empty box fits the whole
// display area instead.
void ZoomToBox(const CSetDisp& disp, ViewState& view, const PageBox& box, int width, int height);

// The view mapped for a buffer of ratio device pixels per view pixel: every point lands at ratio
// times its place in the view (within a pixel for a ratio that is not whole).
ViewState ScaleForPixelRatio(const ViewState& view, double ratio);

}  // namespace quorlax
