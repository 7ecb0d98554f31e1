#include "core/frame/settle_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(IntakeSettings, SettleSecondsIsReadWithinItsBoundsOrDefaults) {
    struct Case {
        const char* text;
        int seconds;
    };
    const Case cases[] = {
        {nullptr, kDefaultSettleSeconds},  // no file
        {"[Intake]\nSettleSeconds=10\n", 10},
        {"[intake]\r\nsettleseconds = 0\r\n", 0},
        {"[Intake]\nSettleSeconds=600\n", 600},
        {"[Intake]\nSettleSeconds=601\n", kDefaultSettleSeconds},
        {"[Intake]\nSettleSeconds=-1\n", kDefaultSettleSeconds},
        {"[Intake]\nSettleSeconds=2.5\n", kDefaultSettleSeconds},
        {"[Intake]\nSettleSeconds=99999999999999999999\n", kDefaultSettleSeconds},
        {"[Intake]\nSettleSeconds=\n", kDefaultSettleSeconds},
        {"[Other]\nSettleSeconds=7\n", kDefaultSettleSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(none)" : c.text);
        TempDir app;
        if (c.text != nullptr) {
            WriteFile(app.File(kIntakeSettingsFile), c.text);
        }
        EXPECT_EQ(LoadIntakeSettings(app.Path()).settleSeconds, c.seconds);
    }
    // A file far larger than settings can be is not read.
    TempDir app;
    WriteFile(app.File(kIntakeSettingsFile),
              "[Intake]\nSettleSeconds=9\n" + std::string(1 << 20, '#') + "\n");
    EXPECT_EQ(LoadIntakeSettings(app.Path()).settleSeconds, kDefaultSettleSeconds);
    EXPECT_EQ(LoadIntakeSettings("").settleSeconds, kDefaultSettleSeconds);
}

TEST(SettleRule, SettlesAfterTheSettleTimeWithoutChangeAndStartsAgainOnAChange) {
    CSettleRule rule;
    rule.SetSettleTime(3000);
    FileIdentity a{1, 2, 100, 5};
    EXPECT_FALSE(rule.Settled("a", a, 0));
    EXPECT_FALSE(rule.Settled("a", a, 2999));
    FileIdentity grown = a;
    grown.size = 200;
    EXPECT_FALSE(rule.Settled("a", grown, 2999));
    EXPECT_FALSE(rule.Settled("a", grown, 5998));
    EXPECT_TRUE(rule.Settled("a", grown, 5999));
    // Taken: a file under the name again is new.
    EXPECT_FALSE(rule.Settled("a", grown, 9000));

    // No settle time: the file has still to be seen twice.
    CSettleRule twice;
    twice.SetSettleTime(0);
    EXPECT_FALSE(twice.Settled("b", a, 0));
    EXPECT_TRUE(twice.Settled("b", a, 0));

    // Noted with the time it has been unchanged since (a failed read, a change before it).
    rule.Note("c", a, -3000);
    EXPECT_TRUE(rule.Settled("c", a, 0));
    rule.Note("d", a, 100);
    EXPECT_FALSE(rule.Settled("d", a, 3099));
    EXPECT_TRUE(rule.Settled("d", a, 3100));
    rule.Settled("e", a, 0);
    rule.ForgetIf([](const std::string& name) { return name == "e"; });
    EXPECT_FALSE(rule.Settled("e", a, 5000));
}

}  // namespace
}  // namespace quorlax
