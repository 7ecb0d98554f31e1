/*
 * Turns one page into the sheets needed for a number of copies, either as a regular grid of the
 * page's bounds or by nesting the page's parts. LayOutCopies checks the options, then hands nested
 * work to NestCopies, or plans a grid with PlanStepRepeat and builds each page with Sheet. Either
 * way the first page stands for all full sheets and the leftovers follow it, with one note per
 * page in the same order. A refusal fills why and leaves pages empty. Sizes come in as plot units
 * and become millimetres for the nesting and the notes.
 */
#include "core/layout/layout_step_repeat.h"

#include <algorithm>
#include <cmath>

#include "core/layout/layout_job_split.h"
#include "core/layout/layout_parts.h"
#include "core/layout/nesting.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

// A sheet of 1000, a size of 300 and a gap of 80 give 1080 / 380 = 2: two copies take 680, three
// would take 1060. The sums are 64-bit because a size near the int32 limit plus the gap would
// overflow.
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
        // k fills a row before it goes up: with 3 columns, k = 4 is column 1 of row 1. Taking off
        // MinX brings the page's corner to 0: for bounds 100 to 500 and a gap of 80 the step is
        // 480 and dx is 380, so a point at x = 100 lands on 480.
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
    // Bounds wait until every curve is in place; NoteOf later reads MaxX from them as the used
    // length.
    sheet->ComputeBounds();
    sheet->ComputeToolExtents();
    return sheet;
}

size_t PointsOf(const COnePage& page) {
    size_t points = 0;
    for (const auto& curve : page.Curves) {
        points += curve->Points.size();
    }
    return points;
}

double PartArea(const LayoutPart& part) {
    double area = 0.0;
    for (const LayoutShape& shape : part.shapes) {
        area += ShapeArea(shape);
    }
    return area;
}

// The area of one copy of the page's parts, in square millimetres.
double PartsArea(const std::vector<LayoutPart>& parts) {
    double area = 0.0;
    for (const LayoutPart& part : parts) {
        area += PartArea(part);
    }
    return area;
}

// The area of the parts placed on a sheet.
double PlacedArea(const std::vector<LayoutPart>& parts, const LayoutSheet& sheet) {
    double area = 0.0;
    for (const Placement& p : sheet.placements) {
        area += PartArea(parts[p.part]);
    }
    return area;
}

// The note of a sheet page holding count copies of parts of the given area.
SheetNote NoteOf(const COnePage& sheet, const StepRepeatOptions& o, double area,
                 int64_t count = 1) {
    SheetNote note;
    // sheetWidth runs along X and so becomes the note's length; sheetLength becomes its width.
    note.lengthMm = o.sheetWidth / kLayoutUnitsPerMm;
    note.widthMm = o.sheetLength / kLayoutUnitsPerMm;
    note.usedLengthMm = std::max(0, sheet.MaxX) / kLayoutUnitsPerMm;
    // Without a used length or a width the density stays 0 instead of being divided by zero.
    if (note.usedLengthMm > 0.0 && note.widthMm > 0.0) {
        note.density = area * static_cast<double>(count) / (note.usedLengthMm * note.widthMm);
    }
    return note;
}

// A single page keeps its piece fields untouched; two pages become 1 of 2 and 2 of 2.
void NumberPieces(StepRepeat& out) {
    const auto count = static_cast<int32_t>(out.pages.size());
    if (count > 1) {
        for (int32_t i = 0; i < count; ++i) {
            out.pages[static_cast<size_t>(i)]->PieceNumber = i + 1;
            out.pages[static_cast<size_t>(i)]->PieceCount = count;
        }
    }
}

// The page's name and number on a sheet of nested copies.
void NameAsPage(COnePage& sheet, const COnePage& page) {
    sheet.Name = page.Name;
    sheet.PageNumber = page.PageNumber;
}

// Nests at most twice: the first run finds how many whole copies of the page one sheet takes, the
// second lays out the remainder. Each early return gives a reason and no pages.
StepRepeat NestCopies(const COnePage& page, const StepRepeatOptions& o) {
    StepRepeat out;
    PageParts got = PartsFromPage(page, 0, o.rotations);
    std::vector<LayoutPart>& parts = got.parts;
    const double area = PartsArea(parts);
    // The area divides the sheet's area below, so zero has to be refused first.
    if (parts.empty() || area <= 0.0) {
        out.why = PickText("页面没有可排的部件", "The page has no part to lay out");
        return out;
    }
    NestOptions nest;
    // Along the plot's X is the sheet's length for the nesting, across Y its width.
    nest.sheet.length = o.sheetWidth / kLayoutUnitsPerMm;
    nest.sheet.width = o.sheetLength / kLayoutUnitsPerMm;
    nest.sheet.gap = o.gap / kLayoutUnitsPerMm;
    nest.seconds = o.seconds;
    nest.threads = o.threads;
    // No sheet holds more copies than its area over a copy's: one more shows it full.
    const double sheetArea = nest.sheet.length * nest.sheet.width;
    // A sheet of 600000 square millimetres and a page of 50000 give 12 + 1 = 13, or fewer if fewer
    // copies are wanted. Asking for all 9999 would only slow the search down.
    const auto bound =
        static_cast<int64_t>(std::min<double>(o.copies, std::floor(sheetArea / area) + 1.0));
    // The first page carries up to bound copies and the leftovers number fewer than that, hence 2
    // x bound. Dividing the limit rather than multiplying the points avoids an overflow.
    if (PointsOf(page) > kMaxSplitPoints / static_cast<size_t>(2 * bound)) {
        out.why = PickText("页面的点数乘以每张的份数太多",
                           "The page's points times the copies on a sheet are too many");
        return out;
    }
    for (LayoutPart& part : parts) {
        part.copies = static_cast<int>(bound);
    }
    const LayoutResult first = NestParts(parts, nest);
    // Whole copies of the page on the first sheet: as many as its scarcest part has there.
    std::vector<int> onFirst(parts.size(), 0);
    if (!first.sheets.empty()) {
        for (const Placement& p : first.sheets[0].placements) {
            ++onFirst[p.part];
        }
    }
    // One part placed 7 times and another 5 times make 5 whole copies. A part missing from the
    // sheet, or no sheet at all, gives 0.
    const int64_t perSheet = *std::min_element(onFirst.begin(), onFirst.end());
    if (perSheet == 0) {
        out.why = first.notPlaced.empty()
                      ? PickText("页面比材料大, 一份也放不下", "The page is larger than the sheet")
                      : first.notPlaced.front().reason;
        return out;
    }
    LayoutResult full;
    full.sheets.emplace_back();
    for (const Placement& p : first.sheets[0].placements) {
        if (p.copy < perSheet) {
            full.sheets[0].placements.push_back(p);
        }
    }
    out.perSheet = perSheet;
    out.pages = SheetPages(parts, full);
    // One page stands for every full sheet: 10 copies at 4 per sheet give Copies = 2, with 2 left
    // over.
    out.pages[0]->Copies = static_cast<int32_t>(o.copies / perSheet);
    out.notes.push_back(NoteOf(*out.pages[0], o, area, perSheet));
    const int64_t left = o.copies % perSheet;
    if (left > 0) {
        for (LayoutPart& part : parts) {
            part.copies = static_cast<int>(left);
        }
        const LayoutResult rest = NestParts(parts, nest);
        std::vector<std::unique_ptr<COnePage>> more = SheetPages(parts, rest);
        for (size_t s = 0; s < more.size(); ++s) {
            // The leftovers may spread over several sheets, so each note measures the parts really
            // placed there. It is taken before the page is moved away.
            out.notes.push_back(NoteOf(*more[s], o, PlacedArea(parts, rest.sheets[s])));
            out.pages.push_back(std::move(more[s]));
        }
    }
    for (auto& sheet : out.pages) {
        NameAsPage(*sheet, page);
    }
    // The first page counts once per full sheet, each later page once: 10 copies at 4 per sheet
    // with one leftover page are 2 + 2 - 1 = 3.
    out.sheets =
        static_cast<int32_t>(o.copies / perSheet) + static_cast<int32_t>(out.pages.size()) - 1;
    NumberPieces(out);
    return out;
}

}  // namespace

// Reports the first rule broken. The default of 1 copy is refused, so callers have to set copies.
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

// Bad options, a negative size and a drawing too large all end in a 0 x 0 grid, which LayOutCopies
// recognises by PerSheet() being 0.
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
    if (options.nested) {
        return NestCopies(page, options);
    }
    // The differences are 64-bit, and they are compared with the sheet before being narrowed to
    // int32.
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
    // A grid for 20 with 12 copies gives perSheet 12, one full sheet and none left; with 50 copies
    // it gives 20, 2 full sheets and 10 left.
    const int64_t perSheet = std::min<int64_t>(out.grid.PerSheet(), options.copies);
    // The grid may hold more than the copies: it is only filled as far as they go.
    const int64_t full = options.copies / perSheet;
    const int64_t left = options.copies % perSheet;
    // However often the full sheet is worked, its curves are stored once, so only perSheet + left
    // copies count.
    if (PointsOf(page) > kMaxSplitPoints / static_cast<size_t>(perSheet + left)) {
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
    out.perSheet = perSheet;
    // One turn is enough here, as turning a part does not change its area.
    const double area = PartsArea(PartsFromPage(page, 0, {0.0}).parts);
    out.notes.push_back(NoteOf(*out.pages[0], options, area, perSheet));
    if (left > 0) {
        out.notes.push_back(NoteOf(*out.pages[1], options, area, left));
    }
    NumberPieces(out);
    return out;
}

}  // namespace quorlax
