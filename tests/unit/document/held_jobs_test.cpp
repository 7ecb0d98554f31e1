/*
 * Checks that pages set aside from the job list are written to a file in the "held" folder and can
 * be read back with their points, tools and copies. The fixture reads two plot files into a
 * document, the hold functions write its pages and return the path, and ReadJobListFile loads them
 * into a separate list. An empty path means that nothing was written.
 */
#include "core/document/held_jobs.h"

#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

class HeldJobsTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        // HoldAllPages is given no folder and writes below AppDir, so this must be set before it
        // is called.
        Settings().AppDir = dir.Path();
        ASSERT_EQ(doc.AddPlotFile(test::DataPath("plt/two_slices.plt"), AfterRead::Keep), 0);
        ASSERT_EQ(doc.AddPlotFile(test::DataPath("plt/square.plt"), AfterRead::Keep), 0);
        // A number other than one, so that losing the copies would show.
        doc.SetCopies(0, 3);
    }
    test::TempDir dir;
    CQuorlaxDoc doc;
};

TEST_F(HeldJobsTest, HeldPagesOpenAgainWithTheirPointsAndCopies) {
    std::string error;
    const std::string path = HoldAllPages(doc, HoldReason::Cancel, &error);
    ASSERT_FALSE(path.empty()) << error;
    // rfind with position 0 looks only at the start of the path, so this tests for a prefix.
    EXPECT_EQ(path.rfind(dir.File("held/"), 0), 0u) << path;
    EXPECT_TRUE(path.ends_with("-cancel.joblist")) << path;

    PageList back;
    ASSERT_EQ(ReadJobListFile(path, back, &error), 0) << error;
    ASSERT_EQ(back.size(), doc.pages.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->Copies, doc.pages[i]->Copies) << i;
        EXPECT_EQ(back[i]->Name, doc.pages[i]->Name);
        ASSERT_EQ(back[i]->Curves.size(), doc.pages[i]->Curves.size());
        for (size_t k = 0; k < back[i]->Curves.size(); ++k) {
            EXPECT_EQ(back[i]->Curves[k]->Points, doc.pages[i]->Curves[k]->Points);
            EXPECT_EQ(back[i]->Curves[k]->ToolType, doc.pages[i]->Curves[k]->ToolType);
        }
    }
}

TEST_F(HeldJobsTest, ChosenPagesKeepTheCopiesGivenAndNoFileIsOverwritten) {
    // The page has three copies in the document, but the number given beside it is what must reach
    // the file.
    const std::string first =
        HoldPages(dir.Path(), {{doc.pages[0], 1}}, HoldReason::SendFailed, nullptr);
    const std::string second =
        HoldPages(dir.Path(), {{doc.pages[0], 1}}, HoldReason::SendFailed, nullptr);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);  // within one second the name is numbered
    PageList back;
    ASSERT_EQ(ReadJobListFile(second, back, nullptr), 0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->Copies, 1);
    EXPECT_TRUE(FileExists(first));
}

TEST_F(HeldJobsTest, NothingIsWrittenForNoPagesAndAFailureIsSaid) {
    CQuorlaxDoc empty;
    EXPECT_EQ(HoldAllPages(empty, HoldReason::Exit), "");
    // Must be checked before a plain file takes the folder's name below.
    EXPECT_FALSE(DirectoryExists(dir.File("held")));

    // The folder cannot be made while a file has its name, so holding fails without any need for
    // special permissions.
    test::WriteFile(dir.File("held"), "a file where the folder should be");
    std::string error;
    EXPECT_EQ(HoldAllPages(doc, HoldReason::Exit, &error), "");
    EXPECT_FALSE(error.empty());
    SetDisp().Language = 1;
    const std::string note = HeldNote(2, "", error);
    EXPECT_NE(note.find("could not be kept"), std::string::npos) << note;
    EXPECT_NE(HeldNote(2, "/x/held/a.joblist").find("/x/held/a.joblist"), std::string::npos);
}

}  // namespace
}  // namespace quorlax
