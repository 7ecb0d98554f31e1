#include <gtest/gtest.h>

#include <future>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/model/page_archive.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class AddPlotFileTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        Settings().EnFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
        Settings().HzFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
    }
    // A private copy of a fixture, since the add-file sequence may delete it.
    std::string Copy(const std::string& fixture) {
        const std::string path = dir.File(fixture.substr(fixture.find('/') + 1));
        WriteFile(path, ReadFile(DataPath(fixture)));
        return path;
    }
    CQuorlaxDoc doc;
    TempDir dir;
};

TEST_F(AddPlotFileTest, PageLengthOfOneHundredNeverSplitsAndAboveSplits) {
    // Lengths whose plot units do not fit 32 bits split nothing: 107374183 mm once wrapped to
    // 24 plot units and cut the file into hundreds of slices.
    const std::pair<int, size_t> cases[] = {{0, 1},         {100, 1},       {53687091, 1},
                                            {107374183, 1}, {INT32_MAX, 1}, {101, 2}};
    for (const auto& [lengthMm, pageCount] : cases) {
        doc.DeleteAllPages();
        Settings().PLTFilePageLen = lengthMm;
        ASSERT_EQ(doc.AddPlotFile(DataPath("plt/two_slices.plt"), AfterRead::Keep), 0);
        EXPECT_EQ(doc.pages.size(), pageCount) << lengthMm;
    }
    // Split at 101 mm = 4040 plot units.
    EXPECT_EQ(doc.pages[1]->Curves[0]->Points[0].x, 5000 - 4040);
}

TEST_F(AddPlotFileTest, SecondFileRenormalisesEarlierPages) {
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.pages.size(), 1u);
    // Drop the pen square, so the page's smallest X is the full cut's 1000.
    doc.EditPage(0)->RemoveCurve(0);
    ASSERT_EQ(doc.pages[0]->MinX, 1000);

    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/two_slices.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0]->MinX, 0);
    EXPECT_EQ(doc.pages[0]->Name, "square.plt");
    EXPECT_EQ(doc.pages[1]->Name, "two_slices.plt");
}

TEST_F(AddPlotFileTest, DeleteAfterReadFollowsAutoDelPlt) {
    const std::string kept = Copy("plt/square.plt");
    ASSERT_EQ(doc.AddPlotFile(kept), 0);
    EXPECT_TRUE(FileExists(kept));

    Settings().AutoDelPlt = 1;
    ASSERT_EQ(doc.AddPlotFile(kept, AfterRead::Keep), 0);
    EXPECT_TRUE(FileExists(kept));
    ASSERT_EQ(doc.AddPlotFile(kept), 0);
    EXPECT_FALSE(FileExists(kept));
    EXPECT_EQ(doc.pages.size(), 3u);
}

TEST_F(AddPlotFileTest, UnreadableFileLeavesListAndFileAlone) {
    Settings().AutoDelPlt = 1;
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    const std::pair<const char*, int> cases[] = {
        {"plt/nine_bytes.plt", -2}, {"plt/df1.plt", -3}, {"plt/does_not_exist.plt", 1}};
    for (const auto& [fixture, status] : cases) {
        const std::string path = std::string(fixture).find("does_not") != std::string::npos
                                     ? dir.File("does_not_exist.plt")
                                     : Copy(fixture);
        EXPECT_EQ(doc.AddPlotFile(path), status) << fixture;
        EXPECT_EQ(doc.pages.size(), 1u) << fixture;
        if (status != 1) {
            EXPECT_TRUE(FileExists(path)) << fixture;
        }
    }
}

TEST_F(AddPlotFileTest, ArchiveReplacesTheListOnlyWhenItLoads) {
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/two_slices.plt"), AfterRead::Keep), 0);
    CQuorlaxDoc source;
    ASSERT_EQ(source.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(source.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    const std::string bytes = StorePageArchive(source.pages.List());

    WriteFile(dir.File("broken.arc"), bytes.substr(0, bytes.size() - 3));
    std::string error;
    EXPECT_LT(doc.LoadArchive(dir.File("broken.arc"), &error), 0);
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Name, "two_slices.plt");

    WriteFile(dir.File("good.arc"), bytes);
    ASSERT_EQ(doc.LoadArchive(dir.File("good.arc"), &error), 0) << error;
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[1]->Name, "square.plt");
    EXPECT_EQ(doc.pages[1]->Curves.size(), 3u);
}

TEST_F(AddPlotFileTest, FilesReadOnAnotherThreadEndInTheSameList) {
    // The window reads beside its thread and adds on it; the list must not tell the difference,
    // with the page length split on and the clean-up of earlier pages at each file.
    Settings().PLTFilePageLen = 101;
    Settings().FindOutline = 1;
    const char* files[] = {"plt/two_slices.plt", "plt/labels.plt", "plt/no_curves.plt",
                           "plt/df1.plt", "plt/square.plt"};
    CQuorlaxDoc beside;
    for (const char* file : files) {
        const int sequential = doc.AddPlotFile(DataPath(file), AfterRead::Keep);
        std::future<PreparedPlotFile> read =
            std::async(std::launch::async, PreparePlotFile, DataPath(file));
        AddFileReport report;
        EXPECT_EQ(beside.AddPreparedPlotFile(read.get(), DataPath(file), AfterRead::Keep, report),
                  sequential)
            << file;
    }
    ASSERT_GT(doc.pages.size(), 3u);
    EXPECT_EQ(StoreRecovery(beside.pages.List()), StoreRecovery(doc.pages.List()));
}

// The report of a file read by the program's own HP-GL reading names what it left out (here
// fig2dev's scaling and arcs) and the option that reads it; a plain file's report says nothing.
TEST_F(AddPlotFileTest, ReportNamesWhatTheOwnHpglReadingLeftOut) {
    AddFileReport report;
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/hpgl2/house.hpgl"), AfterRead::Keep, report), 0);
    EXPECT_NE(report.readNotice.find("SC, PM, AA, EP"), std::string::npos) << report.readNotice;
    EXPECT_EQ(report.why, "");
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep, report), 0);
    EXPECT_EQ(report.readNotice, "");
}

TEST_F(AddPlotFileTest, AFileOfNoPagesLeavesTheLastPageWhereItIs) {
    // The last page belongs to another file, perhaps the one being worked: a file that adds
    // nothing must not split it and so move it behind slices of its own.
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/two_slices.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::string before = StoreRecovery(doc.pages.List());
    Settings().PLTFilePageLen = 101;
    ASSERT_EQ(doc.AddPlotFile(DataPath("plt/no_curves.plt"), AfterRead::Keep), 0);
    EXPECT_EQ(StoreRecovery(doc.pages.List()), before);
}

}  // namespace
}  // namespace quorlax
