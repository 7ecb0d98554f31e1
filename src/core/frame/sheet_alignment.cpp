/*
 * Aligns a page to a sheet on the table by measuring 2 to 4 drawn marks with the head. Begin
 * computes where the marks would lie without alignment, Confirm records the head position for one
 * mark after another, and the last one triggers the fit, which Accept turns into the placement.
 * The accepted alignment is kept apart from the measuring, so starting or abandoning a new one
 * leaves it in force until Accept replaces it or Clear or PageLeft drops it.
 */
#include "core/frame/sheet_alignment.h"

#include <cstdio>
#include <utility>

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/status_thread.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"

namespace quorlax {

bool SheetAlignment::Begin(const COnePage& page, std::vector<MarkPoint> drawingMarks,
                           const JobSettings& settings, int32_t originX, int32_t originY,
                           const MarkFitLimits& limits, std::string& refusal) {
    // Checked before any member is touched, so a refusal leaves a measurement under way as it was.
    if (drawingMarks.size() < 2 || drawingMarks.size() > 4) {
        refusal = PickText("请在图中选择 2 到 4 个标记（圆、十字或靶标）。",
                           "Select 2 to 4 marks (circles, crosses or targets) in the drawing.");
        return false;
    }
    step_ = Step::Measuring;
    // Kept as a bare pointer and later used only to recognise the page; PageLeft has to hear of a
    // page that goes, or another one at the same address would pass for it.
    page_ = &page;
    drawn_ = std::move(drawingMarks);
    measured_.clear();
    expected_.clear();
    settings_ = settings;
    limits_ = limits;
    fit_ = MarkFit{};
    double ox = 0.0;
    double oy = 0.0;
    PulsesToTableMm(originX, originY, settings, ox, oy);
    // The rightmost map applies first: scale by 40, preparation, plot to job, and last the shift
    // to the job origin in table millimetres.
    unaligned_ = Affine2::Shift(ox, oy).After(PlotToJobMm(settings)
                                                  .After(PreparationMap(page, settings.page))
                                                  .After(Affine2::Scale(40.0, 40.0)));
    for (const MarkPoint& m : drawn_) {
        MarkPoint t;
        unaligned_.Apply(m.x, m.y, t.x, t.y);
        expected_.push_back(t);
    }
    return true;
}

// Positions are matched to marks by order alone, so the head must visit the marks in the order
// Begin received them. Calls after the last mark are ignored until Back reopens the measuring.
void SheetAlignment::Confirm(int32_t headX, int32_t headY) {
    if (step_ != Step::Measuring) {
        return;
    }
    MarkPoint head;
    PulsesToTableMm(headX, headY, settings_, head.x, head.y);
    measured_.push_back(head);
    if (measured_.size() < drawn_.size()) {
        return;
    }
    std::vector<MarkPair> pairs;
    for (size_t i = 0; i < drawn_.size(); ++i) {
        pairs.push_back(MarkPair{expected_[i], measured_[i]});
    }
    fit_ = FitMarks(pairs, DefaultMarkFitModel(pairs.size()), limits_);
    // Fitted is reached even when the fit breaks the limits; Accept is what refuses it.
    step_ = Step::Fitted;
}

void SheetAlignment::Back() {
    // The Idle test matters after Accept, which leaves measured_ filled: without it Back would
    // reopen a finished alignment.
    if (measured_.empty() || step_ == Step::Idle) {
        return;
    }
    // Stepping back from a finished fit drops that fit too, since it was computed with the mark
    // now removed.
    measured_.pop_back();
    fit_ = MarkFit{};
    step_ = Step::Measuring;
}

bool SheetAlignment::Accept() {
    if (step_ != Step::Fitted || !fit_.accepted) {
        return false;
    }
    const MarkMap& m = fit_.map;
    const Affine2 sheet{m.a, m.b, m.c, m.d, m.e, m.f};
    // The fit maps expected to measured table positions, so it comes after the unaligned map.
    placement_.drawingToTable = sheet.After(unaligned_);
    // The same correction expressed in drawing coordinates scaled by 40: out to the aligned table
    // position, then back through the unaligned map. If the marks lie exactly where expected, the
    // fit is the identity and so is this map.
    landing_ = Affine2::Scale(40.0, 40.0)
                   .After(unaligned_.Inverse())
                   .After(placement_.drawingToTable)
                   .After(Affine2::Scale(1.0 / 40.0, 1.0 / 40.0));
    alignedPage_ = page_;
    alignedResidual_ = fit_.maxResidualMm;
    step_ = Step::Idle;
    return true;
}

// Ends the measuring only; the accepted alignment stays.
void SheetAlignment::Abandon() {
    step_ = Step::Idle;
    page_ = nullptr;
    drawn_.clear();
    expected_.clear();
    measured_.clear();
    fit_ = MarkFit{};
}

void SheetAlignment::Clear() {
    Abandon();
    alignedPage_ = nullptr;
    placement_ = SheetPlacement{};
    alignedResidual_ = 0.0;
    landing_ = Affine2{};
}

void SheetAlignment::PageLeft(const COnePage* page) {
    if (page == nullptr) {
        return;
    }
    // The two tests are independent, because one page can be both the one being measured and the
    // one already aligned.
    if (page_ == page) {
        Abandon();
    }
    if (alignedPage_ == page) {
        alignedPage_ = nullptr;
        placement_ = SheetPlacement{};
        alignedResidual_ = 0.0;
        landing_ = Affine2{};
    }
}

std::string SheetAlignment::StatusText() const {
    if (alignedPage_ == nullptr) {
        return {};
    }
    char text[160];
    std::snprintf(
        text, sizeof text,
        PickText("对齐到标记已生效，残差 %.2f mm", "Alignment to marks active, residual %.2f mm"),
        alignedResidual_);
    return text;
}

std::string SheetAlignment::MarkText() const {
    // Once every mark is measured there is no next one, and drawn_ must not be indexed.
    if (step_ != Step::Measuring || CurrentMark() >= MarkCount()) {
        return {};
    }
    const MarkPoint m = drawn_[CurrentMark()];
    char text[200];
    std::snprintf(text, sizeof text,
                  PickText("标记 %zu / %zu（图中位置 %.1f, %.1f mm）",
                           "Mark %zu of %zu (drawn at %.1f, %.1f mm)"),
                  CurrentMark() + 1, MarkCount(), m.x, m.y);
    return text;
}

namespace {

// Polling paused for one exchange, as the control panel does around its commands.
struct PollingPaused {
    PollingPaused() { Settings().SetPolling(0); }
    ~PollingPaused() { Settings().SetPolling(1); }
};

}  // namespace

// The reply holds x in its first four bytes and y in the next four, little-endian. On failure x
// and y keep their values.
bool ReadJobOriginNow(int32_t& x, int32_t& y) {
    PollingPaused paused;
    uint8_t param = 1;
    ReplyBuffer reply{};
    if (MyCommu().SendRequest(CMD_READ_JOB_ORIGIN, 1, &param, 8, reply) != 0) {
        return false;
    }
    x = LoadLEInt32(reply.data());
    y = LoadLEInt32(reply.data() + 4);
    return true;
}

// QueryHeadPosition leaves its result in the shared HeadPosX and HeadPosY, which are read only
// after it succeeded, so a failed query never returns an older position as current.
bool ReadHeadNow(int32_t& x, int32_t& y) {
    PollingPaused paused;
    if (!QueryHeadPosition()) {
        return false;
    }
    x = HeadPosX.load();
    y = HeadPosY.load();
    return true;
}

}  // namespace quorlax
