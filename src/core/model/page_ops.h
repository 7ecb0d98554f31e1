#pragma once

#include "core/model/page.h"

namespace quorlax {

// Operations that change a page as a whole. Each works in the page's curve order; the settings
// they depend on are read when they run.

// Placement.
void MoveToLeft(COnePage& page);
void MoveToBottom(COnePage& page);
void ShiftUp(COnePage& page, int32_t amount);
// Shears the page by the Verticality setting (100 means none).
void ApplyPerpendicularity(COnePage& page);

// Cleaning.
void RemoveDuplicatePoints(COnePage& page);
void RemoveCollinearPoints(COnePage& page);
void SmoothCutCurves(COnePage& page);

// Chains and outlines.
void JoinCutChains(COnePage& page);
void FindOutlines(COnePage& page);
void DemoteNestedOutlines(COnePage& page);

// Editing commands of the graphic view.
void GroupByTool(COnePage& page, bool pensFirst);
void DeleteSelected(COnePage& page);
void DeletePenCurves(COnePage& page);
void DeleteCutCurves(COnePage& page);
// Returns false when nothing changed (no selected curve, or the first one is closed), in which
// case the view does not repaint.
bool AlignDirections(COnePage& page);
void SplitAtCorners(COnePage& page, double maxTurn);
// The turn limit of the split command: 60 degrees.
inline constexpr double kSplitCornerTurn = 1.0471975511966667;

// Sequences. NormaliseAfterRead returns false when the page was left without curves (the
// document then drops it; the outline steps are skipped).
bool NormaliseAfterRead(COnePage& page);
void PrepareForOutput(COnePage& page);

}  // namespace quorlax
