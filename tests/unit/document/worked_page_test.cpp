#include "core/document/worked_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/job_list_rules.h"
#include "test_support.h"

namespace quorlax {
namespace {

std::unique_ptr<COnePage> Page(const std::string& name, int32_t copies = 1) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    page->Copies = copies;
    CCurve& curve = page->AppendNewCurve();
    curve.ToolType = ToolPen;
    curve.Points = {{0, 0}, {400, 400}};
    page->ComputeBounds();
    return page;
}

std::vector<std::string> Names(const CQuorlaxDoc& doc) {
    std::vector<std::string> out;
    for (const COnePage* page : doc.pages) {
        out.push_back(page->Name);
    }
    return out;
}

struct WorkChanges : JobListListener {
    void JobListChanged(const JobListChange&) override {}
    void WorkedPageChanged() override { ++count; }
    int count = 0;
};

class WorkedPageTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            doc.AppendPage(Page(name, 2));
        }
    }
    CQuorlaxDoc doc;
};

// The page is known by identity from the start to the end of its job, wherever it goes.
TEST_F(WorkedPageTest, FollowsThePageNotThePosition) {
    WorkChanges heard;
    doc.AddListener(&heard);
    EXPECT_FALSE(doc.Worked().Active());
    EXPECT_EQ(doc.WorkedIndex(), -1);
    const COnePage* a = doc.pages[0];
    doc.BeginWork(0);
    EXPECT_EQ(heard.count, 1);
    EXPECT_TRUE(doc.Worked().Is(a));
    EXPECT_EQ(doc.Worked().CopiesAtStart(), 2);
    EXPECT_EQ(doc.Worked().Name(), JobListNameText(*a));
    doc.InsertPages(0, [] {
        PageList one;
        one.push_back(Page("new"));
        return one;
    }());
    EXPECT_EQ(doc.WorkedIndex(), 1);
    EXPECT_EQ(doc.WorkedNow().index, 1);
    EXPECT_EQ(doc.WorkedNow().copies, 2);
    doc.DeletePage(1);
    EXPECT_TRUE(doc.Worked().Active());  // still until the job's end is handled
    EXPECT_EQ(doc.Worked().Page(), nullptr);
    EXPECT_FALSE(doc.WorkedNow().Present());
    doc.EndWork();
    EXPECT_FALSE(doc.Worked().Active());
    EXPECT_EQ(heard.count, 2);
    doc.RemoveListener(&heard);
}

// The clean-up of an added file does not drop the page being worked when it was emptied.
TEST_F(WorkedPageTest, AnEmptiedWorkedPageSurvivesTheCleanUp) {
    doc.BeginWork(0);
    doc.EditPage(0)->Curves.clear();
    doc.EditPage(2)->Curves.clear();
    doc.NormaliseAllPages();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc.WorkedIndex(), 0);
}

// An opened list replaces every page but the one being worked, which stays first; the held
// file of the replaced pages leaves it out.
TEST_F(WorkedPageTest, AReplacedListKeepsTheWorkedPage) {
    test::TempDir dir;
    Settings().AppDir = dir.Path();
    doc.BeginWork(0);
    size_t held = 0;
    const std::string path = HoldUnworkedPages(doc, HoldReason::Replaced, held);
    EXPECT_EQ(held, 2u);
    PageList kept;
    ASSERT_EQ(ReadJobListFile(path, kept, nullptr), 0);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->Name, "b");
    PageList opened;
    opened.push_back(Page("x"));
    doc.ReplaceUnworkedPages(std::move(opened));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(doc.WorkedIndex(), 0);
    doc.EndWork();
    opened.push_back(Page("y"));
    doc.ReplaceUnworkedPages(std::move(opened));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"y"}));
}

// Undo and redo never change, remove or displace the page being worked; other steps go on.
TEST_F(WorkedPageTest, UndoAndRedoLeaveTheWorkedPageAlone) {
    test::MessageRecorder messages;
    SetDisp().Language = 1;
    struct Case {
        const char* what;
        std::function<void(CQuorlaxDoc&)> before;  // the operator's step, before the job
        bool undo;                                 // then undone (else undone first, redone)
        bool refused;
    };
    auto step = [](CQuorlaxDoc& d, auto change) {
        CQuorlaxDoc::OperatorStep s(d);
        change();
    };
    const Case cases[] = {
        {"undo puts a deleted page before it",
         [&](CQuorlaxDoc& d) { step(d, [&] { d.DeletePage(0); }); }, true, true},
        {"undo puts a deleted page after it",
         [&](CQuorlaxDoc& d) { step(d, [&] { d.DeletePage(2); }); }, true, false},
        {"undo moves it back", [&](CQuorlaxDoc& d) { step(d, [&] { d.MovePage(1, 0); }); }, true,
         true},
        {"undo of its edit",
         [&](CQuorlaxDoc& d) { step(d, [&] { d.EditPage(0)->Curves.clear(); }); }, true, true},
        {"undo of its copies", [&](CQuorlaxDoc& d) { step(d, [&] { d.SetCopies(0, 5); }); }, true,
         false},
        {"redo deletes it", [&](CQuorlaxDoc& d) { step(d, [&] { d.DeletePage(0); }); }, false,
         true},
    };
    for (const Case& c : cases) {
        CQuorlaxDoc d;
        for (const char* name : {"a", "b", "c"}) {
            d.AppendPage(Page(name));
        }
        c.before(d);
        if (!c.undo) {
            ASSERT_TRUE(d.History().Undo()) << c.what;
        }
        // The job starts on what now stands first.
        const long worked = 0;
        d.BeginWork(static_cast<size_t>(worked));
        const COnePage* page = d.pages[static_cast<size_t>(worked)];
        const std::vector<std::string> was = Names(d);
        const size_t said = messages.Messages().size();
        EXPECT_EQ(UndoListStep(d, c.undo), !c.refused) << c.what;
        EXPECT_EQ(d.History().RefusedForWork(), c.refused) << c.what;
        EXPECT_EQ(messages.Messages().size(), said + (c.refused ? 1 : 0)) << c.what;
        if (c.refused) {
            EXPECT_EQ(Names(d), was) << c.what;
            EXPECT_EQ(d.WorkedIndex(), worked) << c.what;
            EXPECT_NE(messages.Texts().back().find("page being worked"), std::string::npos);
            // Once the job's end is handled, the step can be made.
            d.EndWork();
            EXPECT_TRUE(UndoListStep(d, c.undo)) << c.what;
        } else {
            EXPECT_EQ(d.Worked().Page(), page) << c.what;
            EXPECT_EQ(d.WorkedIndex(), worked) << c.what;
        }
    }
}

// The list's own edits ask the same record, wherever the page being worked stands.
TEST_F(WorkedPageTest, TheListEditsGuardThePageBeingWorked) {
    test::MessageRecorder messages;
    doc.BeginWork(0);
    EXPECT_EQ(WorkedRow(doc, true), 0);
    EXPECT_FALSE(DeleteListRow(doc, 0, true).deleted);
    EXPECT_TRUE(MoveRowToFront(doc, 2, true));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"a", "c", "b"}));
    doc.EndWork();
    EXPECT_EQ(WorkedRow(doc, false), -1);
    EXPECT_EQ(WorkedRow(doc, true), 0);  // a job the record does not name: the first page
}

// While the operator is asked to clear the list, nothing starts by itself.
TEST_F(WorkedPageTest, TheClearQuestionHoldsStarts) {
    bool heldWhileAsked = false;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest&) {
        heldWhileAsked = doc.Worked().StartsHeld();
        return MsgResult::Ok;
    });
    EXPECT_TRUE(ClearJobList(doc, false));
    SetMessageHandler(previous);
    EXPECT_TRUE(heldWhileAsked);
    EXPECT_FALSE(doc.Worked().StartsHeld());
}

}  // namespace
}  // namespace quorlax
