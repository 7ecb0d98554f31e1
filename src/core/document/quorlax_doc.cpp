#include "core/document/quorlax_doc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/document/job_list_text.h"
#include "core/document/recovery.h"
#include "core/import/drawing_file.h"
#include "core/model/clean_mark.h"
#include "core/model/page_archive.h"
#include "core/model/page_ops.h"
#include "core/plan/cut_plan.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"
#include "core/platform/text_escape.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/page_builder.h"
#include "core/plotfile/plot_options.h"
#include "core/plotfile/plt_writer.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {
namespace {

constexpr int32_t kPlotUnitsPerMm = 40;
constexpr int32_t kMinSplitPageLenMm = 100;

}  // namespace

CQuorlaxDoc::CQuorlaxDoc() : history_(std::make_unique<EditHistory>(*this)) {}

CQuorlaxDoc::~CQuorlaxDoc() = default;

int CQuorlaxDoc::AddPlotFile(const std::string& path, AfterRead after, std::string* why) {
    AddFileReport report;
    const int status = AddPlotFile(path, after, report);
    if (why != nullptr) {
        *why = report.why;
    }
    return status;
}

int CQuorlaxDoc::AddPlotFile(const std::string& path, AfterRead after, AddFileReport& report) {
    return AddPreparedPlotFile(PreparePlotFile(path), path, after, report);
}

std::string ReadNoticeText(const AddFileReport& report) {
    if (report.why.empty() || report.readNotice.empty()) {
        return report.why + report.readNotice;
    }
    return report.why + PickText("；", "; ") + report.readNotice;
}

std::string ReadNoticeLine(const std::string& name, const std::string& notice) {
    return EscapeText(name) + PickText("：", ": ") + notice;
}

namespace {

PreparedPlotFile PrepareWithSettings(const std::string& path, std::optional<bool> planOnArrival) {
    PlotReadOptions options;
    options.pens = ToolPensOf(Settings());
    return PreparePlotFileWith(path, std::move(options), planOnArrival);
}

}  // namespace

PreparedPlotFile PreparePlotFile(const std::string& path) {
    return PrepareWithSettings(path, std::nullopt);
}

PreparedPlotFile PreparePlotFileToPlan(const std::string& path) {
    return PrepareWithSettings(path, true);
}

PreparedPlotFile PreparePlotFileWith(const std::string& path, PlotReadOptions options,
                                     std::optional<bool> planOnArrival) {
    PreparedPlotFile prepared;
    AddFileReport& report = prepared.report;
    try {
        options.fonts = LabelFontPathsOf(Settings());
        const DrawingFileRead read = ReadDrawingFile(path, options);
        const ReadOutcome& outcome = read.outcome;
        prepared.status = outcome.status;
        report.read = outcome.identity;
        report.unreadable = outcome.unreadable;
        if (!outcome.Ok()) {
            report.why = outcome.failure;
            return prepared;
        }
        report.why = outcome.notice;
        report.readNotice = outcome.ignoredNotice;
        BuildPagesFromRecords(read.drawing.records, read.drawing.name, options.pens,
                              prepared.pages);
        // The clean-up of each page depends on that page alone, so the new pages are cleaned
        // here and the list's own pages when they are added.
        std::erase_if(prepared.pages, [](const std::unique_ptr<COnePage>& page) {
            return !NormaliseAfterRead(*page);
        });
        // With planning on arrival chosen, each page is planned as it comes in.
        const PlanChoices plan = PlanChoicesInForce();
        if (planOnArrival.value_or(plan.planOnArrival)) {
            PlanOptions options;
            options.keepDirections = plan.keepDirections;
            for (const auto& page : prepared.pages) {
                PlanCutOrder(*page, options);
            }
        }
    } catch (const std::bad_alloc&) {
        // The file is refused like one too big to read.
        prepared.pages.clear();
        prepared.status = ReadBadSize;
        report.why = OutOfMemoryFailureText();
    }
    return prepared;
}

int CQuorlaxDoc::AddPreparedPlotFile(PreparedPlotFile prepared, const std::string& path,
                                     AfterRead after, AddFileReport& report) {
    report = std::move(prepared.report);
    report.pagesAdded = 0;
    if (prepared.status != 0) {
        return prepared.status;
    }
    // The pages the list held before: running out of memory part way leaves only them.
    std::vector<const COnePage*> held;
    bool appended = false;
    try {
        held.reserve(pages_.size());
        for (const auto& page : pages_) {
            held.push_back(page.get());
        }
        Batch batch(*this);
        NormalisePages(pages_.size());
        const size_t before = pages_.size();
        report.firstAdded = before;
        appended = true;
        pages_.insert(pages_.end(), std::make_move_iterator(prepared.pages.begin()),
                      std::make_move_iterator(prepared.pages.end()));
        // A file of no pages splits nothing: the last page is then another file's, perhaps the
        // one a job works, whose place in the list must not change.
        const bool grew = pages_.size() != before;
        if (grew) {
            Changed(JobListChange::Kind::Added, static_cast<int>(before));
        }
        if (const int len = Settings().PLTFilePageLen.load(); grew && len > kMinSplitPageLenMm) {
            // Millimetres to plot units in 64 bits: a slice wider than any coordinate splits
            // nothing, however large the setting.
            const int64_t width = int64_t{len} * kPlotUnitsPerMm;
            SplitLastPage(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)));
        }
    } catch (const std::bad_alloc&) {
        // The file is refused like one too big to read; what it added goes again.
        if (appended) {
            std::sort(held.begin(), held.end());
            const size_t count = pages_.size();
            std::erase_if(pages_, [&held](const std::unique_ptr<COnePage>& page) {
                return !std::binary_search(held.begin(), held.end(), page.get());
            });
            if (pages_.size() != count) {
                Changed(JobListChange::Kind::Removed);
            }
        }
        report.why = OutOfMemoryFailureText();
        return ReadBadSize;
    }
    if (after == AfterRead::DeleteWhenAutoDelPlt && Settings().AutoDelPlt.load() != 0) {
        std::remove(path.c_str());
    }
    // Cleaning drops pages of no curves, also earlier ones, so the count may not grow.
    report.pagesAdded = pages_.size() > held.size() ? pages_.size() - held.size() : 0;
    return 0;
}

void CQuorlaxDoc::NormaliseAllPages() {
    NormalisePages(pages_.size());
}

void CQuorlaxDoc::NormalisePages(size_t count) {
    count = std::min(count, pages_.size());
    if (count == 0) {
        return;
    }
    // Pages left without curves are dropped as the loop goes, in one compaction pass. A page
    // known clean is passed over: cleaning it would give the same page, so only the pages that
    // changed since their last clean-up (or whose clean-up was not yet seen to settle) cost.
    // The settings are read once: every page is cleaned and marked under the same.
    const PageSettings settings = PageSettings::FromSettings();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        // The page being worked stays whatever it holds now: its job's end acts on it.
        if (!NormaliseUnlessClean(*pages_[i], settings) && !worked_.Is(pages_[i].get())) {
            history_->PageReworked(*pages_[i]);
            continue;
        }
        if (kept != i) {
            pages_[kept] = std::move(pages_[i]);
        }
        ++kept;
    }
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(kept),
                 pages_.begin() + static_cast<std::ptrdiff_t>(count));
    // Every page may have moved or been re-typed.
    Changed(JobListChange::Kind::Several);
}

void CQuorlaxDoc::SplitLastPage(int32_t length) {
    // Slices of no width would never shrink the page.
    if (pages_.empty() || length <= 0) {
        return;
    }
    COnePage& p = *pages_.back();
    p.Clean.Forget();
    // Slice by slice, a curve leaves the page in the first pass in which its largest X, shifted
    // left by one slice width per earlier pass, is no longer beyond the width; the passes go on
    // while any curve is beyond it. So each curve's slice follows from its largest X alone, and
    // the curves are dealt out in one stable pass, each moved once by its total shift.
    const int64_t len = length;
    std::vector<int64_t> sliceOf(p.Curves.size(), 0);
    int64_t passes = 0;
    for (size_t i = 0; i < p.Curves.size(); ++i) {
        const CCurve& c = *p.Curves[i];
        if (c.Points.empty()) {
            continue;
        }
        int64_t maxX = c.Points[0].x;
        for (const PlotPoint& pt : c.Points) {
            maxX = std::max<int64_t>(maxX, pt.x);
        }
        sliceOf[i] = maxX > len ? (maxX - len + len - 1) / len : 0;
        passes = std::max(passes, sliceOf[i]);
    }

    std::vector<std::unique_ptr<COnePage>> slices;
    slices.reserve(static_cast<size_t>(passes));
    for (int64_t k = 0; k < passes; ++k) {
        auto q = std::make_unique<COnePage>();
        q->Name = p.Name;
        q->PageNumber = static_cast<int32_t>(k + 1);
        slices.push_back(std::move(q));
    }
    size_t kept = 0;
    for (size_t i = 0; i < p.Curves.size(); ++i) {
        const int64_t k = std::min(sliceOf[i], passes);
        if (k != 0) {
            p.Curves[i]->MoveBy(static_cast<int32_t>(-k * len), 0);
        }
        if (k < passes) {
            slices[static_cast<size_t>(k)]->Curves.push_back(std::move(p.Curves[i]));
        } else {
            if (kept != i) {
                p.Curves[kept] = std::move(p.Curves[i]);
            }
            ++kept;
        }
    }
    p.Curves.resize(kept);
    for (auto& q : slices) {
        q->ComputeBounds();
    }
    p.ComputeBounds();
    p.PageNumber = static_cast<int32_t>(passes + 1);
    if (!slices.empty()) {
        history_->PageReworked(p);
    }
    pages_.insert(pages_.end() - 1, std::make_move_iterator(slices.begin()),
                  std::make_move_iterator(slices.end()));
    Changed(slices.empty() ? JobListChange::Kind::Edited : JobListChange::Kind::Several,
            slices.empty() ? static_cast<int>(pages_.size() - 1) : -1);
}

void CQuorlaxDoc::DeletePage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= pages_.size()) {
        return;
    }
    PageList removed;
    removed.push_back(std::move(pages_[static_cast<size_t>(index)]));
    pages_.erase(pages_.begin() + index);
    history_->PagesRemoved(static_cast<size_t>(index), std::move(removed));
    Changed(JobListChange::Kind::Removed, index);
}

void CQuorlaxDoc::DeleteAllPages() {
    if (pages_.empty()) {
        return;
    }
    history_->PagesRemoved(0, std::exchange(pages_, PageList{}));
    Changed(JobListChange::Kind::Removed);
}

int CQuorlaxDoc::SavePlt(const std::string& path) const {
    return quorlax::SavePlt(pages_, path, PltWriteOptionsOf(Settings()));
}

int CQuorlaxDoc::LoadArchive(const std::string& path, std::string* error) {
    // The list is replaced only when the whole file was read.
    PageList loaded;
    const int rc = ReadJobListFile(path, loaded, error);
    if (rc < 0) {
        return rc;
    }
    ReplacePages(std::move(loaded));
    return 0;
}

int ReadJobListFile(const std::string& path, PageList& out, std::string* error) {
    std::string bytes;
    if (!ReadOutsideFile(path, kMaxArchiveFileBytes, OverLimit::Refuse, bytes, error)) {
        return -1;
    }
    if (HasRecoveryTrailer(bytes)) {
        return LoadRecovery(bytes, out, error) ? 0 : -1;
    }
    return LoadPageArchive(bytes, out, error) < 0 ? -1 : 0;
}

void CQuorlaxDoc::AppendPages(PageList added) {
    InsertPages(pages_.size(), std::move(added));
}

void CQuorlaxDoc::InsertPages(size_t index, PageList added) {
    if (added.empty()) {
        return;
    }
    index = std::min(index, pages_.size());
    ForgetCleanMarks(added);
    std::vector<const COnePage*> inserted;
    inserted.reserve(added.size());
    for (const auto& page : added) {
        inserted.push_back(page.get());
    }
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(index),
                  std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    history_->PagesInserted(index, inserted);
    Changed(JobListChange::Kind::Added, static_cast<int>(index));
}

void CQuorlaxDoc::ReplacePage(size_t index, PageList pieces) {
    if (index >= pages_.size() || pieces.empty()) {
        return;
    }
    Batch batch(*this);
    DeletePage(static_cast<int32_t>(index));
    InsertPages(index, std::move(pieces));
}

void CQuorlaxDoc::AppendPage(std::unique_ptr<COnePage> page) {
    PageList one;
    one.push_back(std::move(page));
    AppendPages(std::move(one));
}

void CQuorlaxDoc::ReplacePages(PageList replacement) {
    ForgetCleanMarks(replacement);
    pages_ = std::move(replacement);
    history_->ListReplaced();
    Changed(JobListChange::Kind::Replaced);
}

void CQuorlaxDoc::ReplaceUnworkedPages(PageList replacement) {
    const long worked = WorkedIndex();
    if (worked >= 0) {
        replacement.insert(replacement.begin(), std::move(pages_[static_cast<size_t>(worked)]));
    }
    ReplacePages(std::move(replacement));
}

void CQuorlaxDoc::BeginWork(size_t index) {
    if (index >= pages_.size()) {
        return;
    }
    const COnePage& page = *pages_[index];
    worked_.Begin(page, page.Copies, JobListNameText(page));
    for (JobListListener* l : std::vector<JobListListener*>(listeners_)) {
        l->WorkedPageChanged();
    }
}

void CQuorlaxDoc::EndWork() {
    if (!worked_.Active()) {
        return;
    }
    worked_.End();
    for (JobListListener* l : std::vector<JobListListener*>(listeners_)) {
        l->WorkedPageChanged();
    }
}

long CQuorlaxDoc::JobPageIndex() const {
    if (worked_.Active()) {
        return WorkedIndex();
    }
    return pages_.empty() ? -1 : 0;
}

WorkedRecord CQuorlaxDoc::WorkedNow() const {
    const long index = WorkedIndex();
    return index < 0 ? WorkedRecord{} : WorkedRecord{index, worked_.CopiesAtStart()};
}

void CQuorlaxDoc::MovePage(size_t from, size_t to) {
    if (from >= pages_.size() || to >= pages_.size() || from == to) {
        return;
    }
    auto page = std::move(pages_[from]);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(from));
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(to), std::move(page));
    history_->PageMoved(*pages_[to], from, to);
    Changed(JobListChange::Kind::Moved, static_cast<int>(to));
}

void CQuorlaxDoc::SetCopies(size_t index, int32_t copies) {
    if (index >= pages_.size() || pages_[index]->Copies == copies) {
        return;
    }
    const int32_t before = std::exchange(pages_[index]->Copies, copies);
    history_->CopiesChanged(*pages_[index], before);
    Changed(JobListChange::Kind::CopiesChanged, static_cast<int>(index));
}

CQuorlaxDoc::PageEdit CQuorlaxDoc::EditPage(size_t index) {
    // Forgotten when the page is handed out and again when its edit ends, so that no clean-up
    // between the two can leave it marked.
    pages_[index]->Clean.Forget();
    history_->EditBegins(*pages_[index]);
    return PageEdit(this, index);
}

void CQuorlaxDoc::PageEdit::Discard() {
    CQuorlaxDoc* doc = std::exchange(doc_, nullptr);
    if (doc != nullptr && index_ < doc->pages_.size()) {
        doc->pages_[index_]->Clean.Forget();
        doc->history_->EditEnds(*doc->pages_[index_], false);
    }
}

void CQuorlaxDoc::PageEdit::End() {
    CQuorlaxDoc* doc = std::exchange(doc_, nullptr);
    if (doc == nullptr || index_ >= doc->pages_.size()) {
        return;
    }
    COnePage& page = *doc->pages_[index_];
    page.Clean.Forget();
    if (page.Curves.empty()) {
        // Whatever it covered before, an emptied page covers nothing now.
        page.MinX = page.MaxX = page.MinY = page.MaxY = 0;
    } else {
        page.ComputeBounds();
    }
    doc->history_->EditEnds(page, true);
    doc->Changed(JobListChange::Kind::Edited, static_cast<int>(index_));
}

CQuorlaxDoc::Batch::~Batch() {
    if (--doc_.batchDepth_ > 0 || doc_.batchChanges_ == 0) {
        return;
    }
    const JobListChange change = doc_.batchChange_;
    doc_.batchChanges_ = 0;
    for (JobListListener* l : std::vector<JobListListener*>(doc_.listeners_)) {
        l->JobListChanged(change);
    }
}

void CQuorlaxDoc::ForgetCleanMarks(const PageList& coming) {
    // Whatever a page went through outside the list, it is cleaned again at the next add.
    for (const auto& page : coming) {
        page->Clean.Forget();
    }
}

void CQuorlaxDoc::AddListener(JobListListener* listener) {
    listeners_.push_back(listener);
}

void CQuorlaxDoc::RemoveListener(JobListListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CQuorlaxDoc::Changed(JobListChange::Kind kind, int index) {
    // Checked at every change, before any page is made that could take the address of one gone.
    if (worked_.Page() != nullptr && WorkedIndex() < 0) {
        worked_.Left();
    }
    origins_.KeepOnly(pages);
    if (batchDepth_ > 0) {
        batchChange_ = ++batchChanges_ == 1 ? JobListChange{kind, index} : JobListChange{};
        return;
    }
    const JobListChange change{kind, index};
    // A listener may add or remove listeners while it hears.
    for (JobListListener* l : std::vector<JobListListener*>(listeners_)) {
        l->JobListChanged(change);
    }
}

const char* ReadStatusText(int status) {
    switch (status) {
        case 0:
            return "read";
        case 1:
            return "cannot open the file (missing, unreadable or still being written)";
        case -2:
            return "bad size (not a plot file)";
        case -3:
            return "bad format";
        default:
            return "cannot read the file";
    }
}

}  // namespace quorlax
