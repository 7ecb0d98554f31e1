/*
 * Checks the document's page list, the texts shown for it and the counting of copies. The split
 * tests compare SplitLastPage with worked examples and with ReferenceSplit, a slow version that
 * follows the definition step by step, on random pages. The CopyCounter tests follow one page
 * through Start, Finished and Stop while its copies change. The last fixture runs the list
 * operations one by one against a listener and checks the number and kind of the notices. Pages
 * are put together by the small helpers Line and Page, or filled through EditPage once they are in
 * the document.
 */
#include "core/document/quorlax_doc.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/app/settings.h"
#include "core/document/job_list_text.h"
#include "core/model/page_archive.h"
#include "test_support.h"

namespace quorlax {
namespace {

// Coordinates per millimetre: 100 mm is 4000, the width that the size text further down prints as
// 100.
constexpr int32_t kMm = 40;

// Measures the curve as well, because the tests push it straight into Curves.
std::unique_ptr<CCurve> Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t tool = ToolPen) {
    auto c = std::make_unique<CCurve>();
    c->ToolType = tool;
    c->AddPoint(x0, y0);
    c->AddPoint(x1, y1);
    c->ComputeBounds();
    return c;
}

std::unique_ptr<COnePage> Page(const std::string& name, int32_t number) {
    auto p = std::make_unique<COnePage>();
    p->Name = name;
    p->PageNumber = number;
    return p;
}

// Keeps the order of the curves, so comparing two results checks the order as well as the
// coordinates. Tools are not compared.
std::vector<PointList> PointsOf(const COnePage& page) {
    std::vector<PointList> out;
    for (const auto& c : page.Curves) {
        out.push_back(c->Points);
    }
    return out;
}

// The split as the job list defines it, one shift of every remaining curve per slice.
std::vector<std::unique_ptr<COnePage>> ReferenceSplit(COnePage& p, int32_t length) {
    // Works on p itself: the slices are returned and whatever is left stays in p as the last
    // piece. The length must be above 0, since each round brings the curves nearer only by that
    // amount.
    std::vector<std::unique_ptr<COnePage>> slices;
    int32_t n = 1;
    for (;;) {
        p.ComputeBounds();
        // The limit is inclusive, matching the strict comparison below: a point exactly at the
        // length still fits. Past this check some curve reaches beyond the length, so p never runs
        // out of curves.
        if (p.MaxX <= length) {
            p.PageNumber = n;
            return slices;
        }
        auto q = Page(p.Name, n++);
        // No increment after an erase, because the next curve has slid into index i. One point
        // beyond the length is enough to hold the whole curve back; curves are not cut.
        for (size_t i = 0; i < p.Curves.size();) {
            bool beyond = false;
            for (const PlotPoint& pt : p.Curves[i]->Points) {
                beyond = beyond || pt.x > length;
            }
            if (!beyond) {
                auto copy = std::make_unique<CCurve>();
                copy->CopyFrom(*p.Curves[i]);
                q->Curves.push_back(std::move(copy));
                p.Curves.erase(p.Curves.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        q->ComputeBounds();
        for (auto& c : p.Curves) {
            // The next slice starts at 0 again. Repeated shifts add up, so a curve kept back twice
            // has moved left by twice the length.
            c->MoveBy(-length, 0);
        }
        slices.push_back(std::move(q));
    }
}

class DocumentTest : public test::SettingsTest {
  protected:
    CQuorlaxDoc doc;
};

TEST_F(DocumentTest, PageOf250MmSplitsIntoThreeNumberedSlices) {
    // The page comes in with number 7, so the numbers 1 to 3 checked below must have been set by
    // the split.
    auto p = Page("a.plt", 7);
    p->Curves.push_back(Line(0, 0, 50 * kMm, 10 * kMm));
    p->Curves.push_back(Line(120 * kMm, 0, 130 * kMm, 100 * kMm, ToolFullCut));
    p->Curves.push_back(Line(210 * kMm, 5, 250 * kMm, 5, ToolHalfCut));
    doc.AppendPage(std::move(p));

    doc.SplitLastPage(100 * kMm);

    ASSERT_EQ(doc.pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.pages[i]->PageNumber, i + 1);
        EXPECT_EQ(doc.pages[i]->Name, "a.plt");
        ASSERT_EQ(doc.pages[i]->Curves.size(), 1u);
    }
    // The curve from 120 mm did not fit the first 100 mm and was shifted once, 120 - 100 = 20 mm.
    EXPECT_EQ(doc.pages[1]->Curves[0]->Points[0], (PlotPoint{20 * kMm, 0}));
    EXPECT_EQ(doc.pages[1]->Curves[0]->ToolType, ToolFullCut);
    // The remainder holds the curves beyond 200 mm, shifted left by 200 mm.
    EXPECT_EQ(doc.pages[2]->Curves[0]->Points[0], (PlotPoint{10 * kMm, 5}));
    EXPECT_EQ(doc.pages[2]->Curves[0]->Points[1], (PlotPoint{50 * kMm, 5}));
    EXPECT_EQ(doc.pages[2]->MaxX, 50 * kMm);
    EXPECT_EQ(doc.pages[2]->MinX, 10 * kMm);
}

TEST_F(DocumentTest, CrossingCurveMovesToTheNextSliceAtNegativeX) {
    auto p = Page("b.plt", 1);
    // From 3600 to 4400 with a cut at 4000. The end lies beyond, so the curve moves on as a whole
    // and runs from -400 to 400 on the second page.
    p->Curves.push_back(Line(90 * kMm, 0, 110 * kMm, 0));
    doc.AppendPage(std::move(p));
    doc.SplitLastPage(100 * kMm);
    ASSERT_EQ(doc.pages.size(), 2u);
    // The curve lies beyond the first slice, so the first slice stays as an empty page.
    EXPECT_TRUE(doc.pages[0]->Curves.empty());
    EXPECT_EQ(doc.pages[0]->PageNumber, 1);
    ASSERT_EQ(doc.pages[1]->Curves.size(), 1u);
    EXPECT_EQ(doc.pages[1]->Curves[0]->Points[0].x, -10 * kMm);
    EXPECT_EQ(doc.pages[1]->PageNumber, 2);
    EXPECT_EQ(doc.pages[1]->MinX, -10 * kMm);
}

TEST_F(DocumentTest, FittingLastPageIsRenumberedOne) {
    doc.AppendPage(Page("x", 4));
    // The curve is added through EditPage after the append; the edit closes at the end of the
    // statement. The line ends exactly at the length and so still fits.
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(0, 0, 100 * kMm, 0));
    doc.AppendPage(Page("x", 5));
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(0, 0, 100 * kMm, 0));
    doc.SplitLastPage(100 * kMm);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0]->PageNumber, 4);  // only the last page is touched
    // The page fits and no slice is made, but its number still changes from 5 to 1.
    EXPECT_EQ(doc.pages[1]->PageNumber, 1);
}

TEST_F(DocumentTest, SplitMatchesTheOneShiftPerSliceDefinition) {
    // The fixed seed repeats the same pages on every run, so a failing round can be found again by
    // its number.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        auto a = Page("r", 1);
        auto b = Page("r", 1);
        // Curves may start left of 0 and may have a single point. They often span several slices,
        // which gives slices without curves.
        std::uniform_int_distribution<int32_t> x(-2000, 60000), y(-500, 500), len(1, 6);
        const int curves = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < curves; ++i) {
            auto c = std::make_unique<CCurve>();
            // Gives tool 1 or 4, so two kinds of curves are mixed.
            c->ToolType = 1 + static_cast<int32_t>(rng() % 2) * 3;
            for (int k = len(rng); k > 0; --k) {
                c->AddPoint(x(rng), y(rng));
            }
            auto d = std::make_unique<CCurve>();
            // Both ways of splitting change the page they are given, so each needs its own copy of
            // the curves.
            d->CopyFrom(*c);
            a->Curves.push_back(std::move(c));
            b->Curves.push_back(std::move(d));
        }
        // From 1000 to 9999. At 1000, a page reaching x 60000 needs 59 shifts before the rest
        // fits, so long chains of slices occur too.
        const int32_t length = 1000 + static_cast<int32_t>(rng() % 9000);
        auto expectedSlices = ReferenceSplit(*b, length);
        // The document is used again in every round, and pages of the last one would upset the
        // count below.
        doc.DeleteAllPages();
        doc.AppendPage(std::move(a));
        doc.SplitLastPage(length);
        // ReferenceSplit returns the slices without the remainder, which is still in b; the
        // document holds it as its last page.
        ASSERT_EQ(doc.pages.size(), expectedSlices.size() + 1) << round;
        for (size_t i = 0; i < expectedSlices.size(); ++i) {
            EXPECT_EQ(PointsOf(*doc.pages[i]), PointsOf(*expectedSlices[i])) << round;
            EXPECT_EQ(doc.pages[i]->PageNumber, expectedSlices[i]->PageNumber);
            // A slice stays empty when every curve left reaches past it. Bounds are compared where
            // there are curves to measure.
            if (!expectedSlices[i]->Curves.empty()) {
                EXPECT_EQ(doc.pages[i]->MaxX, expectedSlices[i]->MaxX);
                EXPECT_EQ(doc.pages[i]->MinY, expectedSlices[i]->MinY);
            }
        }
        const COnePage& last = *doc.pages.back();
        EXPECT_EQ(PointsOf(last), PointsOf(*b)) << round;
        EXPECT_EQ(last.PageNumber, b->PageNumber);
        EXPECT_EQ(last.MaxX, b->MaxX);
        EXPECT_EQ(last.MinX, b->MinX);
        // The bounds of each curve have to follow the shifts too, not just those of the page.
        for (size_t k = 0; k < last.Curves.size(); ++k) {
            EXPECT_EQ(last.Curves[k]->MinX, b->Curves[k]->MinX);
            EXPECT_EQ(last.Curves[k]->MaxX, b->Curves[k]->MaxX);
        }
    }
}

TEST_F(DocumentTest, SplitOfAnEmptyListOrZeroLengthChangesNothing) {
    doc.SplitLastPage(4000);
    EXPECT_TRUE(doc.pages.empty());
    doc.AppendPage(Page("z", 3));
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(0, 0, 9000, 0));
    // Shifting by 0 would never bring x 9000 within the length. The number stays 3, so the page
    // was not treated as a fitting one either, which would have become 1.
    doc.SplitLastPage(0);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->PageNumber, 3);
}

TEST_F(DocumentTest, DeletePageIgnoresIndicesPastTheEnd) {
    for (int i = 1; i <= 3; ++i) {
        doc.AppendPage(Page("p", i));
    }
    doc.DeletePage(3);
    // The index is signed, so a value below 0 has to be ignored just like one past the end.
    doc.DeletePage(-1);
    ASSERT_EQ(doc.pages.size(), 3u);
    doc.DeletePage(1);
    ASSERT_EQ(doc.pages.size(), 2u);
    // Pages 1 and 3 are left; deleting does not renumber the ones behind.
    EXPECT_EQ(doc.pages[1]->PageNumber, 3);
    doc.DeleteAllPages();
    EXPECT_TRUE(doc.pages.empty());
}

TEST_F(DocumentTest, NormaliseDropsEmptyPagesAndMovesPagesToTheOrigin) {
    doc.AppendPage(Page("empty", 1));
    doc.AppendPage(Page("single points", 2));
    // A page whose only curve is a single point is dropped like the page without curves.
    auto dot = std::make_unique<CCurve>();
    dot->AddPoint(5, 5);
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(std::move(dot));
    doc.AppendPage(Page("kept", 3));
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(400, 800, 4400, 800));
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(400, 900, 400, 1600));

    doc.NormaliseAllPages();

    ASSERT_EQ(doc.pages.size(), 1u);
    const COnePage& p = *doc.pages[0];
    EXPECT_EQ(p.Name, "kept");
    EXPECT_EQ(p.MinX, 0);
    EXPECT_EQ(p.MinY, 0);
    // The smallest x is 400 and the smallest y 800, so 4400 becomes 4000 and the top at 1600
    // becomes 800.
    EXPECT_EQ(p.MaxX, 4000);
    EXPECT_EQ(p.MaxY, 800);
    // Both lines are pen curves, so the pen extent must have been moved along and agree with MaxX.
    EXPECT_EQ(p.PenMaxX, 4000);
}

TEST_F(DocumentTest, NormaliseKeepsFileCoordinatesWithBothAutoMovesOff) {
    Settings().AutoMoveToLeft = 0;
    Settings().AutoMoveToBottom = 0;
    doc.AppendPage(Page("kept", 1));
    doc.EditPage(doc.pages.size() - 1)->Curves.push_back(Line(400, 800, 4400, 1200));
    doc.NormaliseAllPages();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->MinX, 400);
    EXPECT_EQ(doc.pages[0]->MinY, 800);
    // The size is the extent, not the far edge: 4400 - 400 = 4000 gives 100 and 1200 - 800 = 400
    // gives 10, although the page does not start at the origin.
    EXPECT_EQ(JobListSizeText(*doc.pages[0]), "100*10");
}

TEST(JobListTextTest, SizeTruncatesAndNameCarriesThePageNumber) {
    COnePage p;
    p.MinX = 0;
    p.MaxX = 399;
    p.MinY = -40;
    p.MaxY = 3999;
    p.Name = "图.plt";
    p.PageNumber = 7;
    // Width 399 / 40 = 9.975 and height (3999 + 40) / 40 = 100.975, both cut down rather than
    // rounded.
    EXPECT_EQ(JobListSizeText(p), "9*100");
    EXPECT_EQ(JobListNameText(p), "图.plt---第007页");
    // A piece of a page cut in several says which after the page number.
    p.PieceNumber = 2;
    p.PieceCount = 4;
    EXPECT_EQ(JobListNameText(p), "图.plt---第007页 (2/4)");
    // Takes an index from 0 and shows it counted from 1. Three digits are the least, not the most,
    // as 1234 shows.
    EXPECT_EQ(JobListNumberText(0), "001");
    EXPECT_EQ(JobListNumberText(1233), "1234");
}

// Pages worked copy after copy: the copy number climbs while the page stays, the total follows
// copies changed meanwhile, and a page that left is counted afresh.
TEST(CopyCounterTest, CountsTheCopiesOfThePageWorkedOneAfterTheOther) {
    CQuorlaxDoc doc;
    for (const char* name : {"a", "b"}) {
        auto page = std::make_unique<COnePage>();
        page->Name = name;
        doc.AppendPage(std::move(page));
    }
    const COnePage* a = doc.pages[0];
    const COnePage* b = doc.pages[1];
    CopyCounter counter;
    EXPECT_FALSE(counter.Current().Known());
    // The second argument of Start is the number of copies left. The total is the finished copies
    // plus those left, and the number is the copy being worked.
    auto is = [](CopyOf c, int n, int t) { return c.number == n && c.total == t; };
    EXPECT_TRUE(is(counter.Start(a, 2), 1, 2));
    EXPECT_TRUE(is(counter.Current(), 1, 2));
    // Finished counts the copy and Stop ends the job. The next Start then gives copy 2, with 1
    // finished + 1 left = 2 in total.
    counter.Finished();
    counter.Stop();
    EXPECT_FALSE(counter.Current().Known());
    counter.Keep(doc.pages);
    EXPECT_TRUE(is(counter.Start(a, 1), 2, 2));
    // A copy that did not finish (cancelled, end not seen) is not counted.
    counter.Stop();
    EXPECT_TRUE(is(counter.Start(a, 1), 2, 2));
    counter.Finished();
    counter.Stop();
    // The operator raised the copies to 3 meanwhile: copy 3 of 5.
    EXPECT_TRUE(is(counter.Start(a, 3), 3, 5));
    counter.Stop();
    // Another page, or 0 copies (worked once): counted from 1.
    EXPECT_TRUE(is(counter.Start(b, 0), 1, 1));
    counter.Finished();
    counter.Stop();
    doc.DeletePage(1);
    counter.Keep(doc.pages);
    // Two copies of a were finished earlier, but b has been worked in between and has since left
    // the list, so a begins again at 1 of 1 instead of 3 of 3.
    EXPECT_TRUE(is(counter.Start(a, 1), 1, 1));
}

// The operator changes the copies of the page while its job runs: the copy worked stays, the
// total follows, also through the job's end lowering the copies left.
TEST(CopyCounterTest, CopiesChangedDuringTheJobChangeTheTotal) {
    CQuorlaxDoc doc;
    auto page = std::make_unique<COnePage>();
    page->Copies = 1;
    // The test writes Copies itself and needs a pointer that is not const. Moving the unique_ptr
    // passes on the ownership; the address stays the same.
    COnePage* a = page.get();
    doc.AppendPage(std::move(page));
    auto is = [](CopyOf c, int n, int t) { return c.number == n && c.total == t; };
    CopyCounter counter;
    EXPECT_TRUE(is(counter.Start(a, 1), 1, 1));
    a->Copies = 3;
    counter.CopiesChanged(a);
    EXPECT_TRUE(is(counter.Current(), 1, 3));
    // Must come before the copies are lowered. Then 1 finished + 2 left keeps the total at 3; the
    // other way round the total would drop to 2 for a moment.
    counter.Finished();
    EXPECT_TRUE(is(counter.Current(), 1, 3));
    a->Copies = 2;  // the end handled: one copy fewer left
    counter.CopiesChanged(a);
    EXPECT_TRUE(is(counter.Current(), 1, 3));
    counter.Stop();
    EXPECT_TRUE(is(counter.Start(a, 2), 2, 3));
    // Another page's copies, or no job running, change nothing.
    auto other = std::make_unique<COnePage>();
    other->Copies = 9;
    counter.CopiesChanged(other.get());
    EXPECT_TRUE(is(counter.Current(), 2, 3));
    counter.Stop();
    a->Copies = 7;
    counter.CopiesChanged(a);
    EXPECT_FALSE(counter.Current().Known());
    // Lowered to 0 or 1 while the job runs: this copy is the last.
    EXPECT_TRUE(is(counter.Start(a, 7), 2, 8));
    a->Copies = 0;
    counter.CopiesChanged(a);
    // One copy is finished and none are left, which would make 1, but the total does not fall
    // below the copy being worked, number 2.
    EXPECT_TRUE(is(counter.Current(), 2, 2));
}

}  // namespace
}  // namespace quorlax

namespace quorlax {
namespace {

// Every operation that changes the list tells the listeners exactly once, after the change, and
// one that changes nothing tells nothing; the pages are readable only through the document.
class ChangePathTest : public test::SettingsTest {
  protected:
    // Pages of 10, 20 and 30 mm, numbered 1 to 3. The test below also calls this by hand to fill
    // the list again for each case.
    void SetUp() override {
        test::SettingsTest::SetUp();
        for (int i = 1; i <= 3; ++i) {
            auto p = Page("p", i);
            p->Curves.push_back(Line(0, 0, i * 10 * kMm, 0));
            p->ComputeBounds();
            doc.AppendPage(std::move(p));
        }
    }
    CQuorlaxDoc doc;
};

// The kind is compared where one notice is expected; in cases with 0 notices it just fills the
// field.
struct ChangeCase {
    const char* name;
    std::function<void(CQuorlaxDoc&)> change;
    int notices;
    JobListChange::Kind kind;
};

TEST_F(ChangePathTest, EachOperationNotifiesOnce) {
    using Kind = JobListChange::Kind;
    test::TempDir dir;
    const std::string archive = dir.File("list.bin");
    // An operation that touches several pages still gives one notice. Splitting the 30 mm page at
    // 10 mm, for example, turns it into two empty slices and a remainder, five pages in the list.
    // In the batch case a copy change and a deletion, which have kinds of their own, come out as
    // one notice of kind Several when the Batch goes out of scope.
    const ChangeCase cases[] = {
        {"add file",
         [](CQuorlaxDoc& d) { d.AddPlotFile(test::DataPath("plt/square.plt"), AfterRead::Keep); },
         1, Kind::Several},
        {"unreadable file adds nothing",
         [](CQuorlaxDoc& d) { d.AddPlotFile(test::DataPath("plt/df1.plt"), AfterRead::Keep); }, 0,
         Kind::Several},
        {"normalise", [](CQuorlaxDoc& d) { d.NormaliseAllPages(); }, 1, Kind::Several},
        {"split", [](CQuorlaxDoc& d) { d.SplitLastPage(10 * kMm); }, 1, Kind::Several},
        {"delete page", [](CQuorlaxDoc& d) { d.DeletePage(1); }, 1, Kind::Removed},
        {"delete past the end", [](CQuorlaxDoc& d) { d.DeletePage(7); }, 0, Kind::Several},
        {"delete all", [](CQuorlaxDoc& d) { d.DeleteAllPages(); }, 1, Kind::Removed},
        {"append", [](CQuorlaxDoc& d) { d.AppendPage(Page("q", 1)); }, 1, Kind::Added},
        {"replace", [](CQuorlaxDoc& d) { d.ReplacePages({}); }, 1, Kind::Replaced},
        {"load archive", [&](CQuorlaxDoc& d) { d.LoadArchive(archive, nullptr); }, 1,
         Kind::Replaced},
        {"broken archive",
         [](CQuorlaxDoc& d) {
             std::string error;
             d.LoadArchive(test::DataPath("archive/broken_empty.bin"), &error);
         },
         0, Kind::Several},
        {"move", [](CQuorlaxDoc& d) { d.MovePage(2, 0); }, 1, Kind::Moved},
        {"move nowhere", [](CQuorlaxDoc& d) { d.MovePage(1, 1); }, 0, Kind::Several},
        {"copies", [](CQuorlaxDoc& d) { d.SetCopies(1, 5); }, 1, Kind::CopiesChanged},
        {"same copies", [](CQuorlaxDoc& d) { d.SetCopies(1, 1); }, 0, Kind::Several},
        {"edit", [](CQuorlaxDoc& d) { d.EditPage(2)->RemoveCurve(0); }, 1, Kind::Edited},
        {"edit discarded", [](CQuorlaxDoc& d) { d.EditPage(2).Discard(); }, 0, Kind::Several},
        {"batch",
         [](CQuorlaxDoc& d) {
             CQuorlaxDoc::Batch batch(d);
             d.SetCopies(0, 3);
             d.DeletePage(2);
         },
         1, Kind::Several},
    };
    {
        // Writes the archive before the cases run; the load case only holds the path until then. A
        // document of its own is used, so the one under test is not touched.
        CQuorlaxDoc saved;
        ASSERT_EQ(saved.AddPlotFile(test::DataPath("plt/square.plt"), AfterRead::Keep), 0);
        test::WriteFile(archive, StorePageArchive(saved.pages.List()));
    }
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same three pages, whatever the one before left behind. The
        // listener is created after the refill and goes at the end of the round, so it does not
        // count the refilling.
        doc.ReplacePages({});
        SetUp();
        test::ChangeCounter counter(doc);
        c.change(doc);
        EXPECT_EQ(counter.count, c.notices);
        if (c.notices == 1) {
            EXPECT_EQ(counter.last.kind, c.kind);
        }
    }
}

// The list column shows what an edit left: the bounds of the remaining curves, nothing for a
// page whose curves were all deleted.
TEST_F(ChangePathTest, AnEditMeasuresThePageAgain) {
    {
        // The edit is held in a variable, so the braces are needed to close it before the size is
        // read. The page is measured when the edit ends, not at each change made through it.
        CQuorlaxDoc::PageEdit edit = doc.EditPage(2);
        edit->Curves.push_back(Line(0, 0, 80 * kMm, 5 * kMm));
    }
    EXPECT_EQ(JobListSizeText(*doc.pages[2]), "80*5");
    // Here the edit is a temporary and closes at the end of the statement, so the next line
    // already sees the new bounds.
    doc.EditPage(2)->Curves.clear();
    EXPECT_EQ(JobListSizeText(*doc.pages[2]), "0*0");
}

}  // namespace
}  // namespace quorlax
