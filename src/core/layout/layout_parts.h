#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/layout/layout_types.h"
#include "core/model/page.h"

namespace quorlax {

// A curve is a closed cut outline when it cuts (half or full cut), has at least three points,
// ends within this many plot units (0.3 mm) of its start and encloses an area.
inline constexpr int32_t kClosedOutlineGap = 12;

// The parts of one page, and what was noticed on the way.
struct PageParts {
    std::vector<LayoutPart> parts;
    // Said to the operator: outlines taken other than as drawn, and why.
    std::vector<std::string> notes;
};

// The parts a page gives, each with the page's copies and the given turns:
// - every closed cut outline lying inside no other is a part; every curve inside it (holes,
//   outlines within, pen marks, half cuts, open cuts) moves with it, the outlines directly
//   inside it being its holes; outlines that overlap one another make one part together;
// - the curves lying inside no outline (all of a pen-only drawing) make one part by the convex
//   hull of their points, or by their bounds widened to 0.2 mm where the points lie on a line;
// - an outline that crosses itself is taken by the area it encloses (said in notes).
// A curve is inside an outline when its first, middle and last points are.
PageParts PartsFromPage(const COnePage& page, size_t pageIndex,
                        const std::vector<double>& rotations);

// The sheets of a layout as pages, in order: every placed copy's curves turned and moved as its
// placement says (in plot units, rounded to the nearest). The pages take the first placed part's
// page name and number the sheets from 1.
std::vector<std::unique_ptr<COnePage>> SheetPages(const std::vector<LayoutPart>& parts,
                                                  const LayoutResult& result);

}  // namespace quorlax
