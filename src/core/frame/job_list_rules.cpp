/*
 * Holds the rules for the operator's actions on the job list: what a row shows, and when rows may
 * be deleted, cleared, moved or given other copies. The actions check the row or the running work
 * first, tell the operator of a refusal that concerns the worked page, and change the document
 * inside an OperatorStep. WorkedRow supplies the row that deleting and moving must respect.
 * ListPageWatch follows one page through list changes, for callers that hold a row while the list
 * may change.
 */
#include "core/frame/job_list_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/model/page.h"
#include "core/platform/message.h"

namespace quorlax {
namespace {

constexpr int32_t kPlotUnitsPerMm = 40;

bool ValidRow(const CQuorlaxDoc& doc, int row) {
    return row >= 0 && static_cast<size_t>(row) < doc.pages.size();
}

}  // namespace

const char* JobListHeader(int column) {
    switch (column) {
        case 0:
            return PickText("序号", "No.");
        case 1:
            return PickText("份数", "Copies");
        case 2:
            return PickText("幅面(Xmm*Ymm)", "Size(Xmm*Ymm)");
        case 3:
            return PickText("原始文件名---页号", "File Name---Page No.");
        default:
            return "";
    }
}

std::array<std::string, kJobListColumns> JobListRowTexts(const COnePage& page, int index,
                                                         bool worked, CopyOf copy) {
    std::string copies = std::to_string(page.Copies);
    if (worked) {
        // A worked page with 3 copies shows "3  (working)", with the copy's text before the
        // bracket once it is known.
        copies += PickText("  (加工中", "  (working");
        if (copy.Known()) {
            copies += " " + CopyOfText(copy);
        }
        copies += ")";
    }
    std::string number = JobListNumberText(static_cast<size_t>(index));
    if (worked) {
        number = "\u25B6 " + number;  // "▶ 001", seen on a selected row too
    }
    return {number, copies, JobListSizeText(page), JobListShownName(page)};
}

// True only for a page other than the worked one that has a selected curve, so a selection is what
// keeps it shown.
bool KeepsShownPage(const COnePage* shown, const COnePage* worked) {
    if (shown == nullptr || shown == worked) {
        return false;
    }
    return std::any_of(shown->Curves.begin(), shown->Curves.end(),
                       [](const auto& curve) { return curve->Selected; });
}

// Gives -1 when nothing is worked, which callers must tell apart from their own -1 for no
// selection.
int WorkedRow(const CQuorlaxDoc& doc, bool jobRuns) {
    return jobRuns || doc.Worked().Active() ? static_cast<int>(doc.JobPageIndex()) : -1;
}

ListDeleteResult DeleteListRow(CQuorlaxDoc& doc, int selected, bool jobRuns) {
    // Without the first test, no selection (-1) would equal WorkedRow's -1 and bring up the
    // warning while nothing is worked.
    if (selected >= 0 && selected == WorkedRow(doc, jobRuns)) {
        ShowMessage(PickText("不能删除正在加工的页！", "Can not delete the page being worked!"),
                    "Quorlax", MsgIcon::Warning);
        return {};
    }
    if (!ValidRow(doc, selected)) {
        return {};
    }
    {
        CQuorlaxDoc::OperatorStep step(doc);
        doc.DeletePage(selected);
    }
    const int rows = static_cast<int>(doc.pages.size());
    // The selection stays at the same row, or moves to the new last one: deleting row 4 of rows 0
    // to 4 selects row 3. An emptied list gives -1.
    return {true, rows == 0 ? -1 : std::min(selected, rows - 1)};
}

bool ClearJobList(CQuorlaxDoc& doc, bool jobRuns) {
    if (jobRuns) {
        ShowMessage(PickText("正在工作,不能清空!", "Can not remove file while working!"));
        return false;
    }
    {
        // No page starts while the operator decides: it would be cleared with the list.
        WorkedPage::StartHold hold(doc.Worked());
        if (ShowMessage(PickText("是否清空列表?", "Clear the list?"), PickText("提示", "Note"),
                        MsgIcon::Warning, MsgButtons::OkCancel) != MsgResult::Ok) {
            return false;
        }
    }
    // jobRuns was taken before the question was shown, so the document is asked again before
    // anything is deleted.
    if (doc.Worked().Active()) {
        ShowMessage(PickText("正在工作,不能清空!", "Can not remove file while working!"));
        return false;
    }
    {
        CQuorlaxDoc::OperatorStep step(doc);
        doc.DeleteAllPages();
    }
    return true;
}

bool MoveRowToFront(CQuorlaxDoc& doc, int selected, bool jobRuns) {
    if (selected <= 0 || !ValidRow(doc, selected)) {
        return false;
    }
    // Right behind the worked page, or row 0 when none is worked. With row 2 worked the target is
    // 3, so row 5 moves to 3, while rows 1 to 3 stay and give false.
    const int target = WorkedRow(doc, jobRuns) + 1;
    if (selected <= target) {
        return false;
    }
    {
        CQuorlaxDoc::OperatorStep step(doc);
        doc.MovePage(static_cast<size_t>(selected), static_cast<size_t>(target));
    }
    return true;
}

int CopiesFromInput(double entered) {
    // Out-of-range and not-a-number inputs would make the conversion undefined.
    if (std::isnan(entered)) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Clamped before the conversion; a double holds both int32 limits exactly. 2.9 gives 2, -0.5
    // gives 0 and 1e12 gives 2147483647.
    return static_cast<int>(std::trunc(std::clamp(entered, kMin, kMax)));
}

bool UndoListStep(CQuorlaxDoc& doc, bool back) {
    EditHistory& history = doc.History();
    if (back ? history.Undo() : history.Redo()) {
        return true;
    }
    // A step that fails for another reason, such as an empty history, returns false without a
    // message.
    if (history.RefusedForWork()) {
        ShowMessage(back ? PickText("撤销会改动正在加工的页，请在加工结束后再撤销。",
                                    "Undoing this would change the page being worked; undo it "
                                    "after its job has ended.")
                         : PickText("重做会改动正在加工的页，请在加工结束后再重做。",
                                    "Redoing this would change the page being worked; redo it "
                                    "after its job has ended."),
                    "Quorlax", MsgIcon::Warning);
    }
    return false;
}

bool SetRowCopies(CQuorlaxDoc& doc, int selected, double entered) {
    if (!ValidRow(doc, selected)) {
        return false;
    }
    {
        CQuorlaxDoc::OperatorStep step(doc);
        doc.SetCopies(static_cast<size_t>(selected), CopiesFromInput(entered));
    }
    return true;
}

// Registers itself with doc and keeps a reference to it, so doc must outlive the watch. An invalid
// row leaves page_ null, and Row() then gives -1.
ListPageWatch::ListPageWatch(CQuorlaxDoc& doc, int row) : doc_(doc) {
    if (ValidRow(doc_, row)) {
        page_ = doc_.pages[static_cast<size_t>(row)];
    }
    doc_.AddListener(this);
}

ListPageWatch::~ListPageWatch() {
    doc_.RemoveListener(this);
}

// Searched anew at each call, so the row follows the page when others are moved or deleted. page_
// is only compared, never dereferenced, so a deleted page is simply not found.
int ListPageWatch::Row() const {
    if (page_ == nullptr) {
        return -1;
    }
    const auto found = std::find(doc_.pages.begin(), doc_.pages.end(), page_);
    return found == doc_.pages.end() ? -1 : static_cast<int>(found - doc_.pages.begin());
}

void ListPageWatch::JobListChanged(const JobListChange&) {
    // Checked at every change, so that a page made later at the same address is not taken for it.
    if (Row() < 0) {
        page_ = nullptr;
    }
}

}  // namespace quorlax
