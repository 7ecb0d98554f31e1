/*
 * Tests how the job list is stored in a recovery file and brought back, and how the throttle
 * spaces the writes. StoreRecovery turns pages into bytes and LoadRecovery reads them;
 * WriteRecoveryFile and RestoreRecoveryFile do this through a file and a document, and
 * RecoveryNote words the result for the operator. Some tests change stored bytes at offsets from
 * the end, so they depend on the order there: an optional worked record, four bytes of copies per
 * page, a four-byte page count and a four-byte end mark. The throttle test touches no file and
 * passes in its own times.
 */
#include "core/document/recovery.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/model/page_archive.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

using namespace std::chrono_literals;
using Pages = std::vector<std::unique_ptr<COnePage>>;

std::unique_ptr<COnePage> PageWith(const std::string& name, int32_t copies,
                                   std::initializer_list<PlotPoint> points) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    auto curve = std::make_unique<CCurve>();
    curve->ToolType = ToolFullCut;
    for (const PlotPoint& p : points) {
        curve->AddPoint(p.x, p.y);
    }
    // Has to come before the move below, which leaves curve null.
    curve->ComputeBounds();
    page->Curves.push_back(std::move(curve));
    page->ComputeBounds();
    return page;
}

// Builds a new list on each call, because pages held by unique_ptr cannot be copied; tests call it
// again for an untouched list to compare with. The pages differ in copies, 3 and 1, and the second
// has negative and very large coordinates.
Pages TwoPages() {
    Pages pages;
    pages.push_back(PageWith("a.plt", 3, {{0, 0}, {400, 0}, {400, 400}}));
    pages.push_back(PageWith("b.plt", 1, {{-7, 9}, {2000000, -2000000}}));
    return pages;
}

// What identifies a page to the operator and the machine: name, copies and every point.
std::vector<std::tuple<std::string, int32_t, PointList>> Content(const Pages& pages) {
    std::vector<std::tuple<std::string, int32_t, PointList>> out;
    for (const auto& page : pages) {
        // Joins the points of all curves of a page, so the same points split into other curves
        // would compare equal. Tool, page number and bounds are not compared either.
        PointList points;
        for (const auto& c : page->Curves) {
            points.insert(points.end(), c->Points.begin(), c->Points.end());
        }
        out.emplace_back(page->Name, page->Copies, points);
    }
    return out;
}

class RecoveryTest : public test::SettingsTest {
  protected:
    void TearDown() override {
        ResetArchiveTag();
        test::SettingsTest::TearDown();
    }
    test::TempDir dir;
    // Must stay below dir: members are initialised in order of declaration, and this path is made
    // from that folder.
    std::string path = RecoveryPath(dir.Path());
};

TEST_F(RecoveryTest, KeepsPointsAndCopiesAndStaysAnArchive) {
    const Pages pages = TwoPages();
    const std::string bytes = StoreRecovery(pages);
    Pages back;
    std::string error;
    ASSERT_TRUE(LoadRecovery(bytes, back, &error)) << error;
    EXPECT_EQ(Content(back), Content(pages));

    // The open-archive command reads the same file; it has no copies.
    Pages asArchive;
    ASSERT_EQ(LoadPageArchive(bytes, asArchive, &error), 0) << error;
    ASSERT_EQ(asArchive.size(), 2u);
    // Compares points directly, since Content would also compare the copies, which this reader
    // does not restore.
    EXPECT_EQ(asArchive[0]->Curves[0]->Points, pages[0]->Curves[0]->Points);
}

TEST_F(RecoveryTest, RefusesDamagedBytesAndLeavesTheListAlone) {
    const std::string good = StoreRecovery(TwoPages());
    std::string flippedMark = good;
    flippedMark.back() ^= 0x20;
    std::string hugeCount = good;
    // The count fills the four bytes before the end mark, lowest byte first. Setting its highest
    // byte to 0x7f turns 2 into 0x7f000002, over two billion pages.
    hugeCount[good.size() - 5] = '\x7f';
    std::string countMismatch = good;  // says one page, the archive holds two
    // Mark and count take 8 bytes and the two copies another 8, so 16 from the end is where the
    // first page's copies start. With those gone and the count set to 1, the tail agrees with
    // itself and only the archive contradicts it.
    countMismatch.erase(good.size() - 16, 4);
    countMismatch[countMismatch.size() - 8] = 1;
    std::string badArchive = good;
    badArchive[0] = '\x09';  // a page count the archive does not hold
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut in the archive", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"end mark changed", flippedMark},
        {"page count beyond the file", hugeCount},
        {"page count differs", countMismatch},
        {"archive damaged", badArchive},
    };
    for (const auto& [what, bytes] : cases) {
        // Starts from a filled list, so a load that clears it or adds to it before failing is
        // noticed.
        Pages out = TwoPages();
        std::string error;
        EXPECT_FALSE(LoadRecovery(bytes, out, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(Content(out), Content(TwoPages())) << what;
    }
}

TEST_F(RecoveryTest, RestoreAppendsTheSavedPages) {
    ASSERT_TRUE(WriteRecoveryFile(path, TwoPages()));
    CQuorlaxDoc doc;
    doc.AppendPage(PageWith("opened.plt", 1, {{1, 1}, {2, 2}}));

    const RecoveryRestore r = RestoreRecoveryFile(path, doc);
    EXPECT_EQ(r.outcome, RecoveryRestore::Outcome::Restored);
    EXPECT_EQ(r.pages, 2u);
    ASSERT_EQ(doc.pages.size(), 3u);
    // With the page opened earlier removed from the front, exactly the saved pages must remain, in
    // their order: restoring adds behind what is there and replaces nothing.
    doc.DeletePage(0);
    EXPECT_EQ(Content(doc.pages.List()), Content(TwoPages()));

    SetDisp().Language = 1;
    EXPECT_NE(RecoveryNote(r).find("restored to the job list: 2"), std::string::npos);
    SetDisp().Language = 0;
    EXPECT_NE(RecoveryNote(r).find("已恢复作业列表：2"), std::string::npos);
}

TEST_F(RecoveryTest, NoFileAndAnEmptyListSayNothing) {
    CQuorlaxDoc doc;
    EXPECT_EQ(RestoreRecoveryFile(path, doc).outcome, RecoveryRestore::Outcome::NoFile);
    EXPECT_TRUE(RecoveryNote(RestoreRecoveryFile(path, doc)).empty());

    // Puts a real file in place first, so that the empty write has something to remove.
    ASSERT_TRUE(WriteRecoveryFile(path, TwoPages()));
    ASSERT_TRUE(WriteRecoveryFile(path, Pages{}));  // an empty list leaves no file behind
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(doc.pages.empty());
}

TEST_F(RecoveryTest, DamagedFileIsSetAsideNumberedAndReported) {
    const std::string good = StoreRecovery(TwoPages());
    CQuorlaxDoc doc;
    std::vector<std::string> asides;
    // The second run meets the file set aside by the first, so it must pick the next free name,
    // with .1 added, and not overwrite it.
    for (int run = 0; run < 2; ++run) {
        // Cuts three of the four bytes of the end mark; everything before it is whole.
        test::WriteFile(path, good.substr(0, good.size() - 3));
        const RecoveryRestore r = RestoreRecoveryFile(path, doc);
        EXPECT_EQ(r.outcome, RecoveryRestore::Outcome::Damaged);
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(FileExists(path));
        EXPECT_EQ(test::ReadFile(r.setAsideAs), good.substr(0, good.size() - 3));
        SetDisp().Language = 1;
        EXPECT_NE(RecoveryNote(r).find("renamed to: " + r.setAsideAs), std::string::npos);
        asides.push_back(r.setAsideAs);
    }
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_EQ(asides, (std::vector<std::string>{path + ".damaged", path + ".damaged.1"}));
}

// The copy a job was working is named in the copy; readers that do not know the record (the
// archive reader, a reader of the copies alone) read the file as before.
TEST_F(RecoveryTest, NamesThePageAJobWorksAndStaysReadable) {
    const Pages pages = TwoPages();
    const std::string bytes = StoreRecovery(pages, WorkedRecord{1, 1});
    Pages back;
    WorkedRecord worked;
    std::string error;
    ASSERT_TRUE(LoadRecovery(bytes, back, &error, &worked)) << error;
    EXPECT_EQ(Content(back), Content(pages));
    EXPECT_EQ(worked.index, 1);
    EXPECT_EQ(worked.copies, 1);

    Pages asArchive;
    ASSERT_EQ(LoadPageArchive(bytes, asArchive, &error), 0) << error;
    EXPECT_EQ(asArchive.size(), 2u);
    // Without a job, no record; a record naming no page of the list is not written.
    ASSERT_TRUE(LoadRecovery(StoreRecovery(pages), back, &error, &worked)) << error;
    // worked still holds page 1 from the load above, so this also shows that a load without a
    // record clears it.
    EXPECT_FALSE(worked.Present());
    // Index 2 is one past the end of a two-page list, so the bytes come out the same as without a
    // record.
    EXPECT_EQ(StoreRecovery(pages, WorkedRecord{2, 1}), StoreRecovery(pages));
    // A record naming a page beyond the list is damage.
    std::string beyond = bytes;
    // Counts back over mark and count (8), the copies of two pages (8) and the record (16) to the
    // first byte of the record's index. The index becomes 9 in a list of two.
    beyond[bytes.size() - 8 - 8 - 16] = 9;
    EXPECT_FALSE(LoadRecovery(beyond, back, &error, &worked));
}

// At restore the copy on the machine goes to a held file of its own, the rest back to the list;
// the note names both.
TEST_F(RecoveryTest, RestoreHoldsTheWorkedCopyApart) {
    Settings().AppDir = dir.Path();
    SetDisp().Language = 1;
    struct Case {
        long worked;
        std::vector<std::pair<std::string, int32_t>> list;
    };
    const Case cases[] = {
        {0, {{"a.plt", 2}, {"b.plt", 1}}},  // three copies: two left
        {1, {{"a.plt", 3}}},                // its last copy: the page goes
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteRecoveryBytes(path, StoreRecovery(TwoPages(), WorkedRecord{c.worked, 1})));
        CQuorlaxDoc doc;
        const RecoveryRestore r = RestoreRecoveryFile(path, doc);
        ASSERT_EQ(r.outcome, RecoveryRestore::Outcome::Restored);
        std::vector<std::pair<std::string, int32_t>> list;
        for (const COnePage* page : doc.pages) {
            list.emplace_back(page->Name, page->Copies);
        }
        EXPECT_EQ(list, c.list);
        // Counts the pages put back in the list, not the held one: 2 in the first case and 1 in
        // the second, where the only copy of b.plt is held.
        EXPECT_EQ(r.pages, c.list.size());
        ASSERT_NE(r.interruptedHeld.find("-interrupted.joblist"), std::string::npos);
        Pages held;
        std::string error;
        ASSERT_EQ(ReadJobListFile(r.interruptedHeld, held, &error), 0) << error;
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0]->Copies, 1);
        // The held page keeps the name and points of the worked one, but has one copy, even for
        // a.plt, which was saved with three.
        EXPECT_EQ(Content(held)[0], (std::tuple{TwoPages()[c.worked]->Name, 1,
                                                std::get<2>(Content(TwoPages())[c.worked])}));
        const std::string note = RecoveryNote(r);
        EXPECT_NE(note.find("restored to the job list: " + std::to_string(c.list.size())),
                  std::string::npos)
            << note;
        EXPECT_NE(note.find(r.interruptedHeld), std::string::npos) << note;
        EXPECT_NE(note.find("check the sheet"), std::string::npos) << note;
        // Leaves no held file behind for the next case.
        std::remove(r.interruptedHeld.c_str());
    }
}

TEST_F(RecoveryTest, WriteFailureIsReported) {
    // The folder is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(WriteRecoveryFile(dir.File("missing/") + kRecoveryFileName, TwoPages()));
}

TEST(RecoveryThrottleTest, WritesAtOnceThenAtMostOncePerInterval) {
    using Clock = CRecoveryThrottle::Clock;
    const Clock::time_point t0{};
    CRecoveryThrottle throttle(1000ms);
    // An empty result means there is nothing to write; a wait of zero, as below, means write now.
    // Callers must tell the two apart.
    EXPECT_FALSE(throttle.WaitBeforeWrite(t0));  // nothing changed

    throttle.Changed();
    EXPECT_EQ(throttle.WaitBeforeWrite(t0), Clock::duration::zero());
    throttle.Written(t0);
    EXPECT_FALSE(throttle.Pending());

    // Changes inside the interval wait for its end; the last one is still pending then.
    throttle.Changed();
    EXPECT_EQ(throttle.WaitBeforeWrite(t0 + 300ms), Clock::duration(700ms));
    throttle.Changed();
    // The second change does not restart the interval. It still runs from the write at t0, so at
    // 999 ms only 1 ms is left.
    EXPECT_EQ(throttle.WaitBeforeWrite(t0 + 999ms), Clock::duration(1ms));
    EXPECT_EQ(throttle.WaitBeforeWrite(t0 + 1000ms), Clock::duration::zero());
    throttle.Written(t0 + 1000ms);

    // After a quiet spell a change is written at once again.
    throttle.Changed();
    // The last write was at 1000 ms, so the interval ended at 2000 ms and nothing is left to wait
    // for.
    EXPECT_EQ(throttle.WaitBeforeWrite(t0 + 5000ms), Clock::duration::zero());
}

}  // namespace
}  // namespace quorlax
