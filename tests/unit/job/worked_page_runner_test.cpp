// The job runner of the headless programs and the window names the page it starts a job on, and
// acts on that page at the job's end and at exit, wherever the list has put it meanwhile.
#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "runner_fixture.h"

namespace quorlax::test {
namespace {

class WorkedPageRunnerTest : public RunnerTest {
  protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Settings().AppDir = dir.Path();
    }
    // Puts a page of another copy count in front of the one being worked, as no operator
    // command may: only the identity tells the two apart.
    void InsertInFront(int copies) {
        auto page = std::make_unique<COnePage>();
        page->Copies = copies;
        CCurve& curve = page->AppendNewCurve();
        curve.Points = {{0, 0}, {400, 0}};
        page->ComputeBounds();
        PageList one;
        one.push_back(std::move(page));
        doc.InsertPages(0, std::move(one));
    }
    TempDir dir;
};

TEST_F(WorkedPageRunnerTest, TheJobEndConsumesTheCopyOfThePageItWasStartedOn) {
    Connect();
    AddLinePage(2);
    const COnePage* worked = doc.pages[0];
    ASSERT_EQ(runner->StartWork(), 0);
    EXPECT_TRUE(doc.Worked().Is(worked));
    InsertInFront(5);
    ASSERT_TRUE(RunUntilJobDone());
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0]->Copies, 5);
    EXPECT_EQ(doc.pages[1], worked);
    EXPECT_EQ(worked->Copies, 1);
    EXPECT_FALSE(doc.Worked().Active());
}

TEST_F(WorkedPageRunnerTest, AtExitTheCopyOnTheMachineIsLeftOutOfThePageItWorks) {
    Connect();
    AddLinePage(3);  // its end is not handled before the exit
    ASSERT_EQ(runner->StartWork(), 0);
    InsertInFront(2);
    const std::string note = runner->HoldAtExit();
    const std::vector<std::string> held = FilesIn(HeldDir(dir.Path()));
    ASSERT_EQ(held.size(), 1u) << note;
    PageList pages;
    ASSERT_EQ(ReadJobListFile(held[0], pages, nullptr), 0);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->Copies, 2);
    EXPECT_EQ(pages[1]->Copies, 2);
}

}  // namespace
}  // namespace quorlax::test
