#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/edit_history.h"
#include "core/document/page_origin.h"
#include "core/document/worked_page.h"
#include "core/model/page.h"
#include "core/platform/file_identity.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/plot_options.h"

namespace quorlax {

// What the add-file sequence does with the source file once it has been read.
enum class AfterRead { Keep, DeleteWhenAutoDelPlt };

// What adding one file did, beyond the reader's status.
struct AddFileReport {
    // Why the file was not added, one line in the display language; when it was, what the
    // drawing held that was not converted (SVG text), empty for nothing.
    std::string why;
    // The file the reader opened, as it was then (unknown when it could not be opened).
    FileIdentity read;
    // Status 1 for a file the system will not let the program read: trying again won't help.
    bool unreadable = false;
    // Pages appended (after cleaning and splitting).
    size_t pagesAdded = 0;
    // Where the appended pages begin in the list: every page from there on is the file's.
    size_t firstAdded = 0;
    // For an HP-GL file read by the program's own reading: what it used that this reading
    // leaves out and the option that reads it completely (ReadOutcome::ignoredNotice).
    std::string readNotice;
};

// A plot file read and made into clean pages, not yet in any list: the first half of the
// add-file sequence. It touches no document, so it may run on a thread of its own.
struct PreparedPlotFile {
    int status = 0;        // the reader's
    AddFileReport report;  // what was read; pagesAdded is known once the pages are added
    std::vector<std::unique_ptr<COnePage>> pages;
};
PreparedPlotFile PreparePlotFile(const std::string& path);
// The same with the pages planned whatever plan.ini says (a file named with the window's --plan).
PreparedPlotFile PreparePlotFileToPlan(const std::string& path);
// The same with the reading and the knives' pens given (a watched folder's preset) instead of
// taken from the settings (options.fonts is taken from them all the same), and with the pages
// planned on arrival or not as planOnArrival says (nullopt: as plan.ini says).
PreparedPlotFile PreparePlotFileWith(const std::string& path, PlotReadOptions options,
                                     std::optional<bool> planOnArrival = std::nullopt);

// What the reader of an added file left out, for the operator once its pages are added: the
// drawing's notice (text not converted, paths left out as artwork) and the HP-GL reading's
// (commands ignored), joined; empty when it left out nothing.
std::string ReadNoticeText(const AddFileReport& report);
// "name: notice" as the window shows it, the name escaped.
std::string ReadNoticeLine(const std::string& name, const std::string& notice);

// The job list as its readers see it: pages by position, read-only. Changes go through the
// document's operations, so that everything following the list hears of each one.
class JobPages {
  public:
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = const COnePage*;
        using difference_type = std::ptrdiff_t;
        using pointer = const COnePage* const*;
        using reference = const COnePage*;

        const_iterator() = default;
        explicit const_iterator(PageList::const_iterator it) : it_(it) {}
        const COnePage* operator*() const { return it_->get(); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(it_++); }
        difference_type operator-(const const_iterator& other) const { return it_ - other.it_; }
        bool operator==(const const_iterator&) const = default;

      private:
        PageList::const_iterator it_;
    };

    explicit JobPages(const PageList& list) : list_(&list) {}
    JobPages(const JobPages&) = delete;
    JobPages& operator=(const JobPages&) = delete;

    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    const COnePage* operator[](size_t index) const { return (*list_)[index].get(); }
    const COnePage* front() const { return list_->front().get(); }
    const COnePage* back() const { return list_->back().get(); }
    const_iterator begin() const { return const_iterator(list_->begin()); }
    const_iterator end() const { return const_iterator(list_->end()); }
    // The whole list, for the writers that store it (archive, recovery copy, plot file).
    const PageList& List() const { return *list_; }

  private:
    const PageList* list_;
};

// What changed in the job list. Notices of one batch arrive as one, of kind Several.
struct JobListChange {
    enum class Kind {
        Added,          // pages appended or inserted
        Removed,        // pages deleted
        Edited,         // the curves of one page changed
        Moved,          // a page changed its position
        CopiesChanged,  // a page's copies
        Replaced,       // the whole list replaced (archive, restore)
        Several,        // more than one change in one batch
    };
    Kind kind = Kind::Several;
    // The page concerned, -1 when several or none.
    int index = -1;
};

// Hears of every change of the job list, on the thread that made it, after the change.
class JobListListener {
  public:
    virtual ~JobListListener() = default;
    virtual void JobListChanged(const JobListChange& change) = 0;
    // A job started on a page of the list, or its end was handled (see CQuorlaxDoc::Worked).
    virtual void WorkedPageChanged() {}
};

// The job list: the ordered pages still to be worked. Position 0 is the page the job runner
// works next; from a job's start until its end is handled, Worked() names the page it works. All
// operations run on the user-interface thread (or the single thread of a headless program). Every
// operation that changes the pages, their order, their copies or their curves ends in one change
// notice to the listeners.
class CQuorlaxDoc {
  public:
    CQuorlaxDoc();
    CQuorlaxDoc(const CQuorlaxDoc&) = delete;
    CQuorlaxDoc& operator=(const CQuorlaxDoc&) = delete;
    ~CQuorlaxDoc();

    // The pages, read-only.
    const JobPages pages{pages_};

    // Reads a plot file (HP-GL, or a DXF or SVG drawing, told apart by content) and appends its
    // pages: read, build pages, normalise every page, split the last page by PLTFilePageLen when
    // above 100 mm, then the delete-after rule. Returns the reader's status (0 read, 1 cannot be
    // opened now, -2 bad size, -3 bad format); on a non-zero status the list is unchanged, the
    // file is left alone and why, when given, says what was wrong in one line. After a read, why
    // says what of the drawing was not converted (SVG text), or is empty.
    int AddPlotFile(const std::string& path, AfterRead after = AfterRead::DeleteWhenAutoDelPlt,
                    std::string* why = nullptr);
    // The same, telling what was read and added.
    int AddPlotFile(const std::string& path, AfterRead after, AddFileReport& report);
    // The second half, on a file PreparePlotFile read from path: the list's own pages are
    // cleaned again (NormaliseAllPages), the new ones appended and the last page split.
    // AddPlotFile(path) is PreparePlotFile(path) followed by this.
    int AddPreparedPlotFile(PreparedPlotFile prepared, const std::string& path, AfterRead after,
                            AddFileReport& report);

    // Cleans every page, drops pages left without curves, then finds outlines when enabled. A
    // page known clean under the settings of now (COnePage::Clean) is passed over, which gives
    // the same page; the list forgets the mark of every page it hands out for a change, changes
    // itself (a split) or takes in.
    void NormaliseAllPages();
    // Splits the last page into slices of the given width (plot units) along X.
    void SplitLastPage(int32_t length);
    void DeletePage(int32_t index);
    void DeleteAllPages();
    // Writes all pages as one plot file. Returns 0 on success.
    int SavePlt(const std::string& path) const;

    // Replaces the list with the pages of a document archive. On failure the list is unchanged,
    // the result is negative and error says why.
    int LoadArchive(const std::string& path, std::string* error);

    // Appends pages at the end of the list, in order.
    void AppendPages(PageList added);
    void AppendPage(std::unique_ptr<COnePage> page);
    // Inserts pages before position index (at most the size), in order.
    void InsertPages(size_t index, PageList added);
    // Replaces the page at index with the pieces, in order, as one notice; inside an
    // OperatorStep one step of the edit history.
    void ReplacePage(size_t index, PageList pieces);
    // Replaces the whole list.
    void ReplacePages(PageList pages);
    // Replaces every page but the one being worked, which stays first with its copies; without
    // a job the same as ReplacePages.
    void ReplaceUnworkedPages(PageList pages);
    // Moves the page at from to position to; the pages between shift by one.
    void MovePage(size_t from, size_t to);
    void SetCopies(size_t index, int32_t copies);

    // Hands out one page for an edit of its curves; when the edit ends the page's bounds are
    // computed again (the list shows them) and the listeners hear of it.
    class PageEdit {
      public:
        PageEdit(PageEdit&& other) noexcept : doc_(other.doc_), index_(other.index_) {
            other.doc_ = nullptr;
        }
        PageEdit(const PageEdit&) = delete;
        PageEdit& operator=(const PageEdit&) = delete;
        PageEdit& operator=(PageEdit&&) = delete;
        ~PageEdit() { End(); }
        COnePage& operator*() const { return *doc_->pages_[index_]; }
        COnePage* operator->() const { return doc_->pages_[index_].get(); }
        // Ends the edit now: bounds, then the notice.
        void End();
        // Ends the edit without a notice: nothing was changed after all.
        void Discard();

      private:
        friend class CQuorlaxDoc;
        PageEdit(CQuorlaxDoc* doc, size_t index) : doc_(doc), index_(index) {}
        CQuorlaxDoc* doc_;
        size_t index_;
    };
    // index must name a page of the list.
    PageEdit EditPage(size_t index);

    // Changes made while a batch lives reach the listeners as one notice when the outermost
    // batch ends.
    class Batch {
      public:
        explicit Batch(CQuorlaxDoc& doc) : doc_(doc) { ++doc_.batchDepth_; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

      private:
        CQuorlaxDoc& doc_;
    };

    // The operator's changes made while a step lives are one step of the edit history; every
    // other change is the program's (see EditHistory). Open it only around the changes
    // themselves, never around a dialog, during which the program may change the list too.
    class OperatorStep {
      public:
        explicit OperatorStep(CQuorlaxDoc& doc) : doc_(doc) { doc_.history_->BeginStep(); }
        OperatorStep(const OperatorStep&) = delete;
        OperatorStep& operator=(const OperatorStep&) = delete;
        ~OperatorStep() { doc_.history_->EndStep(); }

      private:
        CQuorlaxDoc& doc_;
    };
    // The operator's changes, to undo and redo.
    EditHistory& History() { return *history_; }

    // The page the job runner works. BeginWork names the page at index (a job was started on
    // it), EndWork forgets it (the job's end was handled); the listeners hear of both.
    const WorkedPage& Worked() const { return worked_; }
    WorkedPage& Worked() { return worked_; }
    void BeginWork(size_t index);
    void EndWork();
    // Where the page being worked stands, -1 when no job runs or it has left the list.
    long WorkedIndex() const { return worked_.IndexIn(pages); }
    // The page a job's end acts on: the one being worked; the first page for a job whose start
    // named none (-1 for an empty list), -1 when the page being worked has left the list.
    long JobPageIndex() const;
    // The same with the copies it had at the start, for a copy of the list kept elsewhere.
    WorkedRecord WorkedNow() const;

    // The watched folder each page came from, where one did (see PageOrigins).
    const PageOrigins& Origins() const { return origins_; }
    PageOrigins& Origins() { return origins_; }

    void AddListener(JobListListener* listener);
    void RemoveListener(JobListListener* listener);

  private:
    void Changed(JobListChange::Kind kind, int index = -1);
    // NormaliseAllPages over the first count pages.
    void NormalisePages(size_t count);
    // Pages coming into the list are not known clean, whatever they went through outside it.
    static void ForgetCleanMarks(const PageList& coming);

    PageList pages_;
    WorkedPage worked_;
    PageOrigins origins_;
    std::unique_ptr<EditHistory> history_;
    std::vector<JobListListener*> listeners_;
    int batchDepth_ = 0;
    int batchChanges_ = 0;
    JobListChange batchChange_;
};

// Reads a job list from a file: a job-list archive, or one with the recovery copy's trailer (the
// recovery copy, a held file), whose pages then keep their copies. 0, or negative with error
// saying why (out unchanged).
int ReadJobListFile(const std::string& path, PageList& out, std::string* error);

// The reader's status as a short reason for the operator ("cannot open", "bad size", ...).
const char* ReadStatusText(int status);

}  // namespace quorlax
