#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// What the add-file sequence does with the source file once it has been read.
enum class AfterRead { Keep, DeleteWhenAutoDelPlt };

// The job list: the ordered pages still to be worked. Position 0 is the page the job runner
// works next. All operations run on the user-interface thread (or the single thread of a
// headless program).
class CQuorlaxDoc {
  public:
    virtual ~CQuorlaxDoc() = default;

    std::vector<std::unique_ptr<COnePage>> pages;

    // Reads a plot file (HP-GL, or a DXF or SVG drawing, told apart by content) and appends its
    // pages: read, build pages, normalise every page, split the last page by PLTFilePageLen when
    // above 100 mm, then the delete-after rule. Returns the reader's status (0 read, 1 cannot be
    // opened now, -2 bad size, -3 bad format); on a non-zero status the list is unchanged, the
    // file is left alone and why, when given, says what was wrong in one line. After a read, why
    // says what of the drawing was not converted (SVG text), or is empty.
    int AddPlotFile(const std::string& path, AfterRead after = AfterRead::DeleteWhenAutoDelPlt,
                    std::string* why = nullptr);

    // Cleans every page, drops pages left without curves, then finds outlines when enabled.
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
};

// The reader's status as a short reason for the operator ("cannot open", "bad size", ...).
const char* ReadStatusText(int status);

}  // namespace quorlax
