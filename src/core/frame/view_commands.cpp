/*
 * Maps command numbers to edit functions and runs the chosen one on a single page of the document.
 * RunViewCommand looks the number up, picks the page by the command's target, and ends or discards
 * the page edit by what the function returns.
 */
#include "core/frame/view_commands.h"

#include <algorithm>
#include <iterator>

#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/view/view_edits.h"

namespace quorlax {

namespace {

using Target = ViewCommand::Target;

constexpr ViewCommand kViewCommands[] = {
    {kCmdOptimiseDirection, Target::ShownPage, AlignSelected},
    {kCmdReverse, Target::ShownPage, ReverseSelected},
    {kCmdToPen, Target::ShownPage, SelectedToPen},
    {kCmdToFullCut, Target::ShownPage, SelectedToFullCut},
    {kCmdToHalfCut, Target::ShownPage, SelectedToHalfCut},
    {kCmdDeleteSelected, Target::ShownPage, DeleteSelectedCurves},
    {kCmdDeletePenCurves, Target::ShownPage, DeleteAllPenCurves},
    {kCmdDeleteCutCurves, Target::ShownPage, DeleteAllCutCurves},
    {kCmdAllToPen, Target::ShownPage, AllToPen},
    {kCmdSmoothCurves, Target::ShownPage, SmoothCurves},
    {kCmdSplitAtCorners, Target::FirstPage, SplitCurvesAtCorners},
};

}  // namespace

std::span<const ViewCommand> ViewCommands() {
    return kViewCommands;
}

const ViewCommand* FindViewCommand(int id) {
    const auto it = std::find_if(std::begin(kViewCommands), std::end(kViewCommands),
                                 [id](const ViewCommand& c) { return c.id == id; });
    // Points into the constant table, so it stays valid as long as the program runs.
    return it == std::end(kViewCommands) ? nullptr : &*it;
}

bool RunViewCommand(CQuorlaxDoc& doc, int id, size_t shown) {
    const ViewCommand* command = FindViewCommand(id);
    if (command == nullptr || doc.pages.empty()) {
        return false;
    }
    const size_t index = command->target == Target::FirstPage ? 0 : shown;
    // Also catches a shown page beyond the list; a FirstPage command ignores shown and passes, as
    // the list isn't empty here.
    if (index >= doc.pages.size()) {
        return false;
    }
    // Declared before the edit, so it is destroyed after it on both ways out.
    CQuorlaxDoc::OperatorStep step(doc);
    CQuorlaxDoc::PageEdit edit = doc.EditPage(index);
    if (!command->edit(*edit)) {
        edit.Discard();
        return false;
    }
    edit.End();
    return true;
}

}  // namespace quorlax
