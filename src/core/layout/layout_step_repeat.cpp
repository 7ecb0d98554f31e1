#include "core/layout/layout_step_repeat.h"

#include <algorithm>

#include "core/layout/layout_job_split.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

int32_t FitAcross(int32_t sheet, int32_t size, int32_t gap) {
    if (size > sheet) {
        return 0;
    }
    // n copies take n x size + (n - 1) x gap.
    return static_cast<int32_t>((int64_t{sheet} + gap) / (int64_t{size} + gap));
}

// A sheet holding count copies of the page, the first at the sheet's corner.
std::unique_ptr<COnePage> Sheet(const COnePage& page, const StepGrid& grid, int32_t gap,
                                int64_t count) {
    auto sheet = std::make_unique<COnePage>();
    sheet->Name = page.Name;
    sheet->PageNumber = page.PageNumber;
    const int64_t stepX = int64_t{page.MaxX} - page.MinX + gap;
    const int64_t stepY = int64_t{page.MaxY} - page.MinY + gap;
    sheet->Curves.reserve(page.Curves.size() * static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        const int64_t dx = k % grid.columns * stepX - page.MinX;
        const int64_t dy = k / grid.columns * stepY - page.MinY;
        for (const auto& curve : page.Curves) {
            CCurve& copy = sheet->AppendCurve(std::make_unique<CCurve>(*curve));
            copy.Selected = 0;
            // Within the sheet, whatever the page's own coordinates were.
            for (PlotPoint& p : copy.Points) {
                p.x = static_cast<int32_t>(p.x + dx);
                p.y = static_cast<int32_t>(p.y + dy);
            }
        }
    }
    sheet->ComputeBounds();
    sheet->ComputeToolExtents();
    return sheet;
}

}  // namespace

std::string CheckStepRepeatOptions(const StepRepeatOptions& o) {
    if (o.gap < 0 || o.gap > kMaxStepRepeatGap) {
        return PickText("间距应在 0 到 100 毫米之间", "The gap must be 0 to 100 mm");
    }
    if (o.copies < 2 || o.copies > kMaxStepRepeatCopies) {
        return PickText("份数应在 2 到 9999 之间", "The copies must be 2 to 9999");
    }
    if (o.sheetWidth <= 0 || o.sheetLength <= 0) {
        return PickText("材料的宽和长应大于 0", "The sheet's width and length must be above 0");
    }
    return {};
}

StepGrid PlanStepRepeat(int32_t width, int32_t height, const StepRepeatOptions& o) {
    StepGrid grid;
    if (width < 0 || height < 0 || !CheckStepRepeatOptions(o).empty()) {
        return grid;
    }
    grid.columns = FitAcross(o.sheetWidth, width, o.gap);
    grid.rows = FitAcross(o.sheetLength, height, o.gap);
    if (grid.columns == 0 || grid.rows == 0) {
        return StepGrid{};
    }
    return grid;
}

StepRepeat LayOutCopies(const COnePage& page, const StepRepeatOptions& options) {
    StepRepeat out;
    out.why = CheckStepRepeatOptions(options);
    if (!out.why.empty()) {
        return out;
    }
    if (page.Curves.empty()) {
        out.why = PickText("页面是空的", "The page is empty");
        return out;
    }
    const int64_t width = int64_t{page.MaxX} - page.MinX;
    const int64_t height = int64_t{page.MaxY} - page.MinY;
    if (width <= options.sheetWidth && height <= options.sheetLength) {
        out.grid =
            PlanStepRepeat(static_cast<int32_t>(width), static_cast<int32_t>(height), options);
    }
    if (out.grid.PerSheet() == 0) {
        out.why = PickText("页面比材料大, 一份也放不下", "The page is larger than the sheet");
        return out;
    }
    const int64_t perSheet = std::min<int64_t>(out.grid.PerSheet(), options.copies);
    // The grid may hold more than the copies: it is only filled as far as they go.
    const int64_t full = options.copies / perSheet;
    const int64_t left = options.copies % perSheet;
    size_t points = 0;
    for (const auto& curve : page.Curves) {
        points += curve->Points.size();
    }
    if (points > kMaxSplitPoints / static_cast<size_t>(perSheet + left)) {
        out.why = PickText("页面的点数乘以每张的份数太多",
                           "The page's points times the copies on a sheet are too many");
        return out;
    }
    out.pages.push_back(Sheet(page, out.grid, options.gap, perSheet));
    out.pages.back()->Copies = static_cast<int32_t>(full);
    if (left > 0) {
        out.pages.push_back(Sheet(page, out.grid, options.gap, left));
    }
    out.sheets = static_cast<int32_t>(full + (left > 0 ? 1 : 0));
    const auto count = static_cast<int32_t>(out.pages.size());
    if (count > 1) {
        for (int32_t i = 0; i < count; ++i) {
            out.pages[static_cast<size_t>(i)]->PieceNumber = i + 1;
            out.pages[static_cast<size_t>(i)]->PieceCount = count;
        }
    }
    return out;
}

}  // namespace quorlax
