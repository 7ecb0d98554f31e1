#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/page.h"

namespace quorlax {

class JobPages;

// The texts the job list shows for a page: its number in the list ("%03d" of index + 1), its
// size in whole millimetres ("%d*%d", truncated) and its source ("name---第%03d页", in English
// "name---Page %03d", a piece of a page cut in several followed by " (2/4)"). The notices and the
// work log name a page the same way.
std::string JobListNumberText(size_t index);
std::string JobListSizeText(const COnePage& page);
std::string JobListNameText(const COnePage& page);
// The source as the list and the status bar show it: escaped as in the work log
// (EscapeText), so that a name holding a line break stays on one line.
std::string JobListShownName(const COnePage& page);

// Which copy of its page a job works: copy `number` of `total` (0 of 0 when none is known).
struct CopyOf {
    int32_t number = 0;
    int32_t total = 0;
    bool Known() const { return number > 0; }
};
// "2/5".
std::string CopyOfText(CopyOf copy);

// Counts the copies of the page being worked: the copies finished of it in the jobs worked on
// it one after the other, while it stays in the list. The copy a job works is then the next one
// of the finished ones and the copies left (a page with fewer than 2 left is worked once more).
class CopyCounter {
  public:
    // A job starts on page, which has copiesLeft copies: the copy it works.
    CopyOf Start(const COnePage* page, int32_t copiesLeft);
    // The job's copy was worked to its end.
    void Finished();
    // The copies of page changed (by the operator while its job runs, or lowered at its end):
    // the copy worked stays, the total is the copies finished and those left.
    void CopiesChanged(const COnePage* page);
    // The job's end was handled.
    void Stop() { working_ = false; }
    // The page is forgotten when it is not among pages any more (it cannot come back: a page
    // made later is another one, even where it takes the same address).
    void Keep(const JobPages& pages);
    // The copy being worked; unknown while no job runs.
    CopyOf Current() const { return working_ ? current_ : CopyOf{}; }
    const COnePage* Page() const { return working_ ? page_ : nullptr; }

  private:
    const COnePage* page_ = nullptr;
    int32_t finished_ = 0;
    CopyOf current_;
    bool working_ = false;
};

}  // namespace quorlax
