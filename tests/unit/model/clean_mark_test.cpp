#include "core/model/clean_mark.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/model/page.h"
#include "core/model/page_ops.h"
#include "test_support.h"

namespace quorlax {
namespace {

class CleanMarkTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        Settings().AutoMoveToLeft = 1;
        Settings().AutoMoveToBottom = 1;
        Settings().FindOutline = 1;
    }
};

// Two cut segments in line: the first clean-up joins them and leaves the joint, a collinear
// point, which only the second removes. The page is known clean after the third, which changed
// nothing.
std::unique_ptr<COnePage> ChainedCuts() {
    auto page = std::make_unique<COnePage>();
    for (const int32_t x : {0, 400}) {
        CCurve& c = page->AppendNewCurve();
        c.ToolType = ToolHalfCut;
        c.AddPoint(x, 0);
        c.AddPoint(x + 400, 0);
    }
    page->ComputeBounds();
    return page;
}

TEST_F(CleanMarkTest, KnownCleanOnlyOnceACleanUpChangedNothing) {
    auto page = ChainedCuts();
    ASSERT_TRUE(NormaliseUnlessClean(*page, PageSettings::FromSettings()));
    EXPECT_EQ(page->Curves.size(), 1u);
    EXPECT_EQ(page->Curves[0]->Points.size(), 3u);
    EXPECT_FALSE(page->Clean.Holds(CleaningSettingsNow()));
    ASSERT_TRUE(NormaliseUnlessClean(*page, PageSettings::FromSettings()));
    EXPECT_EQ(page->Curves[0]->Points, (PointList{{0, 0}, {800, 0}}));
    EXPECT_FALSE(page->Clean.Holds(CleaningSettingsNow()));
    ASSERT_TRUE(NormaliseUnlessClean(*page, PageSettings::FromSettings()));
    EXPECT_TRUE(page->Clean.Holds(CleaningSettingsNow()));

    // Known clean, the page is passed over: a change nobody told of stays.
    page->Curves[0]->Points.insert(page->Curves[0]->Points.begin() + 1, PlotPoint{400, 0});
    EXPECT_TRUE(NormaliseUnlessClean(*page, PageSettings::FromSettings()));
    EXPECT_EQ(page->Curves[0]->Points.size(), 3u);
    page->Clean.Forget();
    EXPECT_TRUE(NormaliseUnlessClean(*page, PageSettings::FromSettings()));
    EXPECT_EQ(page->Curves[0]->Points.size(), 2u);
}

TEST_F(CleanMarkTest, APageLeftWithoutCurvesIsNeverKnownClean) {
    COnePage page;
    page.AppendNewCurve().AddPoint(5, 5);
    EXPECT_FALSE(NormaliseUnlessClean(page, PageSettings::FromSettings()));
    EXPECT_FALSE(NormaliseUnlessClean(page, PageSettings::FromSettings()));
    EXPECT_FALSE(page.Clean.Holds(CleaningSettingsNow()));
}

TEST_F(CleanMarkTest, EverySettingTheCleanUpReadsUndoesTheMark) {
    std::atomic<int>* const settings[] = {&Settings().AutoMoveToLeft, &Settings().AutoMoveToBottom,
                                          &Settings().FindOutline};
    for (std::atomic<int>* setting : settings) {
        auto page = ChainedCuts();
        while (!page->Clean.Holds(CleaningSettingsNow())) {
            NormaliseUnlessClean(*page, PageSettings::FromSettings());
        }
        *setting = 1 - *setting;
        EXPECT_FALSE(page->Clean.Holds(CleaningSettingsNow()));
        *setting = 1 - *setting;
        EXPECT_TRUE(page->Clean.Holds(CleaningSettingsNow()));
    }
}

// The clean-up and the mark read the settings handed, whatever the record says meanwhile: here
// the record finds outlines and moves the page, the settings handed do neither.
TEST_F(CleanMarkTest, TheSettingsHandedCleanAndMarkThePage) {
    PageSettings handed = PageSettings::FromSettings();
    handed.autoMoveToLeft = false;
    handed.autoMoveToBottom = false;
    handed.findOutline = false;
    auto page = ChainedCuts();
    page->Curves[0]->MoveBy(100, 100);
    page->Curves[1]->MoveBy(100, 100);
    page->ComputeBounds();
    while (!page->Clean.Holds(CleaningSettingsOf(handed))) {
        ASSERT_TRUE(NormaliseUnlessClean(*page, handed));
    }
    // Not joined, not moved.
    ASSERT_EQ(page->Curves.size(), 2u);
    EXPECT_EQ(page->Curves[0]->Points[0], (PlotPoint{100, 100}));
    EXPECT_FALSE(page->Clean.Holds(CleaningSettingsNow()));
}

// Any field the clean-up could change tells a changed page, however small the change.
TEST_F(CleanMarkTest, PageStateSeesEveryField) {
    auto page = ChainedCuts();
    const PageState was(*page);
    EXPECT_TRUE(was.Same(*page));
    const std::function<void(COnePage&)> changes[] = {
        [](COnePage& p) { p.Name = "other"; },
        [](COnePage& p) { ++p.PageNumber; },
        [](COnePage& p) { ++p.MinX; },
        [](COnePage& p) { ++p.MaxY; },
        [](COnePage& p) { ++p.PenMaxX; },
        [](COnePage& p) { ++p.CutMaxY; },
        [](COnePage& p) { ++p.Copies; },
        [](COnePage& p) { p.Curves[1]->Points[1].y = 1; },
        [](COnePage& p) {
            p.Curves[1]->Points.push_back({900, 0});
        },
        [](COnePage& p) { p.Curves[0]->ToolType = ToolFullCut; },
        [](COnePage& p) { p.Curves[0]->MaxX = 1; },
        [](COnePage& p) { p.Curves[0]->Direction = DirPosX; },
        [](COnePage& p) { p.Curves[0]->Length = 1; },
        [](COnePage& p) { p.Curves[0]->Selected = 1; },
        [](COnePage& p) { std::swap(p.Curves[0], p.Curves[1]); },
        [](COnePage& p) { p.RemoveCurve(1); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        auto changed = ChainedCuts();
        changes[i](*changed);
        EXPECT_FALSE(was.Same(*changed)) << i;
    }
}

}  // namespace
}  // namespace quorlax
