/*
 * Serves curve-sized requests from one process-wide pool guarded by a spin lock, and passes other
 * sizes to the heap. An allocation first pops the list of freed cells, then carves the next cell
 * from the current block, and maps a new block only when that one is used up. A free cell holds
 * the link to the next one in its own first bytes, so the list needs no extra memory. Sanitizer
 * builds replace the pool with plain heap calls.
 */
#include "model/curve_pool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#include "model/curve.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORLAX_PLAIN_CURVE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORLAX_PLAIN_CURVE_HEAP 1
#endif
#endif

namespace quorlax {

#ifdef QUORLAX_PLAIN_CURVE_HEAP

void* AllocateCurveCell(size_t size) {
    return ::operator new(size);
}

void FreeCurveCell(void* p, size_t size) {
    ::operator delete(p, size);
}

#else

namespace {

constexpr size_t kCell = (sizeof(CCurve) + alignof(CCurve) - 1) / alignof(CCurve) * alignof(CCurve);
constexpr size_t kBlock = size_t{2} << 20;  // one large page

class CurvePool {
  public:
    void* Allocate() {
        Lock();
        void* p = free_;
        if (p != nullptr) {
            free_ = *static_cast<void**>(p);
        } else {
            // Both pointers start null, so the first call maps a block too. The equality test
            // relies on NewBlock ending the block on a whole cell.
            if (next_ == end_ && !NewBlock()) {
                // No guard object releases the lock, so it must be cleared before the throw.
                Unlock();
                throw std::bad_alloc();
            }
            p = next_;
            next_ += kCell;
        }
        Unlock();
        return p;
    }

    void Free(void* p) {
        Lock();
        *static_cast<void**>(p) = free_;
        free_ = p;
        Unlock();
    }

  private:
    void Lock() {
        while (lock_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    void Unlock() { lock_.clear(std::memory_order_release); }

    // Maps a block aligned to the large page size, so that the system can back it with one.
    bool NewBlock() {
        void* raw =
            ::mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            return false;
        }
        const auto start = reinterpret_cast<uintptr_t>(raw);
        // Twice the size always contains an aligned block: a start at 5 MiB gives 6 MiB, and 1 MiB
        // is unmapped on either side.
        const uintptr_t aligned = (start + kBlock - 1) & ~(uintptr_t{kBlock} - 1);
        if (aligned > start) {
            ::munmap(raw, aligned - start);
        }
        const uintptr_t tail = start + 2 * kBlock - (aligned + kBlock);
        if (tail > 0) {
            ::munmap(reinterpret_cast<void*>(aligned + kBlock), tail);
        }
        ::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);
        next_ = reinterpret_cast<char*>(aligned);
        end_ = next_ + kBlock / kCell * kCell;
        return true;
    }

    std::atomic_flag lock_;
    void* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: curves of static lifetime may be freed after the end of main.
CurvePool& Pool() {
    static CurvePool* pool = new CurvePool;
    return *pool;
}

}  // namespace

void* AllocateCurveCell(size_t size) {
    // The size picks the source, so FreeCurveCell must get the same size back.
    return size == sizeof(CCurve) ? Pool().Allocate() : ::operator new(size);
}

void FreeCurveCell(void* p, size_t size) {
    if (size == sizeof(CCurve)) {
        Pool().Free(p);
    } else {
        ::operator delete(p, size);
    }
}

#endif

}  // namespace quorlax
