#pragma once

#include <cstddef>

namespace quorlax {

// Bounds on what one drawing may ask for, beyond the plot file's byte limit: entities and
// elements drawn (blocks and `use` repeat them, so a small file could otherwise ask for
// billions), and the depth of blocks inside blocks and of `use` inside `use`.
inline constexpr size_t kMaxDrawnEntities = 2000000;
inline constexpr int kMaxNesting = 32;

}  // namespace quorlax
