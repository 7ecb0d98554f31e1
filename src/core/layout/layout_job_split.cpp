/*
 * Cuts a page with too many nodes for one job into a run of smaller pages. Curves are weighed by
 * their points and tool, and a page that fits already or cannot be split comes back with a reason
 * only. Otherwise pieces are filled greedily in page order: whole curves while they fit, runs of a
 * curve that is longer than a job. The finished pieces are then repeated for each copy.
 */
#include "core/layout/layout_job_split.h"

#include <algorithm>

#include "core/platform/message.h"

namespace quorlax {

namespace {

// Only cutting tools gain corner nodes: with cornerNodes set, 100 cut points weigh 200 and 100 pen
// points still weigh 100.
size_t NodesPerPoint(int32_t toolType, bool cornerNodes) {
    return cornerNodes && IsCutClass(toolType) ? 2 : 1;
}

std::unique_ptr<COnePage> NewPiece(const COnePage& page) {
    auto piece = std::make_unique<COnePage>();
    piece->Name = page.Name;
    piece->PageNumber = page.PageNumber;
    return piece;
}

void Finish(COnePage& piece) {
    piece.ComputeBounds();
    piece.ComputeToolExtents();
}

}  // namespace

size_t MostNodesOf(const CCurve& curve, bool cornerNodes) {
    return curve.Points.size() * NodesPerPoint(curve.ToolType, cornerNodes);
}

size_t MostNodesOf(const COnePage& page, bool cornerNodes) {
    size_t nodes = 0;
    for (const auto& curve : page.Curves) {
        nodes += MostNodesOf(*curve, cornerNodes);
    }
    return nodes;
}

JobSplit SplitIntoJobs(const COnePage& page, size_t maxNodes, bool cornerNodes) {
    JobSplit split;
    // A cut piece holds two points at least, and each of them may take two nodes.
    if (maxNodes < 4) {
        split.why = PickText("任务的点数上限太小", "The limit of points per job is too small");
        return split;
    }
    if (MostNodesOf(page, cornerNodes) <= maxNodes) {
        split.why = PickText("页面的点数未超出一个任务的上限, 无需拆分",
                             "The page's points fit one job already");
        return split;
    }
    size_t points = 0;
    for (const auto& curve : page.Curves) {
        points += curve->Points.size();
    }
    // A count of zero or less is taken as one copy, which also keeps the division below from
    // dividing by zero.
    const size_t copies = static_cast<size_t>(std::max(page.Copies, 1));
    // Pieces of cut curves share a point with the piece before: at most one more per job.
    if (points > kMaxSplitPoints / copies) {
        split.why = PickText("页面的点数乘以份数太多, 无法拆分",
                             "The page's points times its copies are too many to split");
        return split;
    }

    std::vector<std::unique_ptr<COnePage>> pieces;
    auto piece = NewPiece(page);
    size_t load = 0;
    auto next = [&] {
        Finish(*piece);
        pieces.push_back(std::move(piece));
        piece = NewPiece(page);
        load = 0;
    };
    for (const auto& curve : page.Curves) {
        const size_t weight = NodesPerPoint(curve->ToolType, cornerNodes);
        const size_t nodes = curve->Points.size() * weight;
        if (nodes <= maxNodes) {
            if (load + nodes > maxNodes) {
                next();
            }
            piece->AppendCurve(std::make_unique<CCurve>(*curve)).Selected = 0;
            load += nodes;
            continue;
        }
        // Longer than a job: in runs that fill each job, every run starting on the point where
        // the one before ended.
        ++split.curvesCut;
        const PointList& all = curve->Points;
        size_t from = 0;
        while (from + 1 < all.size()) {
            // A run needs two points to draw a line. This cannot fire on a fresh piece, as
            // maxNodes is at least 4 and weight at most 2.
            if ((maxNodes - load) / weight < 2) {
                next();
            }
            const size_t room = (maxNodes - load) / weight;
            // With maxNodes 10, weight 2 and an empty piece, a curve of 12 points goes out as
            // points 0..4, 4..8 and 8..11.
            const size_t to = std::min(all.size() - 1, from + room - 1);
            CCurve& run = piece->AppendNewCurve();
            run.ToolType = curve->ToolType;
            run.Points.assign(all.begin() + static_cast<std::ptrdiff_t>(from),
                              all.begin() + static_cast<std::ptrdiff_t>(to) + 1);
            load += (to - from + 1) * weight;
            from = to;
        }
    }
    if (!piece->Curves.empty()) {
        next();
    }

    const auto count = static_cast<int32_t>(pieces.size());
    for (size_t c = 0; c < copies; ++c) {
        for (int32_t i = 0; i < count; ++i) {
            const COnePage& one = *pieces[static_cast<size_t>(i)];
            std::unique_ptr<COnePage> out;
            // The last copy takes the pieces themselves, so it has to come after the others, which
            // still read them.
            if (c + 1 == copies) {
                out = std::move(pieces[static_cast<size_t>(i)]);
            } else {
                out = NewPiece(page);
                out->CopyFrom(one);
                Finish(*out);
            }
            // Numbers start again with each copy: two copies of three pieces run 1, 2, 3, 1, 2, 3,
            // each with a PieceCount of 3.
            out->PieceNumber = i + 1;
            out->PieceCount = count;
            out->Copies = 1;
            split.pages.push_back(std::move(out));
        }
    }
    return split;
}

}  // namespace quorlax
