#pragma once

#include <cstdint>
#include <string>

namespace quorlax {

class COnePage;
class JobPages;

// The page the job runner works, known by its identity: set when a job starts on a page and
// kept until the job's end has been handled, whatever happens to the list meanwhile. It is the
// one answer to "which page is being worked": the job's end acts on it, the list's edits, undo
// and redo leave it alone, an opened list keeps it, the held files leave it out and the
// recovery copy names it.
class WorkedPage {
  public:
    // A job started on page, which then had `copies` copies (the machine works the last of them).
    void Begin(const COnePage& page, int32_t copies, std::string name);
    // The job's end was handled.
    void End();
    // The page left the list (by a path that could not keep it): the job's end then acts on no
    // page of the list.
    void Left();

    // From the start of a job until its end was handled.
    bool Active() const { return active_; }
    // The page being worked; null when no job runs or when it has left the list.
    const COnePage* Page() const { return active_ ? page_ : nullptr; }
    bool Is(const COnePage* page) const { return page != nullptr && page == Page(); }
    // Its copies when the job started, and its name in the list then.
    int32_t CopiesAtStart() const { return copies_; }
    const std::string& Name() const { return name_; }
    // Its position in pages, -1 when no job runs or it is not there.
    long IndexIn(const JobPages& pages) const;

    // While one lives, no job starts by itself: the operator is being asked something whose
    // answer may decide about the work.
    void HoldStarts() { ++holds_; }
    void ReleaseStarts() { --holds_; }
    bool StartsHeld() const { return holds_ > 0; }
    class StartHold {
      public:
        explicit StartHold(WorkedPage& worked) : worked_(worked) { worked_.HoldStarts(); }
        StartHold(const StartHold&) = delete;
        StartHold& operator=(const StartHold&) = delete;
        ~StartHold() { worked_.ReleaseStarts(); }

      private:
        WorkedPage& worked_;
    };

  private:
    const COnePage* page_ = nullptr;
    int32_t copies_ = 0;
    std::string name_;
    bool active_ = false;
    int holds_ = 0;
};

// The position, in a list held elsewhere (the recovery copy, a held file), of the page a job was
// started on and the copies it had then.
struct WorkedRecord {
    long index = -1;
    int32_t copies = 0;
    bool Present() const { return index >= 0; }
};

}  // namespace quorlax
