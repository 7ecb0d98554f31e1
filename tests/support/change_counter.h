#pragma once

#include "core/document/quorlax_doc.h"

namespace quorlax::test {

// Counts the change notices of a document while it lives.
class ChangeCounter : public JobListListener {
  public:
    explicit ChangeCounter(CQuorlaxDoc& doc) : doc_(doc) { doc_.AddListener(this); }
    ~ChangeCounter() override { doc_.RemoveListener(this); }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
    void JobListChanged(const JobListChange& change) override {
        ++count;
        last = change;
    }
    int count = 0;
    JobListChange last;

  private:
    CQuorlaxDoc& doc_;
};

}  // namespace quorlax::test
