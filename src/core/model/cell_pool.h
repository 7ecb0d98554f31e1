#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace quorlax {

// Memory for the many small objects of a page: curve objects and the point lists of short
// polylines. A plot file of text or hatching becomes hundreds of thousands of both; carving them
// from large blocks backed by large pages spares a heap call and, above all, a page fault for
// every few of them. Cells come in sizes of 8 bytes up to kMaxCellBytes; larger requests go to
// the heap. Freed cells are kept for the next request of their size; blocks are never given
// back. Sanitizer builds use the plain heap, so that their checks see every object.
inline constexpr size_t kMaxCellBytes = 256;

// Each thread carves its cells from a chunk of its own and keeps the cells it frees, without a
// lock; what a thread holds when it ends goes to the next thread that needs cells.
void* AllocateCell(size_t bytes);
void FreeCell(void* p, size_t bytes) noexcept;
// False in sanitizer builds, where every cell comes from the heap.
bool CellsArePooled();

// A standard allocator over the cells; all instances share the one pool.
template <typename T>
struct CellAllocator {
    using value_type = T;

    CellAllocator() noexcept = default;
    template <typename U>
    CellAllocator(const CellAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(AllocateCell(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeCell(p, n * sizeof(T)); }

    friend bool operator==(const CellAllocator&, const CellAllocator&) { return true; }
};

}  // namespace quorlax
