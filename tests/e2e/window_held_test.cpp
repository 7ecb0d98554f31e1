// The real window, offscreen, against quorlax-sim: nothing a feeding program drops into the data
// directory is lost. Files the reader refuses are set aside with their reasons; pages the list
// loses unworked (a start the machine cannot take, the window closed) are kept in held files;
// the work log says what happened; a setting written before a crash holds after it.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "window_work.h"

namespace quorlax {
namespace {

using test::kTestPlots;

// Pages by name and points, with their copies.
std::vector<std::string> Content(const PageList& pages) {
    std::vector<std::string> out;
    for (const auto& page : pages) {
        std::string text = page->Name + " x" + std::to_string(page->Copies);
        for (const auto& curve : page->Curves) {
            for (const PlotPoint& p : curve->Points) {
                text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            }
        }
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> FileContent(const std::string& path) {
    PageList pages;
    std::string error;
    EXPECT_EQ(ReadJobListFile(path, pages, &error), 0) << path << ": " << error;
    return Content(pages);
}

// The pages of a plot file as they are named when dropped into the folder under `name`.
std::vector<std::string> PlotContent(const std::string& plot, const std::string& name) {
    CQuorlaxDoc doc;
    EXPECT_EQ(doc.AddPlotFile(plot, AfterRead::Keep), 0) << plot;
    std::vector<std::string> out = Content(doc.pages.List());
    const std::string from = plot.substr(plot.find_last_of('/') + 1);
    for (std::string& text : out) {
        if (text.compare(0, from.size(), from) == 0) {
            text.replace(0, from.size(), name);
        }
    }
    return out;
}

class WindowHeld : public test::WindowWork {
  protected:
    std::string Log() const { return test::ReadFile(app.File("log/work.log")); }
    // The held files written whole (an atomic write has its temporary file there meanwhile).
    std::vector<std::string> Held() const {
        std::vector<std::string> held = test::FilesIn(app.File("held"));
        std::erase_if(held, [](const std::string& path) { return !path.ends_with(".joblist"); });
        return held;
    }
    void WriteSettings(const std::string& extra) const {
        test::WriteFile(app.File("setting.ini"),
                        "[Para]\nConnectViaNet=1\nMachineIP=16777343\nFirstPageConfirm=0\n"
                        "Language=1\nDataDir=" +
                            data.Path() + "\n" + extra);
    }
};

TEST_F(WindowHeld, RefusedFilesAreSetAsideAndPagesLeftAtExitAreKept) {
    WriteSettings("AutoStartWork=0\n");
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    test::WriteFile(data.File("notes.txt"), "to do\n");
    test::WriteFile(data.File("big.plt"), std::string(8000001, ';'));
    Drop("10x10.plt", "good.plt");
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            // The reason is written just after the file is moved.
            return !FileExists(data.File("good.plt")) &&
                   FileExists(data.File("rejected/big.plt.reason.txt")) &&
                   FileExists(data.File("rejected/notes.txt.reason.txt"));
        },
        20000))
        << window.Output();
    // Nothing refused was deleted: each file is in rejected/ with its reason beside it.
    EXPECT_EQ(test::ReadFile(data.File("rejected/notes.txt")), "to do\n");
    const std::string notesReason = test::ReadFile(data.File("rejected/notes.txt.reason.txt"));
    EXPECT_NE(notesReason.find("not a plot file"), std::string::npos) << notesReason;
    EXPECT_EQ(test::ReadFile(data.File("rejected/big.plt")).size(), 8000001u);
    EXPECT_NE(test::ReadFile(data.File("rejected/big.plt.reason.txt"))
                  .find("over the plot file limit of 8000000 bytes"),
              std::string::npos);

    // Ended by a signal with the page still in the list: it is kept, and the log says so.
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    const std::vector<std::string> held = Held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(FileContent(held[0]), PlotContent(kTestPlots + "10x10.plt", "good.plt"));
    const std::string log = Log();
    EXPECT_NE(log.find("File set aside: big.plt"), std::string::npos) << log;
    EXPECT_NE(log.find("File set aside: notes.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("File taken: good.plt"), std::string::npos) << log;
    EXPECT_NE(log.find(held[0]), std::string::npos) << log;
}

// "OutofSize X" empties the list as before: the pages taken from the folder are in a held file.
TEST_F(WindowHeld, AStartTheMachineCannotTakeKeepsThePages) {
    WriteSettings("AutoStartWork=1\n");
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    Drop("50x50.plt", "wide.plt");  // wider than the simulated machine's 1200 mm
    ASSERT_TRUE(test::WaitUntil([&] { return !Held().empty(); }, 20000)) << window.Output();
    EXPECT_FALSE(FileExists(data.File("wide.plt")));
    EXPECT_EQ(FileContent(Held()[0]), PlotContent(kTestPlots + "50x50.plt", "wide.plt"));
    EXPECT_FALSE(Recorded(1));
    ASSERT_TRUE(test::WaitUntil([&] {
        return Log().find("Job failed: wide.plt") != std::string::npos;
    })) << Log();
    window.Signal(SIGTERM);  // also ends the message box
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
}

// A setting on disk before a crash decides what the next run does: with automatic work off,
// a file taken from the folder waits for the operator, whatever the machine says.
TEST_F(WindowHeld, AutomaticWorkSwitchedOffBeforeACrashStartsNothingAfterIt) {
    WriteSettings("AutoStartWork=0\n");
    test::BackgroundProcess machine = StartMachine();
    test::BackgroundProcess window = StartWindow();
    Drop("10x10.plt", "waits.plt");
    ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(data.File("waits.plt")); }, 20000))
        << window.Output();
    Settle(3000);
    EXPECT_FALSE(Recorded(1));
    window.Signal(SIGKILL);
    window.Wait(5000);
}

// The machine goes away during a job: the work log holds the job's start and the lost link.
TEST_F(WindowHeld, ALinkLostDuringAJobIsLogged) {
    WriteSettings("AutoStartWork=1\n");
    test::BackgroundProcess window = StartWindow();
    {
        test::BackgroundProcess machine = StartMachine(2000);  // a job of many seconds
        Drop("10x10.plt", "slow.plt");
        ASSERT_TRUE(test::WaitUntil([&] { return Recorded(1); }, 20000)) << window.Output();
        Settle(500);
        machine.Signal(SIGKILL);
        machine.Wait(5000);
    }
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Log().find("Link to the machine lost") != std::string::npos; }, 15000))
        << Log();
    const std::string log = Log();
    EXPECT_LT(log.find("Job started: slow.plt"), log.find("Link to the machine lost")) << log;
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
}

}  // namespace
}  // namespace quorlax
