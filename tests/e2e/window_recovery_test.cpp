// The real program killed after it took files from the hot folder, and started again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/model/page_archive.h"
#include "core/platform/paths.h"
#include "sim_process.h"
#include "small_mount.h"
#include "test_support.h"
#include "window_work.h"

namespace quorlax {
namespace {

const std::string kPlots = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";
const char* const kDropped[] = {"10x10.plt", "20x20.plt", "30x30.plt"};

// Name and every point of each page in list order.
using ListContent = std::vector<std::pair<std::string, PointList>>;

ListContent Content(const std::vector<std::unique_ptr<COnePage>>& pages) {
    ListContent out;
    for (const auto& page : pages) {
        PointList points;
        for (const auto& c : page->Curves) {
            points.insert(points.end(), c->Points.begin(), c->Points.end());
        }
        out.emplace_back(page->Name, std::move(points));
    }
    return out;
}

ListContent RecoveryContent(const std::string& path) {
    std::vector<std::unique_ptr<COnePage>> pages;
    std::string error;
    LoadRecovery(test::ReadFile(path), pages, &error);
    return Content(pages);
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class RecoveryAppTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        // No job is started: the pages stay in the list.
        WriteSettings("AutoStartWork=0\n");
    }
    void WriteSettings(const std::string& more) {
        test::WriteFile(
            app.File("setting.ini"),
            "[Para]\nMachineIP=16777343\nConnectViaNet=1\nDataDir=" + hot.Path() + "\n" + more);
    }
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", app.Path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"},
                {"QUORLAX_MACHINE_PORT", std::to_string(sim.Port())}};
    }
    void Drop(const std::string& name) {
        test::WriteFile(staging.File(name), test::ReadFile(kPlots + name));
        ASSERT_EQ(::rename(staging.File(name).c_str(), hot.File(name).c_str()), 0);
    }
    bool HotFolderEmpty() const {
        for (const char* name : kDropped) {
            if (FileExists(hot.File(name))) {
                return false;
            }
        }
        return true;
    }
    // The pages the program makes of the dropped files, read here from copies of them.
    ListContent Expected() {
        CQuorlaxDoc doc;
        for (const char* name : kDropped) {
            const std::string copy = expected.File(name);
            test::WriteFile(copy, test::ReadFile(kPlots + name));
            EXPECT_EQ(doc.AddPlotFile(copy, AfterRead::Keep), 0) << name;
        }
        return Content(doc.pages.List());
    }

    test::TempDir app, hot, staging, expected, records;
    test::SimProcess sim{
        {"--startup-ms", "100", "--confirm-ms", "100", "--record-dir", records.Path()}};
    std::string recovery = RecoveryPath(app.Path());
};

TEST_F(RecoveryAppTest, PagesTakenFromTheHotFolderSurviveSigkill) {
    ASSERT_GT(sim.Port(), 0);
    const ListContent want = Expected();
    ASSERT_EQ(want.size(), std::size(kDropped));

    ino_t firstCopy = 0;
    {
        test::BackgroundProcess first({test::BinPath("quorlax")}, Env());
        for (const char* name : kDropped) {
            Drop(name);
        }
        ASSERT_TRUE(test::WaitUntil(
            [&] { return HotFolderEmpty() && RecoveryContent(recovery) == want; }, 20000))
            << first.Output();
        firstCopy = Inode(recovery);
        first.Signal(SIGKILL);
        first.Wait(5000);
    }

    // The second run restores the list and writes it as its own copy. Automatic work is on,
    // but nothing starts while the restore's note is open: the operator may want to change
    // what happens to the pages first.
    WriteSettings("AutoStartWork=1\n");
    test::BackgroundProcess second({test::BinPath("quorlax")}, Env());
    ASSERT_TRUE(test::WaitUntil([&] { return Inode(recovery) != firstCopy; }, 20000))
        << second.Output();
    EXPECT_EQ(RecoveryContent(recovery), want);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(FileExists(records.File("job-0001.txt")));

    // A clean exit (ending the restore note's box too) leaves no copy behind, and keeps the
    // pages in a held file.
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(15000), 0) << second.Output();
    EXPECT_FALSE(FileExists(recovery));
    const std::vector<std::string> held = test::FilesIn(app.File("held"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(RecoveryContent(held[0]), want);
}

TEST_F(RecoveryAppTest, DamagedCopyIsSetAsideAndStartUpGoesOn) {
    ASSERT_GT(sim.Port(), 0);
    const std::string damaged = "not a job list";
    test::WriteFile(recovery, damaged);
    test::BackgroundProcess app({test::BinPath("quorlax")}, Env());
    Drop(kDropped[0]);

    // Automatic work goes on: the dropped file is taken and becomes this run's copy.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return HotFolderEmpty() && RecoveryContent(recovery).size() == 1; }, 20000))
        << app.Output();
    EXPECT_EQ(test::ReadFile(recovery + ".damaged"), damaged);
    app.Signal(SIGTERM);
    EXPECT_EQ(app.Wait(15000), 0) << app.Output();
}

// With the application directory full, the hot folder's files stay until their pages are in
// the copy: a file taken then is not deleted, SIGTERM says the pages could not be kept and
// ends with status 1, and the next run, with room again, has every page once.
TEST_F(RecoveryAppTest, AFullApplicationDirectoryLosesNoFile) {
    ASSERT_GT(sim.Port(), 0);
    test::SmallMount mount(app.Path(), "32m");
    if (!mount.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mount.Error();
    }
    WriteSettings("AutoStartWork=0\n");  // on the mounted directory
    const ListContent want = Expected();
    {
        test::BackgroundProcess first({test::BinPath("quorlax")}, Env());
        Drop(kDropped[0]);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return HotFolderEmpty() && RecoveryContent(recovery).size() == 1; }, 20000))
            << first.Output();
        ASSERT_TRUE(mount.Fill());
        Drop(kDropped[1]);
        ASSERT_TRUE(first.WaitFor(std::regex("数据目录中的文件暂停接收"), nullptr, 15000))
            << first.Output();
        Drop(kDropped[2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_TRUE(FileExists(hot.File(kDropped[1])));
        EXPECT_TRUE(FileExists(hot.File(kDropped[2])));
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(15000), 1) << first.Output();
        EXPECT_NE(first.Output().find("列表中的页无法保留"), std::string::npos) << first.Output();
        EXPECT_TRUE(FileExists(hot.File(kDropped[1])));
        EXPECT_EQ(RecoveryContent(recovery).size(), 1u);
    }

    mount.Free();
    test::BackgroundProcess second({test::BinPath("quorlax")}, Env());
    ASSERT_TRUE(test::WaitUntil(
        [&] { return HotFolderEmpty() && RecoveryContent(recovery) == want; }, 20000))
        << second.Output();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(15000), 0) << second.Output();
}

// The window killed while the machine works a page, and started again: the recovery copy names
// that page, so the copy the machine had goes to a held file of its own instead of back into the
// list, and is not cut a second time; the rest of the list comes back as before.
class RecoveryDuringAJob : public test::WindowWork {
  protected:
    std::vector<std::string> Held() const {
        std::vector<std::string> held = test::FilesIn(app.File("held"));
        std::erase_if(held, [](const std::string& path) { return !path.ends_with(".joblist"); });
        return held;
    }
};

TEST_F(RecoveryDuringAJob, TheCopyOnTheMachineIsHeldApartAfterSigkill) {
    test::BackgroundProcess machine = StartMachine(40000);  // a test plot takes some seconds
    const std::string recovery = RecoveryPath(app.Path());
    ino_t firstCopy = 0;
    {
        test::BackgroundProcess first = StartWindow();
        Drop("10x10.plt", "worked.plt");
        ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(data.File("worked.plt")); }, 20000))
            << first.Output();
        Drop("20x20.plt", "next.plt");
        // The machine has the first page; the copy holds both.
        ASSERT_TRUE(test::WaitUntil(
            [&] { return Recorded(1) && RecoveryContent(recovery).size() == 2; }, 20000))
            << first.Output();
        Settle(500);
        firstCopy = Inode(recovery);
        first.Signal(SIGKILL);
        first.Wait(5000);
    }

    test::BackgroundProcess second = StartWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return Inode(recovery) != firstCopy; }, 20000))
        << second.Output();
    // Given back: the page that waited.
    const ListContent restored = RecoveryContent(recovery);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].first, "next.plt");
    std::vector<std::string> held = Held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].ends_with("-interrupted.joblist")) << held[0];
    const ListContent interrupted = RecoveryContent(held[0]);
    ASSERT_EQ(interrupted.size(), 1u);
    EXPECT_EQ(interrupted[0].first, "worked.plt");
    const std::string log = test::ReadFile(app.File("log/work.log"));
    EXPECT_NE(log.find(held[0]), std::string::npos) << log;

    // The page on the machine is not started again, also once the machine is done with it.
    ASSERT_TRUE(AskUntilFinished(machine, 1, 60000)) << machine.Output();
    second.Signal(SIGTERM);  // also ends the restore's box
    EXPECT_EQ(second.Wait(15000), 0) << second.Output();
    EXPECT_FALSE(Recorded(2));
    held = Held();
    ASSERT_EQ(held.size(), 2u);
    for (const std::string& path : held) {
        if (path.ends_with("-exit.joblist")) {
            const ListContent left = RecoveryContent(path);
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].first, "next.plt");
        }
    }
}

}  // namespace
}  // namespace quorlax
