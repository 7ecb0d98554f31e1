/*
 * Checks that pieces run on one kept thread, that exceptions cross to the waiting caller, and that
 * destruction finishes a piece already handed over.
 */
#include "core/render/paint_worker.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

namespace quorlax {
namespace {

TEST(PaintWorker, RunsEveryPieceOnOneThreadKeptFromPieceToPiece) {
    CPaintWorker worker;
    std::set<std::thread::id> threads;
    int sum = 0;
    for (int i = 1; i <= 100; ++i) {
        worker.Start([&, i] {
            // No lock is needed around sum and threads, since Wait returns only when the piece is
            // done and the next one starts after that.
            sum += i;
            threads.insert(std::this_thread::get_id());
        });
        worker.Wait();
    }
    EXPECT_EQ(sum, 5050);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(PaintWorker, WhatThePieceThrowsReachesTheWaiterAndTheWorkerGoesOn) {
    CPaintWorker worker;
    worker.Start([] { throw std::runtime_error("no memory for the layer"); });
    EXPECT_THROW(worker.Wait(), std::runtime_error);
    bool ran = false;
    worker.Start([&] { ran = true; });
    EXPECT_NO_THROW(worker.Wait());
    EXPECT_TRUE(ran);
}

// Destruction ends the thread whatever it did: never started, idle, or just handed a piece.
TEST(PaintWorker, DestructionNeverWaitsForever) {
    { CPaintWorker unused; }
    {
        CPaintWorker idle;
        idle.Start([] {});
        idle.Wait();
    }
    // Declared outside the block, because the piece may still write to it while the worker is
    // being destroyed.
    bool ran = false;
    {
        CPaintWorker handed;
        handed.Start([&] { ran = true; });
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quorlax
