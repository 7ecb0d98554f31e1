#include "core/frame/intake_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/plotfile/read_status.h"

namespace quorlax {
namespace {

IntakeItem Command(const std::string& path) {
    return ChosenFile{path};
}

IntakeItem Scanned(const std::string& name) {
    return ScanCandidate{"/data/", name, {}};
}

std::string NameOf(const IntakeItem& item) {
    const auto* scanned = std::get_if<ScanCandidate>(&item);
    return scanned != nullptr ? scanned->name : std::get<ChosenFile>(item).path;
}

// What is read of an item is of its kind: a chosen file's pages, or a scan candidate's read,
// which the scan's rules take.
TEST(IntakeQueueTest, AReadIsOfItsItemsKind) {
    const IntakeRead chosen = ReadIntakeItem(Command("/no/such/dir/chosen.plt"));
    ASSERT_TRUE(std::holds_alternative<PreparedPlotFile>(chosen));
    EXPECT_EQ(std::get<PreparedPlotFile>(chosen).status, ReadOpenFailed);
    const IntakeRead scanned = ReadIntakeItem(Scanned("gone.plt"));
    ASSERT_TRUE(std::holds_alternative<ScanRead>(scanned));
    EXPECT_EQ(std::get<ScanRead>(scanned).file.status, ReadOpenFailed);
}

TEST(IntakeQueueTest, ItemsGoOneAtATimeInTheOrderTheyCame) {
    CIntakeQueue q;
    q.Add(Scanned("a.plt"));
    q.Add(Command("/home/op/chosen.plt"));
    q.Add(Scanned("b.plt"));
    std::vector<std::string> order;
    while (std::optional<IntakeItem> item = q.Next()) {
        order.push_back(NameOf(*item));
        // The next file is read only once this one is in the list.
        EXPECT_TRUE(q.Busy());
        // A refused Next must not lose an item: the order checked below would then have a gap.
        EXPECT_FALSE(q.Next().has_value());
        q.Add(Command("/late-" + NameOf(*item)));
        q.Done();
        // Each round takes one item and adds one, so the queue never runs dry and the loop has to
        // end itself.
        if (order.size() == 3) {
            break;
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a.plt", "/home/op/chosen.plt", "b.plt"}));
    EXPECT_EQ(q.Waiting(), 3u);
    EXPECT_EQ(NameOf(*q.Next()), "/late-a.plt");
}

TEST(IntakeQueueTest, ANewScanWaitsUntilTheLastScansFilesAreTaken) {
    CIntakeQueue q;
    EXPECT_FALSE(q.ScanPending());
    q.Add(Command("/x.plt"));
    EXPECT_FALSE(q.ScanPending());  // a chosen file holds up no scan
    q.Add(Scanned("a.plt"));
    q.Add(Scanned("b.plt"));
    EXPECT_TRUE(q.ScanPending());
    // Two rounds take /x.plt and a.plt.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(q.Next().has_value());
        q.Done();
        EXPECT_TRUE(q.ScanPending()) << i;  // b.plt still waits
    }
    ASSERT_TRUE(q.Next().has_value());
    EXPECT_TRUE(q.ScanPending());  // on its way, not yet in the list
    q.Done();
    EXPECT_FALSE(q.ScanPending());
    q.Done();  // a second Done changes nothing
    EXPECT_FALSE(q.ScanPending());
    EXPECT_FALSE(q.Busy());
}

TEST(IntakeQueueTest, ClearForgetsWhatWaitsButNotTheItemOnItsWay) {
    CIntakeQueue q;
    q.Add(Scanned("a.plt"));
    q.Add(Scanned("b.plt"));
    q.Add(Command("/c.plt"));
    ASSERT_TRUE(q.Next().has_value());
    // Drops b.plt and /c.plt; a.plt was already given out and came from a scan, so both flags hold
    // until Done.
    q.Clear();
    EXPECT_EQ(q.Waiting(), 0u);
    EXPECT_TRUE(q.Busy());
    EXPECT_TRUE(q.ScanPending());
    q.Done();
    EXPECT_FALSE(q.ScanPending());
    EXPECT_FALSE(q.Next().has_value());
}

}  // namespace
}  // namespace quorlax
