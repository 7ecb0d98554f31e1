#include "core/document/recovery_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(RecoveryWriterTest, TheNewestSnapshotEndsOnDiskAndStaleOnesAreSkipped) {
    TempDir dir;
    const std::string path = dir.File("joblist.recovery");
    std::atomic<int> failures{0};
    // The first write is held up until every snapshot has been handed over.
    std::promise<void> submitted;
    std::shared_future<void> allSubmitted = submitted.get_future().share();
    std::atomic<int64_t> lastWritten{0};
    CRecoveryWriter writer(path, [&](bool ok, int64_t snapshot) {
        failures += ok ? 0 : 1;
        lastWritten = snapshot;
        allSubmitted.wait();
    });
    constexpr int kSnapshots = 50;
    for (int i = 1; i <= kSnapshots; ++i) {
        EXPECT_EQ(writer.Submit(std::string(20000, 'x') + std::to_string(i)), i);
    }
    submitted.set_value();
    writer.Flush();
    EXPECT_EQ(ReadFile(path), std::string(20000, 'x') + std::to_string(kSnapshots));
    // At most the one under way and the newest: none that waited behind a newer one.
    EXPECT_GE(writer.Writes(), 1);
    EXPECT_LE(writer.Writes(), 2);
    EXPECT_EQ(failures, 0);
    // The result names the snapshot written: the newest.
    EXPECT_EQ(lastWritten, kSnapshots);

    writer.Submit({});  // the list emptied: the copy goes
    writer.Flush();
    EXPECT_FALSE(FileExists(path));
}

TEST(RecoveryWriterTest, StopEndsTheWritesSoThatTheCopyCanBeRemoved) {
    TempDir dir;
    const std::string path = dir.File("joblist.recovery");
    CRecoveryWriter writer(path);
    writer.Submit("first");
    writer.Flush();
    writer.Stop();
    writer.Submit("after the clean exit");
    writer.Flush();  // returns at once once stopped
    EXPECT_EQ(ReadFile(path), "first");
    writer.Stop();
}

TEST(RecoveryWriterTest, TheDestructorWritesWhatWaitsAndFailuresAreReported) {
    TempDir dir;
    const std::string path = dir.File("joblist.recovery");
    {
        CRecoveryWriter writer(path);
        writer.Submit("pending at exit");
    }
    EXPECT_EQ(ReadFile(path), "pending at exit");

    std::atomic<int> failures{0};
    CRecoveryWriter writer(dir.File("missing/joblist.recovery"),
                           [&failures](bool ok, int64_t) { failures += ok ? 0 : 1; });
    writer.Submit("cannot land");
    writer.Flush();
    EXPECT_EQ(failures, 1);
}

// A result makes safe the changes its snapshot covers, not those of snapshots handed after it
// nor those of a replaced one; the operator hears of failing once until a write succeeds again.
TEST(RecoveryWritesTest, ResultsMakeTheirChangesSafeAndFailingIsToldOnce) {
    RecoveryWrites writes;
    writes.Submitted(1, 3);
    writes.Submitted(2, 5);
    writes.Submitted(3, 8);
    RecoveryWrites::Outcome o = writes.Written(true, 2);  // 1 was replaced by 2
    EXPECT_FALSE(o.back || o.failing || o.report);
    EXPECT_TRUE(writes.Safe(5));
    EXPECT_FALSE(writes.Safe(6));

    o = writes.Written(false, 3);
    EXPECT_TRUE(o.failing);
    EXPECT_TRUE(o.report);
    EXPECT_TRUE(writes.Failing());
    EXPECT_FALSE(writes.Safe(8));
    writes.Submitted(4, 9);
    o = writes.Written(false, 4);
    EXPECT_FALSE(o.failing || o.report || o.back);

    writes.Submitted(5, 9);
    o = writes.Written(true, 5);
    EXPECT_TRUE(o.back);
    EXPECT_FALSE(o.failing || o.report);
    EXPECT_FALSE(writes.Failing());
    EXPECT_TRUE(writes.Safe(9));
    // A result of a snapshot no longer known (already answered) makes nothing safer.
    writes.Submitted(6, 12);
    o = writes.Written(true, 5);
    EXPECT_FALSE(writes.Safe(12));
    writes.Submitted(7, 12);
    o = writes.Written(false, 7);
    EXPECT_TRUE(o.failing && o.report);
}

}  // namespace
}  // namespace quorlax
