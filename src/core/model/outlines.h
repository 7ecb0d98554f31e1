#pragma once

#include <cstdint>
#include <vector>

#include "model/page.h"

namespace quorlax {

// For each curve that can serve as a container in DemoteNestedOutlines, the indices (ascending)
// of the curves it has to be compared with; every other pair is known to compare false both
// ways. Exposed for tests.
std::vector<std::vector<uint32_t>> NestedOutlineCandidates(const COnePage& page);

}  // namespace quorlax
