#pragma once

#include <cstddef>
#include <span>

#include "core/model/page.h"

namespace quorlax {

class CQuorlaxDoc;

// The graphic view's editing commands: which page of the job list each edits and its rule
// (core/view/view_edits.h).
struct ViewCommand {
    enum class Target {
        ShownPage,  // the page the view shows
        FirstPage,  // the first page of the list, whatever page is shown
    };
    int id = 0;
    Target target = Target::ShownPage;
    bool (*edit)(COnePage& page) = nullptr;
};

// In the order of the view's right-button menu; the split at corners, which has no menu item,
// last.
std::span<const ViewCommand> ViewCommands();
// The command with this number, nullptr for any other.
const ViewCommand* FindViewCommand(int id);

// Runs command id as one operator step through the document's page edit: the page's bounds are
// computed again, the listeners hear of the change and the step can be undone. shown is the
// page the view shows (in range). Returns whether the edit stands (the view draws anew); false
// for a number that is no view command, an empty list, or an edit that left the page as it was
// (then nothing is recorded and no one hears of it).
bool RunViewCommand(CQuorlaxDoc& doc, int id, size_t shown);

}  // namespace quorlax
