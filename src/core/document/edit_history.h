#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

class CQuorlaxDoc;
using PageList = std::vector<std::unique_ptr<COnePage>>;

// The operator's changes of the job list, kept so that they can be undone and redone: edits of a
// page's curves, deleting pages (one or all), adding pages, moving a page, changing its copies.
//
// The document tells the history of every change as it makes it (CQuorlaxDoc's operations call
// the hooks below). Changes made inside a CQuorlaxDoc::OperatorStep are the operator's and are
// kept as one step; any other change (a job taking a page, the program re-cleaning, splitting or
// replacing pages) makes the history forget every step that concerns the pages it touched, so
// that no step ever restores a state the program has moved on from. Undo and redo change the list
// through the document's own operations, so everything that follows the list hears of them.
//
// What a step stores: for an edit, the page's curves and bounds as they were (swapped with the
// page's on undo and again on redo, so one state is kept per edit); for a delete, the deleted page
// itself and its position; for a move, the two positions; for copies, the other count.
//
// Bound: the bytes of the stored states (pages and curves counted by their allocated sizes) stay
// within Limits::bytes and the steps within Limits::steps; the oldest steps go first. A step
// larger than the byte budget on its own is not kept, and the steps before it on the same pages
// go with it.
class EditHistory {
  public:
    struct Limits {
        size_t bytes = size_t{128} << 20;
        size_t steps = 100;
    };

    explicit EditHistory(CQuorlaxDoc& doc);
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;
    ~EditHistory();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Undoes or redoes the latest step; false when there is none, or when it would change,
    // remove or displace the page a job is working (the step then stays where it is, and
    // RefusedForWork says so until the next undo or redo).
    bool Undo();
    bool Redo();
    bool RefusedForWork() const { return refusedForWork_; }
    void Clear();

    size_t UndoSteps() const { return undo_.size(); }
    size_t RedoSteps() const { return redo_.size(); }
    // The bytes of the stored states, as the bound counts them.
    size_t StoredBytes() const { return storedBytes_; }
    const Limits& GetLimits() const { return limits_; }
    // New bounds; steps beyond them go at once.
    void SetLimits(Limits limits);
    // Called after every change of what can be undone or redone.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // The bytes a page takes, as the bound counts them.
    static size_t PageBytes(const COnePage& page);

    // Hooks of the document's operations.
    void BeginStep();
    void EndStep();
    void EditBegins(const COnePage& page);
    void EditEnds(const COnePage& page, bool kept);
    // Pages deleted from the list, which held them from index on, in list order.
    void PagesRemoved(size_t index, PageList removed);
    // Pages put into the list from index on, in list order (kept only within a step: undo takes
    // them out again).
    void PagesAdded(size_t index, const std::vector<const COnePage*>& added);
    void PageMoved(const COnePage& page, size_t from, size_t to);
    void CopiesChanged(const COnePage& page, int32_t before);
    // The program changed or destroyed the page.
    void PageReworked(const COnePage& page);
    // The program replaced the whole list.
    void ListReplaced();

  private:
    struct Action {
        enum class Kind { Edit, Remove, Move, Copies };
        Kind kind = Kind::Edit;
        // The page concerned; while a deleted page is out of the list, held owns it.
        const COnePage* page = nullptr;
        // Edit: the other state of the page's curves; Remove: the page while it is deleted.
        std::unique_ptr<COnePage> held;
        size_t from = 0;
        size_t to = 0;
        int32_t copies = 0;
        // A Remove the other way round: the page was added at from, and undo takes it out.
        bool added = false;
    };
    struct Step {
        std::vector<Action> actions;
        size_t bytes = 0;
    };
    using Stack = std::deque<Step>;

    bool Recording() const { return depth_ > 0 && !restoring_; }
    // A new action of the step being gathered, or null when the change is not the operator's.
    Action* Record(Action::Kind kind, const COnePage& page);
    // Applies the latest step of one stack and puts it on the other.
    bool Move(Stack& from, Stack& to, bool undo);
    void Apply(Step& step, bool undo);
    void ApplyAction(Action& action, bool undo);
    long IndexOf(const COnePage* page) const;
    // Whether applying the step would edit, remove or move the page being worked.
    bool DisturbsWorkedPage(const Step& step, bool undo) const;
    void Account(Step& step);
    // Drops steps, oldest first, until the bounds hold.
    void Trim();
    // Drops every step that concerns one of the pages.
    void Forget(std::vector<const COnePage*> pages);
    void DropStep(Stack& stack, size_t at);
    void Notify();

    CQuorlaxDoc& doc_;
    Limits limits_;
    Stack undo_;  // newest at the back
    Stack redo_;  // next to redo at the back
    Step pending_;
    // The state of the page being edited, taken when its edit began; null when too large.
    std::unique_ptr<COnePage> before_;
    const COnePage* editing_ = nullptr;
    // Pages a redo took out of the list, to be kept by its action.
    PageList taken_;
    size_t storedBytes_ = 0;
    int depth_ = 0;
    bool restoring_ = false;
    bool refusedForWork_ = false;
    std::function<void()> onChange_;
};

}  // namespace quorlax
