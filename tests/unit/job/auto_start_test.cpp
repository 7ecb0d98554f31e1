// Whether the first page of the list starts by itself: AutoStartWork for a page of the data
// directory (or one restored), the watched folder's AutoStart for a folder's page.

#include "core/job/auto_start.h"

#include <gtest/gtest.h>

#include <string>

#include "core/document/recovery.h"
#include "core/job/job_runner.h"
#include "core/platform/work_log.h"
#include "runner_fixture.h"

namespace quorlax {
namespace {

enum class From { DataDir, FolderStarts, FolderWaits, Restored };

const char* Name(From from) {
    switch (from) {
        case From::DataDir:
            return "data directory";
        case From::FolderStarts:
            return "folder AutoStart=1";
        case From::FolderWaits:
            return "folder AutoStart=0";
        case From::Restored:
            return "restored";
    }
    return "";
}

const PageOrigin kStarts{"/srv/hot/stickers/", "Stickers", true};
const PageOrigin kWaits{"/srv/hot/proofs/", "Proofs", false};

struct Case {
    int autoStartWork;
    From from;
    AutoStart start;
    bool nextConfirms;  // at a job's end with this page first
};
constexpr Case kCases[] = {
    {0, From::DataDir, AutoStart::Off, false},
    {1, From::DataDir, AutoStart::Starts, true},
    {0, From::FolderStarts, AutoStart::Starts, true},
    {1, From::FolderStarts, AutoStart::Starts, true},
    {0, From::FolderWaits, AutoStart::FolderWaits, false},
    {1, From::FolderWaits, AutoStart::FolderWaits, true},
    {0, From::Restored, AutoStart::Off, false},
    {1, From::Restored, AutoStart::Starts, true},
};

// The rule itself: a restored page has no origin, as one of the data directory.
TEST(AutoStartRule, FolderDecidesForItsPagesAndAutoStartWorkForTheRest) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "AutoStartWork " << c.autoStartWork << ", " << Name(c.from));
        const PageOrigin* origin = c.from == From::FolderStarts  ? &kStarts
                                   : c.from == From::FolderWaits ? &kWaits
                                                                 : nullptr;
        EXPECT_EQ(AutoStartOf(c.autoStartWork, origin), c.start);
        EXPECT_EQ(NextStartConfirms(c.autoStartWork, origin), c.nextConfirms);
    }
}

class AutoStartRunnerTest : public test::RunnerTest {
  protected:
    // Appends a page that came as from says; a restored page went through the recovery copy
    // from a list where it was a waiting folder's.
    void AddPageFrom(From from) {
        COnePage& page = AddLinePage();
        if (from == From::FolderStarts || from == From::FolderWaits) {
            doc.Origins().Note(page, from == From::FolderStarts ? kStarts : kWaits);
        } else if (from == From::Restored) {
            doc.Origins().Note(page, kWaits);
            const std::string bytes = StoreRecovery({&page}, {page.Copies});
            doc.DeletePage(static_cast<int32_t>(doc.pages.size() - 1));
            PageList restored;
            std::string error;
            ASSERT_TRUE(LoadRecovery(bytes, restored, &error)) << error;
            doc.AppendPages(std::move(restored));
        }
    }
};

// The machine's ready report starts the first page as the rule says, and a job's end asks the
// next start to be confirmed as it says.
TEST_F(AutoStartRunnerTest, ReadyMachineStartsTheFirstPageAsItsOriginSays) {
    Connect();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "AutoStartWork " << c.autoStartWork << ", " << Name(c.from));
        doc.DeleteAllPages();
        Settings().AutoStartWork = c.autoStartWork;
        AddPageFrom(c.from);
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(doc.Origins().Of(doc.pages[0]) == nullptr,
                  c.from == From::DataDir || c.from == From::Restored);
        const size_t jobs = doneCodes.size();
        runner->OnMachineReady();
        EXPECT_EQ(runner->JobThreadExists(), c.start == AutoStart::Starts);
        if (runner->JobThreadExists()) {
            ASSERT_TRUE(RunUntilJobDone(jobs + 1));
            EXPECT_TRUE(doc.pages.empty());
        } else {
            EXPECT_EQ(doc.pages.size(), 1u);
        }

        // A job ends on a page in front of this one.
        doc.DeleteAllPages();
        AddLinePage();
        AddPageFrom(c.from);
        Settings().NextStartConfirm = 0;
        EXPECT_EQ(runner->OnJobDone(kJobDoneEnded), 1);
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(Settings().NextStartConfirm.load(), c.nextConfirms ? 1 : 0);
        Settings().NextStartConfirm = 0;
    }
}

// Nothing else holds a page back: with the machine not ready, or a start hold living, a page
// whose folder starts its pages does not start either.
TEST_F(AutoStartRunnerTest, FolderThatStartsItsPagesStillWaitsForAReadyMachine) {
    Settings().AutoStartWork = 0;
    AddPageFrom(From::FolderStarts);
    runner->OnMachineReady();  // not connected
    EXPECT_FALSE(runner->JobThreadExists());
    Connect();
    {
        CJobRunner::StartHold hold(*runner);
        runner->OnMachineReady();
        EXPECT_FALSE(runner->JobThreadExists());
    }
    runner->OnMachineReady();
    EXPECT_TRUE(runner->JobThreadExists());
    ASSERT_TRUE(RunUntilJobDone());
}

// The work log says once a page why it waits, in the display language; a page of the data
// directory waiting for AutoStartWork is the design's and says nothing.
TEST_F(AutoStartRunnerTest, WorkLogSaysOnceWhyAFoldersPageWaits) {
    test::TempDir dir;
    ASSERT_TRUE(WorkLog().Open(dir.File("log")));
    Connect();
    struct Said {
        int language;
        const char* text;
    };
    const Said said[] = {
        {0,
         "等待操作员开始 ---第000页，来自监视文件夹 /srv/hot/proofs/，预设 Proofs："
         "该文件夹的页不自动开始"},
        {1,
         "Waiting for the operator's start: ---Page 000, from watched folder /srv/hot/proofs/, "
         "preset Proofs: the folder's pages do not start by themselves"},
    };
    for (const Said& s : said) {
        SCOPED_TRACE(s.language);
        SetDisp().Language = s.language;
        doc.DeleteAllPages();
        Settings().AutoStartWork = 0;
        AddPageFrom(From::DataDir);
        runner->OnMachineReady();
        doc.DeleteAllPages();
        Settings().AutoStartWork = 1;
        AddPageFrom(From::FolderWaits);
        for (int report = 0; report < 3; ++report) {
            runner->OnMachineReady();
        }
        EXPECT_FALSE(runner->JobThreadExists());
        const std::string log = test::ReadFile(dir.File("log/work.log"));
        const size_t at = log.find(s.text);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(s.text, at + 1), std::string::npos) << log;
    }
    WorkLog().Close();
    // Only the folder's page was said to wait, once in each language.
    const std::string log = test::ReadFile(dir.File("log/work.log"));
    size_t waits = 0;
    for (size_t at = log.find("/srv/hot/proofs/"); at != std::string::npos;
         at = log.find("/srv/hot/proofs/", at + 1)) {
        ++waits;
    }
    EXPECT_EQ(waits, 2u) << log;
}

}  // namespace
}  // namespace quorlax
