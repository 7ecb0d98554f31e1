#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/job/job_settings.h"
#include "core/job/sheet_placement.h"
#include "core/model/page.h"
#include "core/printcut/mark_fit.h"

namespace quorlax {

// The alignment of a printed sheet to its marks, step by step:
//  1. Begin: the marks (their centres in the drawing, mm, in the order the operator finds them)
//     of one page, the job settings and the job origin (command 34) as they stand.
//  2. For each mark in turn the operator brings the head over the printed mark and confirms:
//     Confirm takes the head position (command 33, pulses from the machine's zero point). Back
//     takes the last confirmation back.
//  3. After the last mark the fit is there (Fit): accepted or refused with the reason. Accept
//     keeps an accepted fit as the sheet's placement; Abandon drops the measuring and keeps
//     whatever placement was there.
// A placement is kept until the sheet is changed: by a new accepted fit, by Clear (the "clear
// alignment" command), by the aligned page leaving the job list (PageLeft), and by the program
// ending (nothing of it is stored). Setting another start point keeps it: the placement is in
// the table's frame and each start reads the job origin again.
//
// The fit compares, in the table frame (mm), each measured head position with where the job
// would put the mark's centre with no alignment (the job origin + the prepared page's point
// through the calibration), so that a sheet lying as drawn gives the identity, whatever the
// margin, shear and calibration.
class SheetAlignment {
  public:
    enum class Step { Idle, Measuring, Fitted };

    // False with the reason (display language) for fewer than 2 or more than 4 marks.
    bool Begin(const COnePage& page, std::vector<MarkPoint> drawingMarks,
               const JobSettings& settings, int32_t originX, int32_t originY,
               const MarkFitLimits& limits, std::string& refusal);
    void Confirm(int32_t headX, int32_t headY);
    void Back();
    bool Accept();
    void Abandon();
    void Clear();
    // The page left the job list (deleted, worked, the list cleared): the sheet is forgotten
    // when it was this page's. Also ends a measuring of that page.
    void PageLeft(const COnePage* page);

    Step CurrentStep() const { return step_; }
    size_t MarkCount() const { return drawn_.size(); }
    // The mark to find next (0-based); MarkCount() once all are measured.
    size_t CurrentMark() const { return measured_.size(); }
    // The mark as drawn, mm on the page.
    MarkPoint DrawnMark(size_t i) const { return drawn_[i]; }
    // Where the head finds the mark when the sheet lies as drawn, table mm.
    MarkPoint ExpectedHead(size_t i) const { return expected_[i]; }
    // The measured head position, table mm.
    MarkPoint MeasuredHead(size_t i) const { return measured_[i]; }
    const MarkFit& Fit() const { return fit_; }

    // The accepted placement, for the page it was fitted on (null when none).
    const COnePage* AlignedPage() const { return alignedPage_; }
    const SheetPlacement& Placement() const { return placement_; }
    double AlignedResidualMm() const { return alignedResidual_; }
    // "Alignment active, residual 0.12 mm", empty without a placement.
    std::string StatusText() const;
    // "Mark 2 of 3 (drawn at 120.0, 40.0 mm)".
    std::string MarkText() const;
    // Where the cut lands seen from the drawing: the page's plot units to the plot units where
    // the job with no alignment would put what is cut now (identity for a sheet lying as drawn).
    const Affine2& LandingOnPage() const { return landing_; }

  private:
    Step step_ = Step::Idle;
    const COnePage* page_ = nullptr;
    std::vector<MarkPoint> drawn_;
    std::vector<MarkPoint> expected_;
    std::vector<MarkPoint> measured_;
    JobSettings settings_;
    MarkFitLimits limits_;
    // Drawing mm -> table mm with no alignment, for the page at Begin.
    Affine2 unaligned_;
    MarkFit fit_;

    const COnePage* alignedPage_ = nullptr;
    SheetPlacement placement_;
    double alignedResidual_ = 0.0;
    Affine2 landing_;
};

// Asks the machine, with polling paused, where the job origin (command 34) and the head (command
// 33, which also sets HeadPosX/Y) lie, in pulses from its zero point; false when it does not
// answer. Window thread.
bool ReadJobOriginNow(int32_t& x, int32_t& y);
bool ReadHeadNow(int32_t& x, int32_t& y);

}  // namespace quorlax
