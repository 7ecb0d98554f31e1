#include "app/settings.h"
#include "model/page_ops.h"

namespace quorlax {

bool NormaliseAfterRead(COnePage& page) {
    RemoveDuplicatePoints(page);
    RemoveCollinearPoints(page);
    page.ComputeBounds();
    if (Settings().AutoMoveToLeft.load() != 0) {
        MoveToLeft(page);
    }
    if (Settings().AutoMoveToBottom.load() != 0) {
        MoveToBottom(page);
    }
    page.ComputeToolExtents();
    if (page.Curves.empty()) {
        return false;
    }
    if (Settings().FindOutline.load() != 0) {
        JoinCutChains(page);
        FindOutlines(page);
    }
    return true;
}

void PrepareForOutput(COnePage& page) {
    int yStart = Settings().YStartPlotPos.load();
    if (yStart > 0) {
        ShiftUp(page, static_cast<int32_t>(static_cast<int64_t>(yStart) * 40));
    }
    ApplyPerpendicularity(page);
    RemoveDuplicatePoints(page);
    RemoveCollinearPoints(page);
    JoinCutChains(page);
    SmoothCutCurves(page);
    page.ComputeBounds();
    page.ComputeToolExtents();
}

}  // namespace quorlax
