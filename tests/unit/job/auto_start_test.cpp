// Whether the first page of the list starts by itself: AutoStartWork for a page of the data
// directory (or one restored), the watched folder's AutoStart for a folder's page.

#include "core/job/auto_start.h"

#include <gtest/gtest.h>

#include <string>

#include "core/document/recovery.h"
#include "core/job/job_runner.h"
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

}  // namespace
}  // namespace quorlax
