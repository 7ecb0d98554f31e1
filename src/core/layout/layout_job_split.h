#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// The most nodes a curve can give in the point stream: one per point, and, when the knife's
// corners are compensated (SharpAngleCompensite above 0), up to one more per cut point (a corner
// node). Conditioning only removes nodes otherwise, so a page whose curves add up to at most the
// machine's limit is never refused for its size.
size_t MostNodesOf(const CCurve& curve, bool cornerNodes);
size_t MostNodesOf(const COnePage& page, bool cornerNodes);

// The most points the pieces of one split may hold together (copies included).
inline constexpr size_t kMaxSplitPoints = size_t{32} << 20;

// A page cut into jobs the machine can hold.
struct JobSplit {
    // The jobs in working order, each worked once: the pieces of the page, as many times over
    // as the page had copies (a copy is the pieces one after the other on one sheet). Named as
    // the page, with the piece's number (PieceNumber of PieceCount).
    std::vector<std::unique_ptr<COnePage>> pages;
    // Curves longer than one job, cut at a point shared by the two pieces.
    size_t curvesCut = 0;
    // Empty when split; otherwise why not (in the display language), and pages is empty.
    std::string why;
};

// Splits the page into consecutive jobs of at most maxNodes nodes each (MostNodesOf), between
// curves in the page's order; a curve longer than a job on its own is cut at a point: the piece
// ends on that point and the next job starts on it, the pen lifted and lowered there. A page
// within the limit is not split (why says so).
JobSplit SplitIntoJobs(const COnePage& page, size_t maxNodes, bool cornerNodes);

}  // namespace quorlax
