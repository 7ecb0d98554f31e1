#pragma once

#include <cstdint>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// For each curve that can serve as a container in DemoteNestedOutlines, the indices (ascending)
// of the curves it has to be compared with; every other pair is known to compare false both
// ways. Exposed for tests.
std::vector<std::vector<uint32_t>> NestedOutlineCandidates(const COnePage& page);

// DemoteNestedOutlines lists at most this many candidate pairs (8 bytes each) before it falls
// back to comparing every pair without a list.
inline constexpr size_t kNestedPairLimit = size_t{1} << 23;
void DemoteNestedOutlinesWithin(COnePage& page, size_t maxPairs);

}  // namespace quorlax
