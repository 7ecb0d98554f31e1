// Watched folders: their files read with their presets through the data directory's scan.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../link/link_fixture.h"
#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/app/watched_folders.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/folder_preset.h"
#include "core/frame/frame_handlers.h"
#include "core/frame/rejected_dir.h"
#include "core/frame/settle_rule.h"
#include "core/job/job_runner.h"
#include "core/model/curve.h"
#include "core/plan/cut_plan.h"
#include "core/platform/paths.h"
#include "core/platform/work_log.h"
#include "other_user.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Pens 1, 5 and 6: all the pen tool with the settings' knives (4 and 9).
constexpr const char* kThreePens =
    "IN;SP1;PU0,0;PD400,0;SP5;PU0,0;PD0,400;SP6;PU100,100;PD300,300;";
// A red and a green line.
constexpr const char* kTwoColours =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm'>"
    "<path d='M0 0 L10 0' stroke='#FF0000'/><path d='M0 5 L10 5' stroke='#00FF00'/></svg>";

std::vector<int32_t> Tools(const COnePage& page) {
    std::vector<int32_t> tools;
    for (const auto& curve : page.Curves) {
        tools.push_back(curve->ToolType);
    }
    return tools;
}

struct CountingViews : FrameViews {
    void ShowJobList() override { ++shown; }
    int shown = 0;
};

// Takes what the handlers hand over and gives it back when the test says.
struct HeldReader : IntakeReader {
    void Read(IntakeItem item) override { items.push_back(std::move(item)); }
    std::vector<IntakeItem> items;
};

class WatchedFolderScanTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        ResetLinkState();
        SetDisp().Language = 1;
        Settings().AppDir = app.Path();
        Settings().DataDir = data.Path();
        WriteFile(app.File(kIntakeSettingsFile), "[Intake]\nSettleSeconds=0\n");
        ASSERT_TRUE(WorkLog().Open(app.File("log/")));
    }
    void TearDown() override {
        WorkLog().Close();
        ResetLinkState();
        test::SettingsTest::TearDown();
    }
    const COnePage* PageNamed(const std::string& name) const {
        for (const auto& page : doc.pages) {
            if (page->Name == name) {
                return page;
            }
        }
        return nullptr;
    }

    TempDir app;
    TempDir data;
    TempDir copies;
    TempDir knives;
    CQuorlaxDoc doc;
    CJobRunner runner{doc};
    CountingViews views;
    CFrameHandlers handlers{doc, runner, views};
    test::MessageRecorder messages;
};

TEST_F(WatchedFolderScanTest, APresetReadsWithItsCopiesPensAndColourTable) {
    WriteFile(app.File("three.plt"), kThreePens);
    WriteFile(app.File("two.svg"), kTwoColours);
    WriteFile(app.File("green.ini"), "[ColourPens]\n00FF00=9\nFF0000=1\n");
    FolderPreset pens;
    pens.copies = 3;
    pens.fullCutPen = 5;
    pens.halfCutPen = 6;
    FolderPreset colours;
    colours.colourTable = app.File("green.ini");
    struct Case {
        const char* file;
        FolderPreset preset;
        std::vector<int32_t> tools;
        int copies;
    };
    const Case cases[] = {
        {"three.plt", FolderPreset{}, {ToolPen, ToolPen, ToolPen}, 1},
        {"three.plt", pens, {ToolPen, ToolFullCut, ToolHalfCut}, 3},
        {"two.svg", FolderPreset{}, {ToolFullCut, ToolPen}, 1},
        {"two.svg", colours, {ToolPen, ToolHalfCut}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " copies " + std::to_string(c.preset.copies));
        PreparedPlotFile read = PrepareWithPreset(app.File(c.file), c.preset);
        ASSERT_EQ(read.status, 0) << read.report.why;
        ASSERT_EQ(read.pages.size(), 1u);
        EXPECT_EQ(Tools(*read.pages[0]), c.tools);
        EXPECT_EQ(read.pages[0]->Copies, c.copies);
    }
    // Cut-order planning as the preset says, whatever plan.ini says.
    WriteFile(app.File("far.plt"),
              "IN;SP1;PU0,0;PD100,0;PU20000,20000;PD20100,20000;PU200,0;PD300,0;");
    FolderPreset planned;
    planned.planCutOrder = true;
    for (const char* planIni : {"[Plan]\nPlanOnArrival=0\n", "[Plan]\nPlanOnArrival=1\n"}) {
        SCOPED_TRACE(planIni);
        WriteFile(app.File(kPlanOptionsFile), planIni);
        const PreparedPlotFile asRead = PrepareWithPreset(app.File("far.plt"), FolderPreset{});
        const PreparedPlotFile shorter = PrepareWithPreset(app.File("far.plt"), planned);
        ASSERT_EQ(asRead.pages.size(), 1u);
        ASSERT_EQ(shorter.pages.size(), 1u);
        EXPECT_LT(PenUpTravel(*shorter.pages[0]) * 1.5, PenUpTravel(*asRead.pages[0]));
    }
    ASSERT_EQ(::unlink(app.File(kPlanOptionsFile).c_str()), 0);
    // The settings' own reading is unchanged by a preset read before it.
    PreparedPlotFile plain = PreparePlotFile(app.File("two.svg"));
    ASSERT_EQ(plain.pages.size(), 1u);
    EXPECT_EQ(Tools(*plain.pages[0]), (std::vector<int32_t>{ToolFullCut, ToolPen}));
}

// Two folders with their presets beside the data directory, read on the window thread and
// beside it: each file's pages carry its folder's preset, each file is taken once, settled,
// and deleted, a refused file goes to its own folder's rejected folder, and the work log names
// the folder and preset of every file taken.
TEST_F(WatchedFolderScanTest, EachFolderGivesItsPagesWithItsPreset) {
    for (const bool besideTheWindow : {false, true}) {
        SCOPED_TRACE(besideTheWindow ? "read beside the window" : "read on the window thread");
        doc.DeleteAllPages();
        WatchedFolder first{copies.Path(), {}};
        first.preset.name = "Two copies";
        first.preset.copies = 2;
        first.preset.planCutOrder = true;
        WatchedFolder second{knives.Path(), {}};
        second.preset.name = "Knives 5 and 6";
        second.preset.fullCutPen = 5;
        second.preset.halfCutPen = 6;
        handlers.SetWatchedFolders({first, second});
        EXPECT_EQ(handlers.WatchedFolderList().size(), 2u);
        HeldReader reader;
        handlers.SetIntakeReader(besideTheWindow ? &reader : nullptr);
        const auto scan = [&] {
            handlers.OnScanDataDir();
            while (!reader.items.empty()) {
                IntakeItem item = std::move(reader.items.front());
                reader.items.erase(reader.items.begin());
                handlers.TakeIntake(item, ReadIntakeItem(item));
            }
        };

        WriteFile(data.File("plain.plt"), kThreePens);
        WriteFile(copies.File("copied.plt"), kThreePens);
        WriteFile(knives.File("knives.plt"), kThreePens);
        WriteFile(knives.File("notes.txt"), "to do\n");
        // Seen once: nothing has settled yet.
        scan();
        EXPECT_TRUE(doc.pages.empty());
        EXPECT_TRUE(FileExists(copies.File("copied.plt")));
        scan();
        ASSERT_EQ(doc.pages.size(), 3u);
        const COnePage* plain = PageNamed("plain.plt");
        const COnePage* copied = PageNamed("copied.plt");
        const COnePage* cut = PageNamed("knives.plt");
        ASSERT_TRUE(plain && copied && cut);
        EXPECT_EQ(plain->Copies, 1);
        EXPECT_EQ(Tools(*plain), (std::vector<int32_t>{ToolPen, ToolPen, ToolPen}));
        EXPECT_EQ(copied->Copies, 2);
        EXPECT_EQ(Tools(*copied), (std::vector<int32_t>{ToolPen, ToolPen, ToolPen}));
        EXPECT_EQ(cut->Copies, 1);
        EXPECT_EQ(Tools(*cut), (std::vector<int32_t>{ToolPen, ToolFullCut, ToolHalfCut}));
        for (const std::string& gone : {data.File("plain.plt"), copies.File("copied.plt"),
                                        knives.File("knives.plt"), knives.File("notes.txt")}) {
            EXPECT_FALSE(FileExists(gone)) << gone;
        }
        const std::string rejected = knives.File(std::string(kRejectedDirName) + "/notes.txt");
        EXPECT_TRUE(FileExists(rejected));
        EXPECT_NE(ReadFile(rejected + kReasonSuffix).find("not a plot file"), std::string::npos);
        EXPECT_FALSE(FileExists(data.File(kRejectedDirName)));
        // Nothing is taken twice.
        scan();
        scan();
        EXPECT_EQ(doc.pages.size(), 3u);

        const std::string log = ReadFile(WorkLog().Path());
        const std::string bytes = std::to_string(std::string(kThreePens).size());
        EXPECT_NE(log.find("File taken: copied.plt, " + bytes +
                           " bytes, 1 page(s), from watched folder " + copies.Path() +
                           ", preset Two copies"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("File taken: knives.plt, " + bytes +
                           " bytes, 1 page(s), from watched folder " + knives.Path() +
                           ", preset Knives 5 and 6"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("File taken: plain.plt, " + bytes + " bytes, 1 page(s)\n"),
                  std::string::npos)
            << log;
        handlers.SetIntakeReader(nullptr);
        ASSERT_EQ(::unlink(rejected.c_str()), 0);
        ASSERT_EQ(::unlink((rejected + kReasonSuffix).c_str()), 0);
        ASSERT_EQ(::truncate(WorkLog().Path().c_str(), 0), 0);
    }
}

// A folder others can write to is guarded as the data directory is: a rejected folder another
// user put there is not used, and the refused file, which stays, is not read again.
TEST_F(WatchedFolderScanTest, AFolderOfAnotherUserIsGuardedAsTheDataDirectory) {
    std::string why;
    const std::optional<test::OtherUser> other = test::EnsureOtherUser("quorlaxfold", &why);
    if (!other) {
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(::chown(knives.Path().c_str(), other->uid, other->gid), 0);
    ASSERT_EQ(::chmod(knives.Path().c_str(), 0777), 0);
    const std::string trap = knives.File(kRejectedDirName);
    ASSERT_EQ(::mkdir(trap.c_str(), 0777), 0);
    ASSERT_EQ(::chown(trap.c_str(), other->uid, other->gid), 0);
    WatchedFolder shared{knives.Path(), {}};
    shared.preset.name = "Shared";
    handlers.SetWatchedFolders({shared});
    std::vector<ScanEvent> events;
    handlers.SetDataDirWatch([] { return true; }, [&](const ScanEvent& e) { events.push_back(e); });
    WriteFile(knives.File("notes.txt"), "to do\n");
    WriteFile(knives.File("job.plt"), kThreePens);
    for (int i = 0; i < 4; ++i) {
        handlers.OnScanDataDir();
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ScanEvent::Kind::Taken);
    EXPECT_EQ(events[0].folder, knives.Path());
    EXPECT_EQ(events[0].preset, "Shared");
    EXPECT_EQ(events[1].kind, ScanEvent::Kind::NotMoved);
    EXPECT_NE(events[1].reason.find(RejectedDirRefusedText()), std::string::npos)
        << events[1].reason;
    EXPECT_TRUE(FileExists(knives.File("notes.txt")));
    EXPECT_FALSE(FileExists(knives.File("rejected/notes.txt")));
    EXPECT_EQ(doc.pages.size(), 1u);
}

// Root may delete anywhere, so the folder is made immutable. Undone at the end of the scope.
class ImmutableFolder {
  public:
    explicit ImmutableFolder(std::string path) : path_(std::move(path)) {
        path_.pop_back();
        locked_ =
            ::geteuid() == 0 && std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFolder() {
        if (locked_) {
            std::system(("chattr -i '" + path_ + "'").c_str());
        }
    }
    bool Locked() const { return locked_; }

  private:
    std::string path_;
    bool locked_ = false;
};

// Files of two folders that cannot be deleted are both remembered, in the one list of the
// application directory, and neither is worked again after a restart.
TEST_F(WatchedFolderScanTest, FilesThatCannotBeDeletedInSeveralFoldersAreEachTakenOnce) {
    WriteFile(data.File("plain.plt"), kThreePens);
    WriteFile(knives.File("knives.plt"), kThreePens);
    const ImmutableFolder lockData(data.Path());
    const ImmutableFolder lockKnives(knives.Path());
    if (!lockData.Locked() || !lockKnives.Locked()) {
        GTEST_SKIP() << "the folders cannot be made immutable here (needs root and chattr)";
    }
    const WatchedFolder folder{knives.Path(), {}};
    handlers.SetWatchedFolders({folder});
    for (int i = 0; i < 4; ++i) {
        handlers.OnScanDataDir();
    }
    EXPECT_EQ(doc.pages.size(), 2u);
    // As after a restart: new handlers, which read the list from the application directory.
    CQuorlaxDoc after;
    CJobRunner afterRunner{after};
    CountingViews afterViews;
    CFrameHandlers restarted{after, afterRunner, afterViews};
    restarted.SetWatchedFolders({folder});
    for (int i = 0; i < 4; ++i) {
        restarted.OnScanDataDir();
    }
    EXPECT_TRUE(after.pages.empty());
    EXPECT_TRUE(FileExists(data.File("plain.plt")));
    EXPECT_TRUE(FileExists(knives.File("knives.plt")));
}

// A watched folder's pages carry its folder and preset in the list, every piece of a file split
// by the page length included; the data directory's carry none, and a page that leaves the list
// leaves its note behind.
TEST_F(WatchedFolderScanTest, PagesOfAFolderAreNotedWithItsFolderAndPreset) {
    WatchedFolder proofs{copies.Path(), {}};
    proofs.preset.name = "Proofs";
    proofs.preset.autoStart = false;
    handlers.SetWatchedFolders({proofs});
    Settings().PLTFilePageLen = 150;
    WriteFile(data.File("plain.plt"), "IN;SP1;PU0,0;PD400,0;");
    // 400 mm along X: three pieces of at most 150 mm.
    WriteFile(copies.File("long.plt"), "IN;SP1;PU0,0;PD16000,0;");
    handlers.OnScanDataDir();
    handlers.OnScanDataDir();
    ASSERT_EQ(doc.pages.size(), 4u);
    const PageOrigin expected{copies.Path(), "Proofs", false};
    for (const COnePage* page : doc.pages) {
        SCOPED_TRACE(page->Name);
        const PageOrigin* origin = doc.Origins().Of(page);
        if (page->Name == "plain.plt") {
            EXPECT_EQ(origin, nullptr);
        } else {
            ASSERT_NE(origin, nullptr);
            EXPECT_EQ(*origin, expected);
        }
    }
    const COnePage* last = doc.pages.back();
    doc.DeletePage(static_cast<int32_t>(doc.pages.size() - 1));
    EXPECT_EQ(doc.Origins().Of(last), nullptr);
    ASSERT_NE(doc.Origins().Of(doc.pages.back()), nullptr);
    doc.DeleteAllPages();
    EXPECT_TRUE(doc.Origins().empty());
}

}  // namespace
}  // namespace quorlax
