#include "core/frame/polling_pause.h"

#include <gtest/gtest.h>

#include "core/link/link_state.h"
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

// Two queued commands: what polling was before the first, what the window did meanwhile, and
// what polling is once both have answered.
struct QueuedCase {
    const char* name;
    int before;        // polling before the first command ran
    bool secondRan;    // false: the second was refused when its turn came
    int setMeanwhile;  // -1: nothing; else the window set polling so before the answers
    bool jobThread;    // a job thread exists at the answers
    bool modalOpen;    // a modal dialog is open at the answers
    int after;
};

class QueuedPollingPauseTest : public test::SettingsTest,
                               public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedPollingPauseTest, PutsPollingBackOnceTheLastCommandAnswered) {
    const QueuedCase& c = GetParam();
    Settings().PollEnabled = c.before;
    QueuedPollingPause pause;
    pause.Given();
    pause.Given();
    const bool first = QueuedPollingPause::Suspend();
    const bool second = c.secondRan && QueuedPollingPause::Suspend();
    EXPECT_EQ(Settings().PollEnabled.load(), 0);
    if (c.setMeanwhile >= 0) {
        Settings().PollEnabled = c.setMeanwhile;
    }
    SetJobThreadExists(c.jobThread);
    pause.Answered(first, c.modalOpen);
    EXPECT_EQ(Settings().PollEnabled.load(), c.setMeanwhile >= 0 ? c.setMeanwhile : 0)
        << "put back before the last answer";
    pause.Answered(second, c.modalOpen);
    EXPECT_EQ(Settings().PollEnabled.load(), c.after);
    SetJobThreadExists(false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueuedPollingPauseTest,
    ::testing::Values(QueuedCase{"OnComesBack", 1, true, -1, false, false, 1},
                      QueuedCase{"OnComesBackAfterARefusal", 1, false, -1, false, false, 1},
                      QueuedCase{"OffDuringAPausedJobStaysOff", 0, true, -1, false, false, 0},
                      QueuedCase{"AJobEndedMeanwhileKeepsItOn", 0, true, 1, false, false, 1},
                      QueuedCase{"AJobThreadKeepsItOff", 1, true, -1, true, false, 0},
                      QueuedCase{"AnOpenDialogKeepsItOff", 1, true, -1, false, true, 0}),
    [](const ::testing::TestParamInfo<QueuedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorlax
