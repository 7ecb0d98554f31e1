/*
 * Checks where the program keeps its data and where it looks for the files shipped with it. The
 * choice of directory is tested through a function that takes its inputs as a plain struct, so
 * those cases need neither environment changes nor an installation. The other tests use the real
 * file system.
 */
#include "core/platform/paths.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorlax {
namespace {

// In the inputs, the first flag tells whether the executable's directory can be written to, the
// second whether the program is installed.
struct AppDirCase {
    const char* what;
    AppDirInputs in;
    const char* expected;
};

// The executable's directory is used when it is writable and not an installed location, and
// otherwise only as the last resort. Being writable is not enough, as the case with root shows.
// Every result ends in exactly one slash.
TEST(ChooseApplicationDirectoryTest, EnvironmentThenABuildTreeThenTheUserDataDir) {
    const AppDirCase cases[] = {
        {"QUORLAX_APPDIR wins over everything",
         {"/srv/q", "/usr/bin/", false, true, "/x", "/h"},
         "/srv/q/"},
        {"a build tree is used as it is", {"", "/b/bin/", true, false, "/x", "/h"}, "/b/bin/"},
        {"a read-only copy, not installed",
         {"", "/mnt/ro/", false, false, "/x", "/h"},
         "/x/quorlax/"},
        {"installed, run by root who may write there",
         {"", "/usr/bin/", true, true, "/x", "/h"},
         "/x/quorlax/"},
        {"installed: XDG_DATA_HOME",
         {"", "/usr/bin/", false, true, "/x/data", "/h"},
         "/x/data/quorlax/"},
        {"installed: trailing slash kept single",
         {"", "/usr/bin/", false, true, "/x/", "/h"},
         "/x/quorlax/"},
        {"installed: default under the home",
         {"", "/usr/bin/", false, true, "", "/home/op"},
         "/home/op/.local/share/quorlax/"},
        {"a relative XDG_DATA_HOME is ignored",
         {"", "/usr/bin/", false, true, "rel", "/home/op"},
         "/home/op/.local/share/quorlax/"},
        {"no home at all: the executable's directory",
         {"", "/usr/bin/", false, false, "", ""},
         "/usr/bin/"},
    };
    for (const AppDirCase& c : cases) {
        EXPECT_EQ(ChooseApplicationDirectory(c.in), c.expected) << c.what;
    }
}

TEST(PathsTest, MakeDirectoriesCreatesParentsAndFailsUnderAFile) {
    test::TempDir dir;
    EXPECT_TRUE(MakeDirectories(dir.File("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(dir.File("a/b/c")));
    EXPECT_TRUE(MakeDirectories(dir.File("a/b")));  // existing
    test::WriteFile(dir.File("file"), "x");
    // A regular file stands where a parent directory is needed, so the path cannot be created.
    EXPECT_FALSE(MakeDirectories(dir.File("file/sub/")));
    EXPECT_FALSE(MakeDirectories(""));
}

TEST(PathsTest, ShippedFilesAreLookedForBesideTheExecutableThenInTheShareDirectory) {
    const std::vector<std::string> dirs = ShippedFileDirectories();
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], ExecutableDirectory());
    // The plain concatenation relies on ExecutableDirectory ending in a slash.
    EXPECT_EQ(dirs[1], ExecutableDirectory() + "../share/quorlax/");
    EXPECT_EQ(FindShippedFile("no-such-file.qm"), "");
}

}  // namespace
}  // namespace quorlax
