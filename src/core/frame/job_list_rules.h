#pragma once

#include <array>
#include <string>

#include "core/document/quorlax_doc.h"

namespace quorlax {

inline constexpr int kJobListColumns = 4;
inline constexpr int kJobListColumnWidths[kJobListColumns] = {80, 220, 220, 600};

// The header of a column in the language in force.
const char* JobListHeader(int column);
// The four texts of row `index` (0-based) showing `page`.
std::array<std::string, kJobListColumns> JobListRowTexts(const COnePage& page, int index);

// The job list view's edits. `jobRuns` says whether the job runner's thread exists; the page at
// position 0 is then being worked. Refusals are shown as messages.

// Delete (1102): the row to select afterwards, -1 when the list is empty or nothing changed.
struct ListDeleteResult {
    bool deleted = false;
    int select = -1;
};
ListDeleteResult DeleteListRow(CQuorlaxDoc& doc, int selected, bool jobRuns);
// Clear (1103), after asking the operator. True when the list was cleared.
bool ClearJobList(CQuorlaxDoc& doc, bool jobRuns);
// Move to front (1104): to position 0, or 1 while a job runs. True when the list changed.
bool MoveRowToFront(CQuorlaxDoc& doc, int selected, bool jobRuns);
// Change copies (1105): the entered number truncated towards zero, held within the range of the
// copies field. False when no row is selected.
bool SetRowCopies(CQuorlaxDoc& doc, int selected, double entered);
// What 1105 truncates a number to.
int CopiesFromInput(double entered);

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
