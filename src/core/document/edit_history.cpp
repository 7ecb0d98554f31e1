/*
 * Keeps undo and redo steps for changes to the page list and to the pages' curves. Reported
 * changes gather as actions in pending_ until the outermost EndStep makes them one step on undo_.
 * Undo and Redo replay a step through the document's own methods with restoring_ set, so that
 * changes reported back are not recorded again, and then put it on the other stack. Steps name
 * pages by address and own those taken off the list, so when a page dies the steps naming it must
 * go too. storedBytes_ counts what the stored steps hold, and Trim keeps it within the limits.
 */
#include "core/document/edit_history.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/document/quorlax_doc.h"

namespace quorlax {
namespace {

// Swaps what an edit of the curves changes: the curves, the bounds and the tool extents.
void SwapCurveState(COnePage& a, COnePage& b) {
    // A swap is its own inverse: after an undo the held copy contains the edited state, ready for
    // the redo. A further field that curve edits change has to be added both here and in
    // CopyCurveState.
    std::swap(a.Curves, b.Curves);
    std::swap(a.MaxX, b.MaxX);
    std::swap(a.MinX, b.MinX);
    std::swap(a.MaxY, b.MaxY);
    std::swap(a.MinY, b.MinY);
    std::swap(a.PenMaxX, b.PenMaxX);
    std::swap(a.PenMaxY, b.PenMaxY);
    std::swap(a.CutMaxX, b.CutMaxX);
    std::swap(a.CutMaxY, b.CutMaxY);
}

// Copies the curves one by one, since the page owns them through unique_ptr. The name, copies and
// other fields keep their defaults, so the result serves only for SwapCurveState and SameCurves.
std::unique_ptr<COnePage> CopyCurveState(const COnePage& page) {
    auto copy = std::make_unique<COnePage>();
    copy->Curves.reserve(page.Curves.size());
    for (const auto& curve : page.Curves) {
        copy->Curves.push_back(std::make_unique<CCurve>(*curve));
    }
    copy->MaxX = page.MaxX;
    copy->MinX = page.MinX;
    copy->MaxY = page.MaxY;
    copy->MinY = page.MinY;
    copy->PenMaxX = page.PenMaxX;
    copy->PenMaxY = page.PenMaxY;
    copy->CutMaxX = page.CutMaxX;
    copy->CutMaxY = page.CutMaxY;
    return copy;
}

// Whether an edit changed what the page is: its curves' tools and points, in order. The view's
// selection marks are no change.
bool SameCurves(const COnePage& a, const COnePage& b) {
    if (a.Curves.size() != b.Curves.size()) {
        return false;
    }
    for (size_t i = 0; i < a.Curves.size(); ++i) {
        const CCurve& x = *a.Curves[i];
        const CCurve& y = *b.Curves[i];
        if (x.ToolType != y.ToolType || x.Points != y.Points) {
            return false;
        }
    }
    return true;
}

}  // namespace

EditHistory::EditHistory(CQuorlaxDoc& doc) : doc_(doc) {}

EditHistory::~EditHistory() = default;

// Counts capacities rather than sizes, because that is the memory a held page keeps allocated.
size_t EditHistory::PageBytes(const COnePage& page) {
    size_t bytes = sizeof(COnePage) + page.Name.capacity() +
                   page.Curves.capacity() * sizeof(std::unique_ptr<CCurve>);
    for (const auto& curve : page.Curves) {
        bytes += sizeof(CCurve) + curve->Points.capacity() * sizeof(PlotPoint);
    }
    return bytes;
}

// Replaces the step's earlier share of the total, so it can run again after a replay changed what
// the step holds. With a total of 10000, a step that grows from 500 to 2000 bytes gives 10000 -
// 500 + 2000 = 11500.
void EditHistory::Account(Step& step) {
    storedBytes_ -= step.bytes;
    step.bytes = 0;
    for (const Action& a : step.actions) {
        step.bytes += sizeof(Action) + (a.held ? PageBytes(*a.held) : 0);
    }
    storedBytes_ += step.bytes;
}

void EditHistory::SetLimits(Limits limits) {
    limits_ = limits;
    Trim();
    Notify();
}

// Steps nest: only the EndStep that brings depth_ back to 0 closes the step, so the changes of
// inner pairs are undone together with the outer one.
void EditHistory::BeginStep() {
    ++depth_;
}

void EditHistory::EndStep() {
    if (--depth_ > 0) {
        return;
    }
    Step step = std::move(pending_);
    pending_ = Step{};
    // A step without changes returns before the redo chain is dropped, so what was undone can
    // still be redone.
    if (step.actions.empty()) {
        return;
    }
    // A new change makes what was undone unreachable.
    while (!redo_.empty()) {
        DropStep(redo_, redo_.size() - 1);
    }
    Account(step);
    if (step.bytes > limits_.bytes) {
        // A step larger than the whole limit is not kept. Its page addresses are collected before
        // the step, and the deleted pages it owns, are destroyed; then the older steps naming
        // those pages go too, as they would be replayed on a state they were not made for.
        std::vector<const COnePage*> pages;
        for (const Action& a : step.actions) {
            pages.push_back(a.page);
        }
        storedBytes_ -= step.bytes;
        step = Step{};
        Forget(std::move(pages));
    } else {
        undo_.push_back(std::move(step));
        Trim();
    }
    Notify();
}

void EditHistory::EditBegins(const COnePage& page) {
    if (restoring_) {
        return;
    }
    // A change outside a step cannot be undone, and it makes the recorded steps of this page
    // stale, so they are dropped.
    if (!Recording()) {
        PageReworked(page);
        return;
    }
    editing_ = &page;
    // An empty before_ while editing_ is set means that no copy could be kept; EditEnds then
    // forgets the page's steps.
    before_.reset();
    if (PageBytes(page) <= limits_.bytes) {
        try {
            before_ = CopyCurveState(page);
        } catch (const std::bad_alloc&) {
            // Kept as too large: the edit goes on without a way back.
        }
    }
}

void EditHistory::EditEnds(const COnePage& page, bool kept) {
    if (restoring_ || editing_ != &page) {
        return;
    }
    editing_ = nullptr;
    std::unique_ptr<COnePage> before = std::move(before_);
    // An edit not kept or without effect leaves the history alone. Without a copy there is nothing
    // to compare, so a kept edit counts as a change.
    if (!kept || (before && SameCurves(*before, page))) {
        return;
    }
    if (!before) {
        Forget({&page});
        Notify();
        return;
    }
    Action a;
    a.kind = Action::Kind::Edit;
    a.page = &page;
    a.held = std::move(before);
    pending_.actions.push_back(std::move(a));
}

void EditHistory::PagesRemoved(size_t index, PageList removed) {
    if (restoring_) {
        // The page was taken off by a replay: ApplyAction picks it up from taken_ and puts it into
        // its action.
        for (auto& page : removed) {
            taken_.push_back(std::move(page));
        }
        return;
    }
    if (!Recording()) {
        // Without a step nobody keeps the pages. The steps naming them are dropped first, and only
        // then are the pages destroyed.
        std::vector<const COnePage*> pages;
        for (const auto& page : removed) {
            pages.push_back(page.get());
        }
        Forget(std::move(pages));
        removed.clear();
        Notify();
        return;
    }
    // Taken out one after the other from the same place, so that undoing them in reverse puts
    // them back in their order before whatever was added to the list since.
    for (auto& page : removed) {
        Action a;
        a.kind = Action::Kind::Remove;
        a.page = page.get();
        a.held = std::move(page);
        // Removing B and C from A B C D notes 1 for both. Undo puts C back at 1, giving A C D,
        // then B at 1, giving A B C D.
        a.from = index;
        pending_.actions.push_back(std::move(a));
    }
}

void EditHistory::PagesAdded(size_t index, const std::vector<const COnePage*>& added) {
    if (!Recording()) {
        return;
    }
    for (size_t i = 0; i < added.size(); ++i) {
        Action a;
        // An addition is a removal with added set, so one pair of replay paths serves both. It
        // holds no page yet, because the list owns it; undoing the addition moves the page into
        // the action.
        a.kind = Action::Kind::Remove;
        a.added = true;
        a.page = added[i];
        a.from = index + i;
        pending_.actions.push_back(std::move(a));
    }
}

// Starts an action in the open step, or gives nullptr when there is nothing to fill in. The
// pointer goes into a vector, so it must be used before another action is added.
EditHistory::Action* EditHistory::Record(Action::Kind kind, const COnePage& page) {
    if (restoring_) {
        return nullptr;
    }
    if (!Recording()) {
        PageReworked(page);
        return nullptr;
    }
    Action& a = pending_.actions.emplace_back();
    a.kind = kind;
    a.page = &page;
    return &a;
}

void EditHistory::PageMoved(const COnePage& page, size_t from, size_t to) {
    if (Action* a = Record(Action::Kind::Move, page)) {
        a->from = from;
        a->to = to;
    }
}

void EditHistory::CopiesChanged(const COnePage& page, int32_t before) {
    if (Action* a = Record(Action::Kind::Copies, page)) {
        a->copies = before;
    }
}

void EditHistory::PageReworked(const COnePage& page) {
    if (restoring_) {
        return;
    }
    const size_t before = undo_.size() + redo_.size();
    Forget({&page});
    if (undo_.size() + redo_.size() != before) {
        Notify();
    }
}

void EditHistory::ListReplaced() {
    if (!restoring_) {
        Clear();
    }
}

void EditHistory::Clear() {
    const bool had = CanUndo() || CanRedo();
    while (!undo_.empty()) {
        DropStep(undo_, 0);
    }
    while (!redo_.empty()) {
        DropStep(redo_, 0);
    }
    if (had) {
        Notify();
    }
}

bool EditHistory::Undo() {
    return Move(undo_, redo_, true);
}

bool EditHistory::Redo() {
    return Move(redo_, undo_, false);
}

bool EditHistory::Move(Stack& from, Stack& to, bool undo) {
    // Cleared on each call, so the flag tells only whether the latest undo or redo was refused
    // because of the worked page.
    refusedForWork_ = false;
    if (from.empty() || depth_ > 0) {
        return false;
    }
    if (DisturbsWorkedPage(from.back(), undo)) {
        refusedForWork_ = true;
        return false;
    }
    Step step = std::move(from.back());
    from.pop_back();
    Apply(step, undo);
    to.push_back(std::move(step));
    // A replay can make the step larger, for instance when undoing an addition takes the page into
    // it, so the limits are checked again.
    Trim();
    Notify();
    return true;
}

void EditHistory::Apply(Step& step, bool undo) {
    restoring_ = true;
    {
        // The batch ends inside this block, while restoring_ is still set, so changes reported at
        // its end are not recorded either. Undo runs the actions backwards because each position
        // was noted with the earlier actions already done.
        CQuorlaxDoc::Batch batch(doc_);
        if (undo) {
            for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) {
                ApplyAction(*it, true);
            }
        } else {
            for (Action& a : step.actions) {
                ApplyAction(a, false);
            }
        }
    }
    restoring_ = false;
    Account(step);
}

long EditHistory::IndexOf(const COnePage* page) const {
    for (size_t i = 0; i < doc_.pages.size(); ++i) {
        if (doc_.pages[i] == page) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

bool EditHistory::DisturbsWorkedPage(const Step& step, bool undo) const {
    const COnePage* worked = doc_.Worked().Page();
    if (worked == nullptr) {
        return false;
    }
    // The step played on the list's order alone, as ApplyAction would change it.
    std::vector<const COnePage*> order(doc_.pages.begin(), doc_.pages.end());
    auto where = [&order](const COnePage* page) {
        return std::find(order.begin(), order.end(), page) - order.begin();
    };
    const auto before = where(worked);
    auto play = [&](const Action& a) {
        const auto size = static_cast<std::ptrdiff_t>(order.size());
        // Whether a removal is taken back (an addition done again).
        const bool back = undo != a.added;
        // back is true for undoing a removal and redoing an addition, false for redoing a removal
        // and undoing an addition. A held page is not in the list, so it can only be put in.
        if (a.kind == Action::Kind::Remove && a.held) {
            if (back) {
                order.insert(order.begin() + std::min<std::ptrdiff_t>(
                                                 static_cast<std::ptrdiff_t>(a.from), size),
                             a.page);
            }
            return false;
        }
        const auto at = where(a.page);
        if (at == size) {
            return false;
        }
        switch (a.kind) {
            case Action::Kind::Edit:
                return a.page == worked;
            case Action::Kind::Remove:
                if (back) {
                    return false;
                }
                order.erase(order.begin() + at);
                return a.page == worked;
            case Action::Kind::Move: {
                // After the erase size - 1 pages remain, so size - 1 is the end: in a list of 5, a
                // noted position of 7 becomes 4.
                const auto target = std::min<std::ptrdiff_t>(
                    static_cast<std::ptrdiff_t>(undo ? a.from : a.to), size - 1);
                order.erase(order.begin() + at);
                order.insert(order.begin() + target, a.page);
                return false;
            }
            case Action::Kind::Copies:
                // As the list lets the operator change them while the page is worked.
                return false;
        }
        return false;
    };
    bool disturbs = false;
    if (undo) {
        for (auto it = step.actions.rbegin(); it != step.actions.rend() && !disturbs; ++it) {
            disturbs = play(*it);
        }
    } else {
        for (auto it = step.actions.begin(); it != step.actions.end() && !disturbs; ++it) {
            disturbs = play(*it);
        }
    }
    // Only the final position counts, so moves that cancel out are allowed. With the worked page
    // at 2, undoing a deletion from 0 would push it to 3, and the undo is refused.
    return disturbs || where(worked) != before;
}

void EditHistory::ApplyAction(Action& a, bool undo) {
    const size_t size = doc_.pages.size();
    // Whether a removal is taken back (an addition done again).
    const bool back = undo != a.added;
    if (a.kind == Action::Kind::Remove && a.held) {
        // Deleted: back in its place, or at the end when the list has grown shorter since.
        if (!back) {
            return;
        }
        // The page goes back to the list's ownership and held becomes empty, which is how the next
        // replay knows to delete it again.
        PageList back;
        back.push_back(std::move(a.held));
        doc_.InsertPages(std::min(a.from, size), std::move(back));
        return;
    }
    const long at = IndexOf(a.page);
    if (at < 0) {
        return;
    }
    const auto index = static_cast<size_t>(at);
    switch (a.kind) {
        case Action::Kind::Edit: {
            CQuorlaxDoc::PageEdit edit = doc_.EditPage(index);
            SwapCurveState(*edit, *a.held);
            break;
        }
        case Action::Kind::Remove:
            if (!back) {
                // DeletePage hands the page to PagesRemoved, which puts it into taken_. Clearing
                // first ensures that only this page is picked up; if none arrives, held stays
                // empty.
                taken_.clear();
                doc_.DeletePage(static_cast<int32_t>(index));
                if (!taken_.empty()) {
                    a.held = std::move(taken_.front());
                    taken_.clear();
                }
            }
            break;
        case Action::Kind::Move:
            doc_.MovePage(index, std::min(undo ? a.from : a.to, size - 1));
            break;
        case Action::Kind::Copies: {
            // The stored number changes places with the current one. After a change from 1 to 5
            // the action holds 1; undo sets 1 and stores 5, and redo sets 5 again.
            const int32_t now = doc_.pages[index]->Copies;
            doc_.SetCopies(index, a.copies);
            a.copies = now;
            break;
        }
    }
}

// Drops one step at a time and tests both limits again, since one drop can take further steps with
// it. It does not notify; its callers do.
void EditHistory::Trim() {
    while (!undo_.empty() || !redo_.empty()) {
        const bool over =
            storedBytes_ > limits_.bytes || undo_.size() + redo_.size() > limits_.steps;
        if (!over) {
            return;
        }
        // The oldest change goes first; with none left to undo, the last of the redo chain.
        if (!undo_.empty()) {
            DropStep(undo_, 0);
        } else {
            // The front of redo_ is the step undone first. With steps 1, 2 and 3 undone, redo_
            // holds 3, 2, 1; dropping 3 leaves 1 and 2 redoable in order.
            DropStep(redo_, 0);
        }
    }
}

void EditHistory::DropStep(Stack& stack, size_t at) {
    // The step leaves the stack and the byte count before Forget runs, because Forget searches
    // both stacks and may call back into this method.
    Step step = std::move(stack[at]);
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(at));
    storedBytes_ -= step.bytes;
    std::vector<const COnePage*> gone;
    for (const Action& a : step.actions) {
        if (a.kind == Action::Kind::Remove && a.held) {
            gone.push_back(a.page);
        }
    }
    step = Step{};
    // Deleted pages die with the step that kept them; no other step may still name them.
    if (!gone.empty()) {
        Forget(std::move(gone));
    }
}

void EditHistory::Forget(std::vector<const COnePage*> pages) {
    // A step goes as a whole even when only one of its actions names a page, since replaying part
    // of it would not restore the state before it.
    auto concerns = [&pages](const Step& step) {
        return std::any_of(step.actions.begin(), step.actions.end(), [&pages](const Action& a) {
            return std::find(pages.begin(), pages.end(), a.page) != pages.end();
        });
    };
    // Dropping a step may forget more steps (the pages it kept), so the search starts again.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (Stack* stack : {&undo_, &redo_}) {
            for (size_t i = 0; i < stack->size() && !dropped; ++i) {
                if (concerns((*stack)[i])) {
                    DropStep(*stack, i);
                    dropped = true;
                }
            }
        }
    }
    // A step still being gathered names the page too.
    std::erase_if(pending_.actions, [&pages](const Action& a) {
        return std::find(pages.begin(), pages.end(), a.page) != pages.end();
    });
    // An edit under way on a forgotten page loses its copy, and EditEnds then ignores it because
    // editing_ no longer matches.
    if (editing_ != nullptr && std::find(pages.begin(), pages.end(), editing_) != pages.end()) {
        editing_ = nullptr;
        before_.reset();
    }
}

void EditHistory::Notify() {
    if (onChange_) {
        onChange_();
    }
}

}  // namespace quorlax
