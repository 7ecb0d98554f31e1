/*
 * Checks the short texts that tell the user how a job ended, that the panel waits for a
 * confirmation, which folder is worked automatically and that a link must be chosen. Each function
 * builds its text from its arguments and the global language setting, so the tests set the
 * language before every group of calls.
 */
#include "core/frame/job_notices.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

class JobNotices : public SettingsTest {};

TEST_F(JobNotices, SayHowTheJobEndedWithThePageInTheChosenLanguage) {
    struct Case {
        int doneCode;
        JobOutcome outcome;
        int language;
        std::string text;
        bool warning;
    };
    // The done code alone does not decide the text: kJobDoneEnded gives finished, failed or end
    // not seen, depending on the outcome. The outcome's first number is the error shown, such as
    // -2, and everything but a plain finish is a warning.
    const Case cases[] = {
        {kJobDoneEnded, {}, 0, "加工完成：a.plt", false},
        {kJobDoneEnded, {}, 1, "Job finished: a.plt", false},
        {kJobDoneCancelled, {0, 3, kJobDoneCancelled, true}, 1, "Job cancelled: a.plt", true},
        {kJobDoneEnded,
         {-2, 0, kJobDoneEnded, true},
         1,
         "Job failed: Send Command failed -2: a.plt",
         true},
        {kJobDoneEnded,
         {-3, 0, kJobDoneEnded, true},
         0,
         "加工失败，发送命令失败,错误码 -3：a.plt",
         true},
        {kJobDoneEnded, {0, 0, kJobDoneEnded, false}, 1, "The job's end was not seen: a.plt", true},
    };
    for (const Case& c : cases) {
        SetDisp().Language = c.language;
        const JobNotice notice = JobEndNotice(c.doneCode, c.outcome, "a.plt");
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(notice.warning, c.warning) << c.text;
    }
    SetDisp().Language = 1;
    EXPECT_NE(PanelConfirmNotice("b.plt").text.find("panel: b.plt"), std::string::npos);
}

TEST_F(JobNotices, ModesAreShownOnlyWhenTheyApply) {
    SetDisp().Language = 1;
    EXPECT_EQ(AutoWorkText(0, "/data/plot/"), "");
    EXPECT_EQ(AutoWorkText(1, "/data/plot/"), "Automatic work: /data/plot/");
    // The hint needs both numbers at 0 and the flag false; the three calls after it change one
    // argument each, and any one of them silences it.
    EXPECT_NE(LinkChoiceHint(0, 0, false).find("Connection"), std::string::npos);
    EXPECT_EQ(LinkChoiceHint(1, 0, false), "");
    EXPECT_EQ(LinkChoiceHint(0, 1, false), "");
    EXPECT_EQ(LinkChoiceHint(0, 0, true), "");
    SetDisp().Language = 0;
    EXPECT_NE(LinkChoiceHint(0, 0, false).find("连接方式"), std::string::npos);
}

}  // namespace
}  // namespace quorlax::test
