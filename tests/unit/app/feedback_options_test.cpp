/*
 * Checks that the feedback options take their defaults when the file is missing or holds unknown
 * values, and that saving them leaves the other content of the file in place.
 */
#include "core/app/feedback_options.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorlax::test {
namespace {

TEST(FeedbackOptions, DefaultsWithoutFileAndForValuesItDoesNotKnow) {
    TempDir dir;
    FeedbackOptions options = LoadFeedbackOptions(dir.Path());
    EXPECT_TRUE(options.headMarker);
    EXPECT_FALSE(options.linkSeen);
    // Neither "yes" nor "2" is accepted as a flag, so each option keeps its own default: true for
    // the head marker, false for the link.
    WriteFile(dir.File(kFeedbackOptionsFile), "[Display]\nHeadMarker=yes\nLinkSeen=2\n");
    options = LoadFeedbackOptions(dir.Path());
    EXPECT_TRUE(options.headMarker);
    EXPECT_FALSE(options.linkSeen);
}

TEST(FeedbackOptions, RoundTripKeepsWhatElseTheFileHolds) {
    TempDir dir;
    WriteFile(dir.File(kFeedbackOptionsFile), "; operator notes\n[Other]\nKey=5\n");
    // Both values are the opposite of their defaults, so a load that ignored the file would fail
    // the checks below.
    ASSERT_TRUE(SaveFeedbackOptions(dir.Path(), {false, true}));
    const FeedbackOptions options = LoadFeedbackOptions(dir.Path());
    EXPECT_FALSE(options.headMarker);
    EXPECT_TRUE(options.linkSeen);
    const std::string text = ReadFile(dir.File(kFeedbackOptionsFile));
    EXPECT_NE(text.find("; operator notes"), std::string::npos);
    EXPECT_NE(text.find("Key=5"), std::string::npos);
    // Path() ends in a slash, so this names a subdirectory that does not exist; saving there
    // reports failure.
    EXPECT_FALSE(SaveFeedbackOptions(dir.Path() + "missing/", {}));
}

}  // namespace
}  // namespace quorlax::test
