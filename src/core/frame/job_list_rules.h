#pragma once

#include <array>
#include <string>

#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"

namespace quorlax {

inline constexpr int kJobListColumns = 4;
inline constexpr int kJobListColumnWidths[kJobListColumns] = {80, 220, 220, 600};

// The header of a column in the language in force.
const char* JobListHeader(int column);
// The four texts of row `index` (0-based) showing `page`, its source escaped (one line
// whatever the name holds). The row of the page being worked (`worked`) is marked: "▶ " before
// its number, and its copies followed by the copy being worked ("2  (加工中 1/2)"), or by the
// mark alone while the copy is not known.
std::array<std::string, kJobListColumns> JobListRowTexts(const COnePage& page, int index,
                                                         bool worked = false, CopyOf copy = {});

// The job list view's edits. `jobRuns` says whether the job runner's thread exists; the page
// being worked is the one the document names (CQuorlaxDoc::Worked), position 0 while a job runs
// that named none. Refusals are shown as messages.

// When a job starts the graphic view turns to the page being worked, unless the operator is
// editing another page there (one with curves selected): that page stays, and the status bar
// names the page being worked.
bool KeepsShownPage(const COnePage* shown, const COnePage* worked);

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

// Follows the page of one row while the list changes under a modal dialog (a job may end and
// take pages off meanwhile): the row it is on now, -1 once it has left the list, even when another
// page comes to take its place, in the list or in memory. Lives on the window thread.
class ListPageWatch : private JobListListener {
  public:
    // row must name a page of the list, else Row() stays -1.
    ListPageWatch(CQuorlaxDoc& doc, int row);
    ~ListPageWatch() override;
    ListPageWatch(const ListPageWatch&) = delete;
    ListPageWatch& operator=(const ListPageWatch&) = delete;

    int Row() const;

  private:
    void JobListChanged(const JobListChange& change) override;

    CQuorlaxDoc& doc_;
    const COnePage* page_ = nullptr;
};

}  // namespace quorlax
