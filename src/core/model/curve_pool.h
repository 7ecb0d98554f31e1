#pragma once

#include <cstddef>

namespace quorlax {

// Memory for curve objects. A plot file of text or hatching becomes hundreds of thousands of
// curves; carving them from large blocks backed by large pages spares a heap call and, above
// all, a page fault for every few curves. Freed cells are kept for the next curves; blocks are
// never given back. Sanitizer builds use the plain heap, so that their checks see every curve.
void* AllocateCurveCell(size_t size);
void FreeCurveCell(void* p, size_t size);

}  // namespace quorlax
