#include "core/model/cell_pool.h"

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

bool CellsArePooled() {
    return false;
}

#else

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kMaxCellBytes / kGrain;
constexpr size_t kBlock = size_t{2} << 20;  // one large page
// What a thread takes from a shared block at a time, so that it carves cells without a lock.
constexpr size_t kChunk = size_t{64} << 10;

static_assert(kMaxCellBytes % kGrain == 0);
static_assert(kBlock % kChunk == 0);

using FreeLists = std::array<void*, kClasses>;

void Push(void*& list, void* cell) {
    *static_cast<void**>(cell) = list;
    list = cell;
}

// A thread's own cells: free lists and the rest of its chunk, used without a lock. Trivially
// destructible, so that it stays usable after the thread's guard has handed it back.
struct ThreadCells {
    FreeLists free;
    char* next;
    char* end;
    bool registered;
    bool retired;  // handed back at the thread's end: from then on the shared lists serve it
};
thread_local ThreadCells tCells{};

// A piece of memory given back by an ending thread, with its end and the next piece written
// at its start.
struct Spare {
    char* end;
    Spare* next;
};

class CellPool {
  public:
    // Gives the thread cells of class cls: every shared free cell of the class, else a chunk.
    void Refill(ThreadCells& cells, size_t cls) {
        Lock();
        if (shared_[cls] != nullptr) {
            cells.free[cls] = shared_[cls];
            shared_[cls] = nullptr;
        } else if (!TakeChunk(cells.next, cells.end)) {
            // What was left of the old chunk (less than one cell of this size) stays unused.
            Unlock();
            throw std::bad_alloc();
        }
        Unlock();
    }

    // For a thread whose own cells were handed back.
    void* AllocateShared(size_t cls) {
        Lock();
        void* p = shared_[cls];
        if (p != nullptr) {
            shared_[cls] = *static_cast<void**>(p);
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

    void FreeShared(void* p, size_t cls) noexcept {
        Lock();
        Push(shared_[cls], p);
        Unlock();
    }

    // The end of a thread: its free cells and the rest of its chunk go to the shared pool. A
    // list goes over whole where the pool has none of its size: walking the hundreds of
    // thousands of cells a big page leaves would cost a cache miss each.
    void HandBack(ThreadCells& cells) noexcept {
        Lock();
        for (size_t cls = 0; cls < kClasses; ++cls) {
            if (shared_[cls] == nullptr) {
                shared_[cls] = cells.free[cls];
                cells.free[cls] = nullptr;
            }
            while (void* p = cells.free[cls]) {
                cells.free[cls] = *static_cast<void**>(p);
                Push(shared_[cls], p);
            }
        }
        if (static_cast<size_t>(cells.end - cells.next) >= sizeof(Spare)) {
            auto* spare = reinterpret_cast<Spare*>(cells.next);
            spare->end = cells.end;
            spare->next = spares_;
            spares_ = spare;
        }
        cells.next = cells.end = nullptr;
        cells.retired = true;
        Unlock();
    }

  private:
    void Lock() noexcept {
        while (lock_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    void Unlock() noexcept { lock_.clear(std::memory_order_release); }

    bool TakeChunk(char*& next, char*& end) {
        if (spares_ != nullptr) {
            Spare* spare = spares_;
            spares_ = spare->next;
            end = spare->end;
            next = reinterpret_cast<char*>(spare);
            return true;
        }
        if (static_cast<size_t>(end_ - next_) < kChunk && !NewBlock()) {
            return false;
        }
        next = next_;
        end = next_ + kChunk;
        next_ = end;
        return true;
    }

    // Maps a block aligned to the large page size, so that the system can back it with one.
    // What was left of the previous block (less than a chunk) is not used.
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
    FreeLists shared_{};
    Spare* spares_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: objects of static lifetime may be freed after the end of main.
CellPool& Pool() {
    static CellPool* pool = new CellPool;
    return *pool;
}

// Hands the thread's cells back when the thread ends.
struct ThreadGuard {
    ~ThreadGuard() { Pool().HandBack(tCells); }
};
thread_local ThreadGuard tGuard;

// The first use of the pool on a thread arms its guard.
void Register(ThreadCells& cells) {
    cells.registered = true;
    static_cast<void>(&tGuard);
}

size_t SizeClass(size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

void* AllocateSmall(size_t cls) {
    ThreadCells& cells = tCells;
    if (void* p = cells.free[cls]) {
        cells.free[cls] = *static_cast<void**>(p);
        return p;
    }
    const size_t size = (cls + 1) * kGrain;
    if (static_cast<size_t>(cells.end - cells.next) >= size) {
        void* p = cells.next;
        cells.next += size;
        return p;
    }
    if (cells.retired) {
        return Pool().AllocateShared(cls);
    }
    if (!cells.registered) {
        Register(cells);
    }
    Pool().Refill(cells, cls);
    return AllocateSmall(cls);
}

void FreeSmall(void* p, size_t cls) noexcept {
    ThreadCells& cells = tCells;
    if (cells.retired) {
        Pool().FreeShared(p, cls);
        return;
    }
    if (!cells.registered) {
        Register(cells);
    }
    Push(cells.free[cls], p);
}

}  // namespace

void* AllocateCell(size_t bytes) {
    return bytes <= kMaxCellBytes ? AllocateSmall(SizeClass(bytes)) : ::operator new(bytes);
}

void FreeCell(void* p, size_t bytes) noexcept {
    if (bytes <= kMaxCellBytes) {
        FreeSmall(p, SizeClass(bytes));
    } else {
        ::operator delete(p, bytes);
    }
}

bool CellsArePooled() {
    return true;
}

#endif

}  // namespace quorlax
