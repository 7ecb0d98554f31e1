#pragma once

#include "core/model/page.h"

namespace quorlax {

// Operations that change a page as a whole. Each works in the page's curve order; the settings
// they depend on are handed to them, taken from the process-wide record by their caller.

// The settings the page operations read.
struct PageSettings {
    bool autoMoveToLeft = true;
    bool autoMoveToBottom = true;
    bool findOutline = false;
    int yStartPlotPos = 40;  // mm
    int verticality = 100;   // 100 means no shear
    // The settings as they stand now.
    static PageSettings FromSettings();
};

// Placement.
void MoveToLeft(COnePage& page);
void MoveToBottom(COnePage& page);
void ShiftUp(COnePage& page, int32_t amount);
// Shears the page by a Verticality value (100 means none).
void ApplyPerpendicularity(COnePage& page, int verticality);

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
bool NormaliseAfterRead(COnePage& page,
                        const PageSettings& settings = PageSettings::FromSettings());
void PrepareForOutput(COnePage& page, const PageSettings& settings);

}  // namespace quorlax
