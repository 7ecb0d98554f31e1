/*
 * Checks that PollEnabled reads 0 while a PollingPause is in scope and returns to its earlier
 * value afterwards.
 */
#include "core/frame/polling_pause.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorlax {
namespace {

class PollingPauseTest : public test::SettingsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PollingPauseTest, SuspendsAndPutsBackWhatWasThere) {
    Settings().PollEnabled = GetParam();
    {
        PollingPause pause;
        EXPECT_EQ(Settings().PollEnabled.load(), 0);
    }
    // The run with 0 catches a pause that would switch polling on when it ends.
    EXPECT_EQ(Settings().PollEnabled.load(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Flags, PollingPauseTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace quorlax
