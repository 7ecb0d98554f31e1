#include "core/model/cell_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quorlax {
namespace {

// Cell sizes no other test of this program frees on a thread of its own.
constexpr size_t kFirstSize = 200;
constexpr size_t kSecondSize = 232;

// A thread that ends leaves nothing behind: the cells it freed and the rest of its chunk are
// what the next thread gets.
TEST(CellPool, AnEndingThreadHandsItsCellsAndChunkToTheNext) {
    if (!CellsArePooled()) {
        GTEST_SKIP() << "cells come from the heap in this build";
    }
    void* freed = nullptr;
    std::thread([&] {
        freed = AllocateCell(kFirstSize);
        FreeCell(freed, kFirstSize);
    }).join();

    void* again = nullptr;
    void* other = nullptr;
    std::thread([&] {
        again = AllocateCell(kFirstSize);
        other = AllocateCell(kSecondSize);
        FreeCell(again, kFirstSize);
        FreeCell(other, kSecondSize);
    }).join();
    EXPECT_EQ(again, freed);
    EXPECT_EQ(other, static_cast<char*>(freed) + kFirstSize);
}

// The cells two ending threads freed all reach the next thread: the first thread's list goes
// over whole, the second one's joins it.
TEST(CellPool, CellsOfSeveralEndingThreadsAreAllHandedOn) {
    if (!CellsArePooled()) {
        GTEST_SKIP() << "cells come from the heap in this build";
    }
    constexpr size_t kSize = 248;
    // Both threads hold their cells until the other has taken its own, so that neither takes
    // cells the other freed.
    std::vector<void*> cells[2];
    std::atomic<int> holding{0};
    auto work = [&](int self) {
        for (int i = 0; i < 50; ++i) {
            cells[self].push_back(AllocateCell(kSize));
        }
        ++holding;
        while (holding.load() < 2) {
            std::this_thread::yield();
        }
        for (void* p : cells[self]) {
            FreeCell(p, kSize);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    std::vector<void*> freed = cells[0];
    freed.insert(freed.end(), cells[1].begin(), cells[1].end());
    std::vector<void*> again;
    std::thread([&] {
        for (size_t i = 0; i < freed.size(); ++i) {
            again.push_back(AllocateCell(kSize));
        }
        for (void* p : again) {
            FreeCell(p, kSize);
        }
    }).join();
    std::sort(freed.begin(), freed.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(std::unique(freed.begin(), freed.end()), freed.end());
    EXPECT_EQ(again, freed);
}

// Cells made on one thread and freed on another while both run are never handed out twice.
TEST(CellPool, CellsFreedOnAnotherThreadAreNeverSharedTwice) {
    constexpr int kRounds = 2000;
    constexpr int kCells = 64;
    std::atomic<bool> fault{false};
    std::vector<void*> handed[2];
    std::atomic<int> ready{0};
    auto work = [&](int self) {
        for (int r = 0; r < kRounds; ++r) {
            std::vector<void*> mine;
            for (int i = 0; i < kCells; ++i) {
                auto* p = static_cast<int*>(AllocateCell(40));
                p[0] = self;
                p[1] = i;
                mine.push_back(p);
            }
            for (int i = 0; i < kCells; ++i) {
                const auto* p = static_cast<int*>(mine[static_cast<size_t>(i)]);
                if (p[0] != self || p[1] != i) {
                    fault = true;
                }
            }
            // Half go to the other thread to be freed there.
            while (ready.load() != self) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kCells; ++i) {
                if (i % 2 == 0) {
                    handed[1 - self].push_back(mine[static_cast<size_t>(i)]);
                } else {
                    FreeCell(mine[static_cast<size_t>(i)], 40);
                }
            }
            for (void* p : handed[self]) {
                FreeCell(p, 40);
            }
            handed[self].clear();
            ready = 1 - self;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    for (auto& list : handed) {
        for (void* p : list) {
            FreeCell(p, 40);
        }
    }
    EXPECT_FALSE(fault.load());
}

}  // namespace
}  // namespace quorlax
