#include "core/model/clean_mark.h"

#include <bit>
#include <new>
#include <optional>

#include "core/model/page.h"
#include "core/model/page_ops.h"

namespace quorlax {

// PageState must hold every field: a field it missed could change in a clean-up unseen, and the
// page would be taken for clean. A new field of a page or a curve goes into it, then here.
static_assert(sizeof(CCurve) == 72, "a curve field PageState does not compare");
static_assert(sizeof(COnePage) == 128, "a page field PageState does not compare");

CleaningSettings CleaningSettingsOf(const PageSettings& settings) {
    return CleaningSettings{settings.autoMoveToLeft ? 1 : 0, settings.autoMoveToBottom ? 1 : 0,
                            settings.findOutline ? 1 : 0};
}

CleaningSettings CleaningSettingsNow() {
    return CleaningSettingsOf(PageSettings::FromSettings());
}

PageState::CurveFields PageState::FieldsOf(const CCurve& c) {
    return CurveFields{c.Selected,     c.ToolType, c.MinX,      c.MaxX,
                       c.MinY,         c.MaxY,     c.Direction, std::bit_cast<uint64_t>(c.Length),
                       c.Points.size()};
}

PageState::PageState(const COnePage& page)
    : name_(page.Name), pageFields_{page.PageNumber, page.MaxX,        page.MinX,
                                    page.MaxY,       page.MinY,        page.PenMaxX,
                                    page.PenMaxY,    page.CutMaxX,     page.CutMaxY,
                                    page.Copies,     page.PieceNumber, page.PieceCount} {
    curves_.reserve(page.Curves.size());
    size_t points = 0;
    for (const auto& curve : page.Curves) {
        curves_.push_back(FieldsOf(*curve));
        points += curve->Points.size();
    }
    points_.reserve(points);
    for (const auto& curve : page.Curves) {
        points_.insert(points_.end(), curve->Points.begin(), curve->Points.end());
    }
}

bool PageState::Same(const COnePage& page) const {
    const PageState& was = *this;
    if (page.Curves.size() != was.curves_.size() || page.Name != was.name_) {
        return false;
    }
    const std::vector<int32_t> fields{page.PageNumber, page.MaxX,        page.MinX,
                                      page.MaxY,       page.MinY,        page.PenMaxX,
                                      page.PenMaxY,    page.CutMaxX,     page.CutMaxY,
                                      page.Copies,     page.PieceNumber, page.PieceCount};
    if (fields != was.pageFields_) {
        return false;
    }
    auto point = was.points_.begin();
    for (size_t i = 0; i < page.Curves.size(); ++i) {
        const CCurve& c = *page.Curves[i];
        if (!(FieldsOf(c) == was.curves_[i]) ||
            !std::equal(c.Points.begin(), c.Points.end(), point)) {
            return false;
        }
        point += static_cast<std::ptrdiff_t>(c.Points.size());
    }
    return true;
}

bool NormaliseUnlessClean(COnePage& page, const PageSettings& pageSettings) {
    const CleaningSettings settings = CleaningSettingsOf(pageSettings);
    if (page.Clean.Holds(settings)) {
        return true;
    }
    page.Clean.Forget();
    // Without the memory to keep the state, the page is cleaned as ever, only not marked.
    std::optional<PageState> was;
    try {
        was.emplace(page);
    } catch (const std::bad_alloc&) {
    }
    const bool kept = NormaliseAfterRead(page, pageSettings);
    if (kept && was && was->Same(page)) {
        page.Clean.Set(settings);
    }
    return kept;
}

}  // namespace quorlax
