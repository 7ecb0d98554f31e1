#pragma once

#include <array>
#include <string>

namespace quorlax {

class COnePage;
class CQuorlaxDoc;

inline constexpr int kJobListColumns = 4;
inline constexpr int kJobListColumnWidths[kJobListColumns] = {80, 220, 220, 600};

// The header of a column in the language in force.
const char* JobListHeader(int column);
// The four texts of row `index` (0-based) showing `page`.
std::array<std::string, kJobListColumns> JobListRowTexts(const COnePage& page, int index);

// The job list view's edits. `jobRuns` says whether the job runner's thread exists; the page
// being worked is the one the document names (CQuorlaxDoc::Worked), position 0 while a job runs
// that named none. Refusals are shown as messages.

// The row of the page being worked, -1 for none.
int WorkedRow(const CQuorlaxDoc& doc, bool jobRuns);

// Delete (1102): the row to select afterwards, -1 when the list is empty or nothing changed.
struct ListDeleteResult {
    bool deleted = false;
    int select = -1;
};
ListDeleteResult DeleteListRow(CQuorlaxDoc& doc, int selected, bool jobRuns);
// Clear (1103), after asking the operator. True when the list was cleared.
bool ClearJobList(CQuorlaxDoc& doc, bool jobRuns);
// Move to front (1104): to position 0, or right after the page being worked while a job runs.
// True when the list changed.
bool MoveRowToFront(CQuorlaxDoc& doc, int selected, bool jobRuns);
// Change copies (1105): the entered number truncated towards zero, held within the range of the
// copies field. False when no row is selected.
bool SetRowCopies(CQuorlaxDoc& doc, int selected, double entered);
// What 1105 truncates a number to.
int CopiesFromInput(double entered);
// Undo (back) or redo of the latest step of the edit history; a step that would change,
// remove or displace the page being worked is refused, saying why. True when a step was made.
bool UndoListStep(CQuorlaxDoc& doc, bool back);

}  // namespace quorlax
