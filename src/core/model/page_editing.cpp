/*
 * Edits the selected curves of a page: one function gives them a common direction, the other cuts
 * them at sharp turns. Splitting rebuilds the curve list in order, with the pieces right behind
 * the curve they came from.
 */
#include <cmath>

#include "core/model/page_ops.h"

namespace quorlax {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// The turn at vertex m, in (-pi, pi].
double TurnAt(const PointList& pts, size_t m) {
    // Needs a point on each side of m, so callers must leave out both ends.
    double a1 = Heading(pts[m - 1], pts[m]);
    double a2 = Heading(pts[m], pts[m + 1]);
    double f = a2 - a1;
    // Headings of 3 and -3 differ by -6, though the real turn is small; adding a full turn gives
    // about 0.28.
    if (f > kPi) {
        f -= kTwoPi;
    } else if (f <= -kPi) {
        f += kTwoPi;
    }
    return f;
}

}  // namespace

bool AlignDirections(COnePage& page) {
    CCurve* first = nullptr;
    for (auto& curve : page.Curves) {
        if (curve->Selected) {
            first = curve.get();
            break;
        }
    }
    if (first == nullptr || first->ComputeDirection() == DirNone) {
        return false;
    }
    int32_t reference = DirNone;
    bool seenFirst = false;
    for (auto& curve : page.Curves) {
        if (!curve->Selected) {
            continue;
        }
        if (!seenFirst) {
            seenFirst = true;
            // The first selected curve is always reversed, and its new direction becomes the
            // reference. The others are reversed only where they differ from it.
            curve->Reverse();
            reference = curve->ComputeDirection();
        } else if (curve->ComputeDirection() != reference) {
            curve->Reverse();
        }
    }
    return true;
}

// Splitting a piece again only ever looks at the vertices after its corner, so the pieces of
// one curve are the runs between its sharp vertices, found in one walk over its points.
void SplitAtCorners(COnePage& page, double maxTurn) {
    std::vector<std::unique_ptr<CCurve>> result;
    result.reserve(page.Curves.size());
    for (auto& curve : page.Curves) {
        CCurve& c = *curve;
        if (!IsCutClass(c.ToolType) || !c.Selected || c.Points.size() <= 2) {
            result.push_back(std::move(curve));
            continue;
        }
        const PointList& pts = c.Points;
        std::vector<size_t> corners;
        for (size_t m = 1; m + 1 < pts.size(); ++m) {
            if (std::fabs(TurnAt(pts, m)) > maxTurn) {
                corners.push_back(m);
            }
        }
        if (corners.empty()) {
            result.push_back(std::move(curve));
            continue;
        }
        std::vector<std::unique_ptr<CCurve>> pieces;
        for (size_t k = 0; k < corners.size(); ++k) {
            // Neighbouring pieces share their corner point. With points 0 to 9 and corners at 3
            // and 6, the original keeps 0 to 3 and the pieces get 3 to 6 and 6 to 9.
            size_t from = corners[k];
            size_t to = k + 1 < corners.size() ? corners[k + 1] : pts.size() - 1;
            auto piece = std::make_unique<CCurve>();
            piece->Selected = c.Selected;
            piece->ToolType = c.ToolType;
            // These are the whole curve's bounds; the piece has its own only after ComputeBounds.
            piece->MinX = c.MinX;
            piece->MaxX = c.MaxX;
            piece->MinY = c.MinY;
            piece->MaxY = c.MaxY;
            piece->Points.assign(pts.begin() + static_cast<std::ptrdiff_t>(from),
                                 pts.begin() + static_cast<std::ptrdiff_t>(to) + 1);
            pieces.push_back(std::move(piece));
        }
        // Shortening has to wait until the pieces are copied, because pts refers to these same
        // points.
        c.Points.resize(corners[0] + 1);
        result.push_back(std::move(curve));
        for (auto& piece : pieces) {
            result.push_back(std::move(piece));
        }
    }
    page.Curves = std::move(result);
}

}  // namespace quorlax
