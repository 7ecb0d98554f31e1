#pragma once

#include "core/model/page.h"

namespace quorlax {

// The graphic view's editing commands as rules on the page they edit; the job list hands the
// page out and takes it back (core/frame/view_commands.h runs them through its change path).
// Each returns whether the edit stands: false means the page was left as it was, and the edit is
// dropped (no step to undo, no change notice, no repaint).

// The selected curves' directions aligned with the first selected one (AlignDirections); false
// when there is nothing to align.
bool AlignSelected(COnePage& page);
// Every selected curve reversed.
bool ReverseSelected(COnePage& page);
// The selected curves re-typed as pens, then the curves grouped by tool with the pens first.
bool SelectedToPen(COnePage& page);
// The selected curves re-typed as full or half cuts, then grouped by tool with the cuts first.
bool SelectedToFullCut(COnePage& page);
bool SelectedToHalfCut(COnePage& page);
bool DeleteSelectedCurves(COnePage& page);
bool DeleteAllPenCurves(COnePage& page);
bool DeleteAllCutCurves(COnePage& page);
// Every curve a pen, in the order it has.
bool AllToPen(COnePage& page);
bool SmoothCurves(COnePage& page);
// Every curve split where it turns by more than 60 degrees.
bool SplitCurvesAtCorners(COnePage& page);

}  // namespace quorlax
