/*
 * Checks the rules behind the job list: what a row shows, whether a starting job may change the
 * page on view, and how rows are deleted, cleared, moved and given copies. Rows count from 0 and
 * index doc.pages, so the tests act through the rule functions and read the pages back. A running
 * job is only a flag to these functions, and it ties the first page to the first row.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/job_list_rules.h"
#include "core/model/page.h"
#include "test_support.h"

namespace quorlax {
namespace {

class JobListRulesTest : public test::SettingsTest {
  protected:
    // Pages named p1, p2, ... so that tests can read the order back.
    void MakePages(int count) {
        for (int i = 1; i <= count; ++i) {
            auto page = std::make_unique<COnePage>();
            page->Name = "p" + std::to_string(i);
            doc.AppendPage(std::move(page));
        }
    }
    // The last name is followed by a space too, so a list holding only p2 reads "p2 ".
    std::string Order() const {
        std::string s;
        for (const auto& p : doc.pages) {
            s += p->Name + " ";
        }
        return s;
    }
    CQuorlaxDoc doc;
    test::MessageRecorder messages;
};

TEST_F(JobListRulesTest, RowTextsShowNumberCopiesSizeAndNamedPage) {
    COnePage page;
    page.Name = "a.plt";
    page.PageNumber = 7;
    page.Copies = 3;
    page.MinX = 0;
    page.MaxX = 250 * 40;
    page.MinY = 0;
    page.MaxY = 100 * 40;
    auto texts = JobListRowTexts(page, 0);
    EXPECT_EQ(texts[0], "001");
    EXPECT_EQ(texts[1], "3");
    EXPECT_EQ(texts[2], "250*100");
    EXPECT_EQ(texts[3], "a.plt---第007页");

    page.MaxX = 39;  // less than a millimetre
    // The size is the extent, not the upper bound, at 40 units a millimetre with the fraction
    // dropped: 0 - (-100) = 100 units, and 100 / 40 = 2.5 shows as 2.
    page.MinY = -100;
    page.MaxY = 0;
    texts = JobListRowTexts(page, 11);
    EXPECT_EQ(texts[0], "012");
    EXPECT_EQ(texts[2], "0*2");

    // A page across the whole coordinate range does not overflow.
    page.MinX = std::numeric_limits<int32_t>::min();
    // The width is 4294967295 units, more than int32_t can hold, so the difference needs a wider
    // type. Divided by 40 it is 107374182.375, shown as 107374182.
    page.MaxX = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(JobListRowTexts(page, 0)[2], "107374182*2");
}

TEST_F(JobListRulesTest, TheWorkedRowIsMarkedWithItsCopyAndNamesStayOnOneLine) {
    COnePage page;
    page.Name = "a\nb.plt";
    page.PageNumber = 1;
    page.Copies = 4;
    auto texts = JobListRowTexts(page, 0);
    EXPECT_EQ(texts[1], "4");
    // The name as the work log writes it: the line break does not spill over a second line.
    EXPECT_EQ(texts[3], "a\\nb.plt---第001页");
    EXPECT_EQ(texts[3].find('\n'), std::string::npos);
    struct Case {
        int language;
        CopyOf copy;
        std::string copies;
    };
    // The page's own count of 4 stays in front; the copy being worked follows it, and an empty
    // CopyOf leaves just the word.
    const Case cases[] = {
        {0, {2, 5}, "4  (加工中 2/5)"},
        {1, {2, 5}, "4  (working 2/5)"},
        {1, {}, "4  (working)"},
    };
    for (const Case& c : cases) {
        SetDisp().Language = c.language;
        texts = JobListRowTexts(page, 0, true, c.copy);
        EXPECT_EQ(texts[1], c.copies);
        EXPECT_EQ(texts[0], "\u25B6 001");
    }
}

TEST_F(JobListRulesTest, AJobStartTurnsTheViewUnlessAnotherPageIsBeingEdited) {
    MakePages(2);
    const COnePage* worked = doc.pages[0];
    const COnePage* other = doc.pages[1];
    EXPECT_FALSE(KeepsShownPage(nullptr, worked));
    EXPECT_FALSE(KeepsShownPage(worked, worked));
    EXPECT_FALSE(KeepsShownPage(other, worked));  // only looked at: no curve picked
    // One selected curve among several is enough to count as editing. The worked page does not
    // hold the view back even then, since it is the page the view would turn to.
    auto curvePage = std::make_unique<COnePage>();
    curvePage->AppendNewCurve();
    curvePage->AppendNewCurve().Selected = true;
    EXPECT_TRUE(KeepsShownPage(curvePage.get(), worked));
    EXPECT_FALSE(KeepsShownPage(curvePage.get(), curvePage.get()));
}

TEST_F(JobListRulesTest, HeadersFollowTheLanguage) {
    EXPECT_STREQ(JobListHeader(2), "幅面(Xmm*Ymm)");
    SetDisp().Language = 1;
    EXPECT_STREQ(JobListHeader(0), "No.");
    EXPECT_STREQ(JobListHeader(3), "File Name---Page No.");
}

TEST_F(JobListRulesTest, DeleteSelectsTheRowThatTakesItsPlace) {
    MakePages(3);
    // The row to select keeps its index if a later page moved up into it, otherwise it is the new
    // last row, or -1 for an empty list. Row 2 of 3 gives 1, row 0 of 2 gives 0, row 0 of 1 gives
    // -1.
    ListDeleteResult r = DeleteListRow(doc, 2, false);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.select, 1);  // the new last row
    r = DeleteListRow(doc, 0, false);
    EXPECT_EQ(r.select, 0);
    EXPECT_EQ(Order(), "p2 ");
    r = DeleteListRow(doc, 0, false);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.select, -1);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_FALSE(DeleteListRow(doc, -1, false).deleted);
    EXPECT_FALSE(DeleteListRow(doc, 5, false).deleted);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(JobListRulesTest, WhileAJobRunsTheFirstRowStaysAndOthersGo) {
    MakePages(4);
    EXPECT_FALSE(DeleteListRow(doc, 0, true).deleted);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能删除正在加工的页！"});
    EXPECT_TRUE(DeleteListRow(doc, 2, true).deleted);
    EXPECT_EQ(Order(), "p1 p2 p4 ");
}

TEST_F(JobListRulesTest, ClearIsRefusedWhileAJobRunsAndOtherwiseAsks) {
    MakePages(2);
    // The running job is checked before the question is asked, so these two calls record nothing
    // but the refusals.
    EXPECT_FALSE(ClearJobList(doc, true));
    SetDisp().Language = 1;
    EXPECT_FALSE(ClearJobList(doc, true));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"正在工作,不能清空!",
                                                          "Can not remove file while working!"}));
    messages.SetAnswer(MsgResult::Cancel);
    EXPECT_FALSE(ClearJobList(doc, false));
    EXPECT_EQ(doc.pages.size(), 2u);
    // The question in the language shown, title included.
    EXPECT_EQ(messages.Messages().back().text, "Clear the list?");
    EXPECT_EQ(messages.Messages().back().caption, "Note");
    SetDisp().Language = 0;
    EXPECT_FALSE(ClearJobList(doc, false));
    EXPECT_EQ(messages.Messages().back().text, "是否清空列表?");
    EXPECT_EQ(messages.Messages().back().caption, "提示");
    messages.SetAnswer(MsgResult::Ok);
    EXPECT_TRUE(ClearJobList(doc, false));
    EXPECT_TRUE(doc.pages.empty());
}

TEST_F(JobListRulesTest, MoveToFrontKeepsTheWorkedPageFirstWhileAJobRuns) {
    struct Case {
        int row;
        bool jobRuns;
        bool changed;
        const char* order;
    };
    // While a job runs the front is row 1, behind the worked page: row 3 gives p1 p4 p2 p3, and
    // row 1 is already in place. Rows -1 and 9 lie outside the four pages and change nothing.
    const Case cases[] = {{3, false, true, "p4 p1 p2 p3 "},   {3, true, true, "p1 p4 p2 p3 "},
                          {0, false, false, "p1 p2 p3 p4 "},  {1, true, false, "p1 p2 p3 p4 "},
                          {-1, false, false, "p1 p2 p3 p4 "}, {9, false, false, "p1 p2 p3 p4 "}};
    for (const Case& c : cases) {
        doc.DeleteAllPages();
        MakePages(4);
        EXPECT_EQ(MoveRowToFront(doc, c.row, c.jobRuns), c.changed) << c.row;
        EXPECT_EQ(Order(), c.order) << c.row << " " << c.jobRuns;
    }
}

TEST_F(JobListRulesTest, CopiesAreTheEnteredNumberTruncated) {
    // The fraction is dropped towards zero, so -1.7 gives -1 and not -2. Numbers beyond int32_t
    // stop at its limits and NaN becomes 0, because converting such a double directly is undefined
    // in C++.
    const std::pair<double, int> cases[] = {
        {2.9, 2},
        {0, 0},
        {-1.7, -1},
        {1e30, std::numeric_limits<int32_t>::max()},
        {-1e30, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    MakePages(1);
    for (const auto& [entered, copies] : cases) {
        EXPECT_TRUE(SetRowCopies(doc, 0, entered));
        EXPECT_EQ(doc.pages[0]->Copies, copies) << entered;
    }
    EXPECT_FALSE(SetRowCopies(doc, -1, 5));
    EXPECT_FALSE(SetRowCopies(doc, 1, 5));
}

// The copies dialog is modal; a job ending meanwhile takes the first page off the list.
TEST_F(JobListRulesTest, PageWatchFollowsThePageNotTheRow) {
    MakePages(3);
    // Built from a row, the watch then follows the page itself: p2 goes from row 1 to row 0 when
    // p1 is deleted, and back to row 1 when it is moved behind p3.
    ListPageWatch watch(doc, 1);  // p2
    doc.DeletePage(0);            // the job's page is done
    ASSERT_EQ(watch.Row(), 0);
    EXPECT_TRUE(SetRowCopies(doc, watch.Row(), 5));
    EXPECT_EQ(doc.pages[0]->Copies, 5);
    EXPECT_EQ(doc.pages[1]->Copies, 1);  // p3 untouched
    doc.MovePage(0, 1);
    EXPECT_EQ(watch.Row(), 1);

    // Gone: nothing is changed, whatever comes after it, even a page at the same address.
    doc.DeleteAllPages();
    EXPECT_EQ(watch.Row(), -1);
    MakePages(3);
    EXPECT_EQ(watch.Row(), -1);
    // A lost page gives row -1, which SetRowCopies refuses, so Row() can be passed straight on.
    EXPECT_FALSE(SetRowCopies(doc, watch.Row(), 7));
    EXPECT_EQ(Order(), "p1 p2 p3 ");
    for (const COnePage* page : doc.pages) {
        EXPECT_EQ(page->Copies, 1);
    }

    ListPageWatch none(doc, 3);
    EXPECT_EQ(none.Row(), -1);
}

}  // namespace
}  // namespace quorlax
