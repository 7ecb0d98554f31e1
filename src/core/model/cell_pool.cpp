#include "model/cell_pool.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORLAX_PLAIN_CELL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORLAX_PLAIN_CELL_HEAP 1
#endif
#endif

namespace quorlax {

#ifdef QUORLAX_PLAIN_CELL_HEAP

void* AllocateCell(size_t bytes) {
    return ::operator new(bytes);
}

void FreeCell(void* p, size_t bytes) noexcept {
    ::operator delete(p, bytes);
}

#else

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kMaxCellBytes / kGrain;
constexpr size_t kBlock = size_t{2} << 20;  // one large page

static_assert(kMaxCellBytes % kGrain == 0);

class CellPool {
  public:
    // cls: the size class, cells of (cls + 1) * kGrain bytes.
    void* Allocate(size_t cls) {
        Lock();
        void* p = free_[cls];
        if (p != nullptr) {
            free_[cls] = *static_cast<void**>(p);
        } else {
            const size_t size = (cls + 1) * kGrain;
            if (static_cast<size_t>(end_ - next_) < size && !NewBlock()) {
                Unlock();
                throw std::bad_alloc();
            }
            p = next_;
            next_ += size;
        }
        Unlock();
        return p;
    }

    void Free(void* p, size_t cls) noexcept {
        Lock();
        *static_cast<void**>(p) = free_[cls];
        free_[cls] = p;
        Unlock();
    }

  private:
    void Lock() noexcept {
        while (lock_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    void Unlock() noexcept { lock_.clear(std::memory_order_release); }

    // Maps a block aligned to the large page size, so that the system can back it with one.
    // What was left of the previous block (less than one cell of the size asked) is not used.
    bool NewBlock() {
        void* raw =
            ::mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            return false;
        }
        const auto start = reinterpret_cast<uintptr_t>(raw);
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
        end_ = next_ + kBlock;
        return true;
    }

    std::atomic_flag lock_;
    std::array<void*, kClasses> free_{};
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: objects of static lifetime may be freed after the end of main.
CellPool& Pool() {
    static CellPool* pool = new CellPool;
    return *pool;
}

size_t SizeClass(size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

}  // namespace

void* AllocateCell(size_t bytes) {
    return bytes <= kMaxCellBytes ? Pool().Allocate(SizeClass(bytes)) : ::operator new(bytes);
}

void FreeCell(void* p, size_t bytes) noexcept {
    if (bytes <= kMaxCellBytes) {
        Pool().Free(p, SizeClass(bytes));
    } else {
        ::operator delete(p, bytes);
    }
}

#endif

}  // namespace quorlax
