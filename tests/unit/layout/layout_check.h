/*
 * Helpers for layout tests: one builds rectangular shapes, the other verifies a finished layout
 * against its parts and sheet. The check first walks the placements, testing each by itself and
 * collecting the placed shapes per sheet. It then adds the reported leftovers to the tally and
 * finally compares the collected shapes pairwise.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/layout/layout_types.h"
#include "core/layout/nesting.h"

namespace quorlax::test {

// The corners run around the outline without repeating the first one; the shape's second member
// stays empty.
inline LayoutShape Rect(double x0, double y0, double x1, double y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
}

// The checks every layout must pass: each copy placed once or reported, on its sheet, turned
// only as allowed, apart from every other by the gap (overlap measured as shared area).
inline void ExpectSoundLayout(const std::vector<LayoutPart>& parts, const SheetSpec& sheet,
                              const LayoutResult& result) {
    // Placed and reported copies share this tally. Together with the duplicate and range checks on
    // copy numbers, a matching total means that no copy is lost.
    std::vector<int> count(parts.size(), 0);
    std::set<std::pair<size_t, int>> seen;
    struct Placed {
        const LayoutShape* shape;
        Placement placement;
    };
    std::vector<std::vector<Placed>> bySheet(result.sheets.size());
    // Slack for rounding in lengths: with a gap of 5, a distance of 4.998 still passes.
    constexpr double kEps = 0.002;
    for (size_t s = 0; s < result.sheets.size(); ++s) {
        for (const Placement& p : result.sheets[s].placements) {
            // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling
            // test goes on.
            ASSERT_LT(p.part, parts.size());
            EXPECT_EQ(p.sheet, s);
            EXPECT_TRUE(seen.insert({p.part, p.copy}).second)
                << "part " << p.part << " copy " << p.copy << " placed twice";
            EXPECT_GE(p.copy, 0);
            EXPECT_LT(p.copy, parts[p.part].copies);
            ++count[p.part];
            const std::vector<double>& allowed = parts[p.part].rotations;
            // Compared exactly, so a layout must return an angle from the list unchanged.
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), p.rotation), allowed.end())
                << "turned by " << p.rotation;
            for (const LayoutShape& shape : parts[p.part].shapes) {
                for (const LayoutPoint& q : shape.outer) {
                    const LayoutPoint at = PlacePoint(p, q);
                    // The gap is also the margin at the sheet's edges: gap 5 and width 600 allow y
                    // from 5 to 595. A strip has no length limit, so there only usedLength bounds
                    // x.
                    EXPECT_GE(at.x, sheet.gap - kEps);
                    EXPECT_GE(at.y, sheet.gap - kEps);
                    EXPECT_LE(at.y, sheet.width - sheet.gap + kEps);
                    EXPECT_LE(at.x, result.sheets[s].usedLength + kEps);
                    if (!sheet.IsStrip()) {
                        EXPECT_LE(at.x, sheet.length - sheet.gap + kEps);
                    }
                }
                bySheet[s].push_back({&shape, p});
            }
        }
    }
    for (const UnplacedPart& u : result.notPlaced) {
        ASSERT_LT(u.part, parts.size());
        EXPECT_FALSE(u.reason.empty());
        count[u.part] += u.copies;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(count[i], parts[i].copies) << "part " << i;
    }
    for (const auto& placed : bySheet) {
        // Visits each pair once. Shapes of the same copy are compared too, so a part's own shapes
        // must also keep the gap.
        for (size_t a = 0; a < placed.size(); ++a) {
            for (size_t b = a + 1; b < placed.size(); ++b) {
                const double shared = SharedArea(*placed[a].shape, placed[a].placement,
                                                 *placed[b].shape, placed[b].placement);
                EXPECT_LT(shared, 1e-4) << "parts " << placed[a].placement.part << " and "
                                        << placed[b].placement.part << " overlap";
                // With no gap, parts may touch, and the area test alone applies.
                if (sheet.gap > 0.0) {
                    EXPECT_GE(ShapeDistance(*placed[a].shape, placed[a].placement, *placed[b].shape,
                                            placed[b].placement),
                              sheet.gap - kEps);
                }
            }
        }
    }
}

}  // namespace quorlax::test
