/*
 * Checks the short texts that tell the operator about jobs and modes. Each text is built from
 * plain arguments plus the language in the settings at the time of the call, so the tests set
 * Language first: 0 expects Chinese, 1 English. An empty string means there is nothing to show.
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
    // The done code alone does not decide the text. With kJobDoneEnded, a negative first field of
    // the outcome makes it a failure and is quoted as the error code, such as -2, while a false
    // last field means the end was not seen. Of these cases only the plain finish is no warning.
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

TEST_F(JobNotices, ACopyOfSeveralIsToldAsThatCopyNotAsThePage) {
    struct Case {
        int language;
        CopyOf copy;
        std::string done;
        std::string working;
    };
    // The total decides whether a copy is named: {1, 2} and {2, 2} are, while {1, 1} and an empty
    // CopyOf fall back to the page's wording.
    const Case cases[] = {
        {1, {1, 2}, "Copy 1 of 2 finished: a.plt", "Working: a.plt (copy 1 of 2)"},
        {0, {1, 2}, "第 1 份（共 2 份）加工完成：a.plt", "正在加工：a.plt（第 1 份，共 2 份）"},
        {1, {2, 2}, "Copy 2 of 2 finished: a.plt", "Working: a.plt (copy 2 of 2)"},
        // One copy, or none known: the page's own texts.
        {1, {1, 1}, "Job finished: a.plt", "Working: a.plt"},
        {0, {}, "加工完成：a.plt", "正在加工：a.plt"},
    };
    for (const Case& c : cases) {
        SetDisp().Language = c.language;
        EXPECT_EQ(JobEndNotice(kJobDoneEnded, {}, "a.plt", c.copy).text, c.done);
        EXPECT_EQ(WorkingNotice("a.plt", c.copy).text, c.working);
    }
    // A cancel or a failure says so whatever the copy.
    SetDisp().Language = 1;
    EXPECT_EQ(
        JobEndNotice(kJobDoneCancelled, {0, 3, kJobDoneCancelled, true}, "a.plt", {1, 2}).text,
        "Job cancelled: a.plt");
}

TEST_F(JobNotices, StartTipNamesThePageItStarts) {
    SetDisp().Language = 1;
    // Without a page name the tip ends after the verb, with no colon left hanging.
    EXPECT_EQ(StartTip("", false), "Start work");
    EXPECT_EQ(StartTip("a.plt---Page 001", false), "Start work: a.plt---Page 001");
    EXPECT_EQ(StartTip("a.plt---Page 001", true), "Start work (resume): a.plt---Page 001");
    SetDisp().Language = 0;
    EXPECT_EQ(StartTip("a.plt---第001页", false), "开始工作：a.plt---第001页");
}

TEST_F(JobNotices, ModesAreShownOnlyWhenTheyApply) {
    SetDisp().Language = 1;
    EXPECT_EQ(AutoWorkText(0, "/data/plot/"), "");
    EXPECT_EQ(AutoWorkText(1, "/data/plot/"), "Automatic work: /data/plot/");
    // The hint needs both numbers at 0 and the flag false; the three calls after this one change
    // one argument each, and each change alone silences it.
    EXPECT_NE(LinkChoiceHint(0, 0, false).find("Connection"), std::string::npos);
    EXPECT_EQ(LinkChoiceHint(1, 0, false), "");
    EXPECT_EQ(LinkChoiceHint(0, 1, false), "");
    EXPECT_EQ(LinkChoiceHint(0, 0, true), "");
    SetDisp().Language = 0;
    EXPECT_NE(LinkChoiceHint(0, 0, false).find("连接方式"), std::string::npos);
}

}  // namespace
}  // namespace quorlax::test
