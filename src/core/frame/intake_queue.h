#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "core/document/quorlax_doc.h"
#include "core/frame/data_dir_scan.h"

namespace quorlax {

// A file chosen for the add-file command; planned: its pages are planned as they arrive,
// whatever plan.ini says.
struct ChosenFile {
    std::string path;
    bool planned = false;
};

// One file on its way into the job list: taken by a data-directory scan, or chosen for the
// add-file command.
using IntakeItem = std::variant<ScanCandidate, ChosenFile>;

// What was read of an item, of the same alternative: a scan's candidate gives a ScanRead, a
// chosen file its PreparedPlotFile. Made on any thread, touching no document.
using IntakeRead = std::variant<ScanRead, PreparedPlotFile>;
IntakeRead ReadIntakeItem(const IntakeItem& item);

// The order in which files read beside the window thread reach the job list: one at a time, in
// the order they were asked for, each taken into the list before the next is read, so that the
// list ends as if they had been read one after another on the window thread.
class CIntakeQueue {
  public:
    void Add(IntakeItem item);
    // The next item to read, unless one is on its way already (it is until Done) or none waits.
    std::optional<IntakeItem> Next();
    // The item on its way was taken into the list (or dropped).
    void Done();
    // An item is on its way: read, or taken into the list.
    bool Busy() const { return busy_; }
    // Files of a scan still wait or are on their way: the next scan waits for them, so that no
    // file is planned twice.
    bool ScanPending() const { return scanItems_ > 0; }
    size_t Waiting() const { return waiting_.size(); }
    // Forgets what waits (the window closes); an item on its way stays until Done.
    void Clear();

  private:
    std::deque<IntakeItem> waiting_;
    bool busy_ = false;
    bool busyWithScan_ = false;
    int scanItems_ = 0;
};

}  // namespace quorlax
