#include "core/frame/data_dir_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class DataDirScanTest : public test::SettingsTest {
  protected:
    // Drops a copy of a fixture into the data directory under the given name.
    std::string Drop(const std::string& fixture, const std::string& name) {
        const std::string path = dir.File(name);
        WriteFile(path, ReadFile(DataPath(fixture)));
        return path;
    }
    std::vector<std::string> PageNames() const {
        std::vector<std::string> names;
        for (const auto& page : doc.pages) {
            names.push_back(page->Name);
        }
        return names;
    }

    CQuorlaxDoc doc;
    TempDir dir;
    TempDir elsewhere;
};

TEST_F(DataDirScanTest, TakesEveryPlainFileWhateverItsNameAndDeletesIt) {
    // Files listed in any order are taken by name; the name's extension plays no part.
    Drop("plt/two_slices.plt", "b-job");
    Drop("plt/square.plt", "a.PLT");
    Drop("plt/no_curves.plt", "c.plt");
    DataDirScanResult r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesAdded, 3);
    EXPECT_EQ(r.filesRejected, 0);
    EXPECT_EQ(r.filesLeft, 0);
    EXPECT_FALSE(r.dirMissing);
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"a.PLT", "b-job"}));
    for (const char* name : {"a.PLT", "b-job", "c.plt"}) {
        EXPECT_FALSE(FileExists(dir.File(name))) << name;
    }
    // Nothing left: the next scan adds nothing.
    r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesAdded + r.filesRejected + r.filesLeft, 0);
    EXPECT_EQ(doc.pages.size(), 2u);
}

TEST_F(DataDirScanTest, RejectedFilesAreDeletedWithoutAddingAnything) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"notes.txt", "to do\n"},  // shorter than 10 bytes
        {"nine.plt", ReadFile(DataPath("plt/nine_bytes.plt"))},
        {"df.plt", ReadFile(DataPath("plt/df1.plt"))},  // a number after DF
    };
    for (const Case& c : cases) {
        WriteFile(dir.File(c.name), c.bytes);
    }
    DataDirScanResult r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesRejected, 3);
    EXPECT_EQ(r.filesAdded, 0);
    EXPECT_TRUE(doc.pages.empty());
    for (const Case& c : cases) {
        EXPECT_FALSE(FileExists(dir.File(c.name))) << c.name;
    }
}

TEST_F(DataDirScanTest, DirectoriesPipesAndLinksToThemStayUntouched) {
    const std::string sub = dir.File("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    WriteFile(sub + "/inner.plt", ReadFile(DataPath("plt/square.plt")));
    ASSERT_EQ(::symlink(sub.c_str(), dir.File("to-sub").c_str()), 0);
    // A pipe must neither be read (it would block) nor deleted.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
    Drop("plt/square.plt", "job.plt");

    DataDirScanResult r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesAdded, 1);
    EXPECT_EQ(PageNames(), (std::vector<std::string>{"job.plt"}));
    EXPECT_TRUE(DirectoryExists(sub));
    EXPECT_TRUE(FileExists(sub + "/inner.plt"));
    struct stat st {};
    EXPECT_EQ(::lstat(dir.File("to-sub").c_str(), &st), 0);
    EXPECT_EQ(::lstat(dir.File("pipe").c_str(), &st), 0);
}

TEST_F(DataDirScanTest, LinkIsReadThroughAndOnlyTheLinkIsDeleted) {
    const std::string target = elsewhere.File("kept.plt");
    WriteFile(target, ReadFile(DataPath("plt/square.plt")));
    ASSERT_EQ(::symlink(target.c_str(), dir.File("link.plt").c_str()), 0);
    // A link whose target is missing cannot be read now and stays.
    ASSERT_EQ(::symlink(elsewhere.File("missing.plt").c_str(), dir.File("dangling").c_str()), 0);

    DataDirScanResult r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesAdded, 1);
    EXPECT_EQ(r.filesLeft, 1);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0]->Name, "link.plt");
    struct stat st {};
    EXPECT_NE(::lstat(dir.File("link.plt").c_str(), &st), 0);
    EXPECT_EQ(ReadFile(target), ReadFile(DataPath("plt/square.plt")));
    EXPECT_EQ(::lstat(dir.File("dangling").c_str(), &st), 0);
}

TEST_F(DataDirScanTest, FileOpenForWritingStaysUntilItIsClosed) {
    // Half written: the first curve only, and the writer still holds the file.
    const std::string whole = ReadFile(DataPath("plt/square.plt"));
    const std::string path = dir.File("growing.plt");
    const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    const size_t half = whole.size() / 2;
    ASSERT_EQ(::write(writer, whole.data(), half), static_cast<ssize_t>(half));

    DataDirScanResult r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_EQ(r.filesAdded + r.filesRejected, 0);
    EXPECT_TRUE(doc.pages.empty());
    EXPECT_TRUE(FileExists(path));

    ASSERT_EQ(::write(writer, whole.data() + half, whole.size() - half),
              static_cast<ssize_t>(whole.size() - half));
    ::close(writer);
    r = ScanDataDir(doc, dir.Path());
    EXPECT_EQ(r.filesAdded, 1);
    EXPECT_FALSE(FileExists(path));

    // The job equals the one read from the complete file.
    CQuorlaxDoc complete;
    ASSERT_EQ(complete.AddPlotFile(DataPath("plt/square.plt"), AfterRead::Keep), 0);
    ASSERT_EQ(doc.pages.size(), complete.pages.size());
    ASSERT_EQ(doc.pages[0]->Curves.size(), complete.pages[0]->Curves.size());
    for (size_t i = 0; i < complete.pages[0]->Curves.size(); ++i) {
        EXPECT_EQ(doc.pages[0]->Curves[i]->Points, complete.pages[0]->Curves[i]->Points) << i;
        EXPECT_EQ(doc.pages[0]->Curves[i]->ToolType, complete.pages[0]->Curves[i]->ToolType);
    }
}

TEST_F(DataDirScanTest, MissingDirectoryIsReportedAndNothingChanges) {
    Drop("plt/square.plt", "a.plt");
    ASSERT_EQ(doc.AddPlotFile(dir.File("a.plt"), AfterRead::Keep), 0);
    const std::string notADir = dir.File("a.plt");
    for (const std::string& path : {dir.File("no-such-dir/"), std::string(), notADir}) {
        DataDirScanResult r = ScanDataDir(doc, path);
        EXPECT_TRUE(r.dirMissing) << path;
        EXPECT_EQ(r.filesAdded + r.filesRejected + r.filesLeft, 0) << path;
    }
    EXPECT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(FileExists(notADir));
    // Without the trailing slash the directory is found all the same.
    std::string noSlash = dir.Path();
    noSlash.pop_back();
    EXPECT_EQ(ScanDataDir(doc, noSlash).filesAdded, 1);
}

}  // namespace
}  // namespace quorlax
