/*
 * Checks how two plan options are read from and saved to a file in a given directory, and how an
 * override set in code combines with that file. The first two tests pass the directory to each
 * call, while the last one goes through Settings().AppDir. The override stays set between calls,
 * so the fixture has to clear it.
 */
#include "core/app/plan_options.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

TEST(PlanOptions, OffWithoutFileAndForValuesItDoesNotKnow) {
    TempDir dir;
    PlanChoices choices = LoadPlanChoices(dir.Path());
    EXPECT_FALSE(choices.planOnArrival);
    EXPECT_FALSE(choices.keepDirections);
    // Only the form of the value is wrong here: the section and keys are the ones that switch both
    // options on below with 1.
    WriteFile(dir.File(kPlanOptionsFile), "[Plan]\nPlanOnArrival=yes\nKeepDirections=2\n");
    choices = LoadPlanChoices(dir.Path());
    EXPECT_FALSE(choices.planOnArrival);
    EXPECT_FALSE(choices.keepDirections);
}

TEST(PlanOptions, RoundTripKeepsWhatElseTheFileHolds) {
    TempDir dir;
    WriteFile(dir.File(kPlanOptionsFile), "; notes\n[Other]\nKey=5\n");
    ASSERT_TRUE(SavePlanChoices(dir.Path(), {true, true}));
    const PlanChoices choices = LoadPlanChoices(dir.Path());
    EXPECT_TRUE(choices.planOnArrival);
    EXPECT_TRUE(choices.keepDirections);
    EXPECT_NE(ReadFile(dir.File(kPlanOptionsFile)).find("Key=5"), std::string::npos);
}

class PlanChoicesInForceTest : public SettingsTest {
  protected:
    void TearDown() override {
        // A forced value left behind would reach later tests in the same process.
        SetPlanOnArrivalOverride(std::nullopt);
        SettingsTest::TearDown();
    }
};

TEST_F(PlanChoicesInForceTest, TheOverrideWinsOverTheFileForArrivalOnly) {
    TempDir dir;
    Settings().AppDir = dir.Path();
    WriteFile(dir.File(kPlanOptionsFile), "[Plan]\nPlanOnArrival=1\nKeepDirections=1\n");
    EXPECT_TRUE(PlanChoicesInForce().planOnArrival);
    // False overrides as firmly as true; only nullopt hands the decision back to the file.
    SetPlanOnArrivalOverride(false);
    EXPECT_FALSE(PlanChoicesInForce().planOnArrival);
    EXPECT_TRUE(PlanChoicesInForce().keepDirections);
    SetPlanOnArrivalOverride(std::nullopt);
    WriteFile(dir.File(kPlanOptionsFile), "[Plan]\nPlanOnArrival=0\n");
    EXPECT_FALSE(PlanChoicesInForce().planOnArrival);
    SetPlanOnArrivalOverride(true);
    EXPECT_TRUE(PlanChoicesInForce().planOnArrival);
}

}  // namespace
}  // namespace quorlax::test
