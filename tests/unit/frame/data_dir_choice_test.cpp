/*
 * Checks how a folder picked for incoming data is judged: illegal, empty or already holding files,
 * using real temporary folders because links and folder contents matter.
 */
#include "core/frame/data_dir_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(DataDirChoice, RefusesTheApplicationDirectoryAndTooShortPaths) {
    TempDir app;
    EXPECT_EQ(CheckDataDirChoice(app.Path(), app.Path()), DataDirChoice::Illegal);
    EXPECT_EQ(CheckDataDirChoice("/", app.Path()), DataDirChoice::Illegal);
    // Adding the trailing slash must not make the root folder pass as a longer path.
    EXPECT_EQ(CheckDataDirChoice(DataDirFromFolder("/"), app.Path()), DataDirChoice::Illegal);
    // The same directory reached through a link or a detour is still the application's.
    const std::string link = app.File("self");
    ASSERT_EQ(::symlink(app.Path().c_str(), link.c_str()), 0);
    EXPECT_EQ(CheckDataDirChoice(DataDirFromFolder(link), app.Path()), DataDirChoice::Illegal);
    // The folder must exist, as sub/../ resolves back to the application directory only through a
    // real sub.
    ASSERT_EQ(::mkdir(app.File("sub").c_str(), 0700), 0);
    EXPECT_EQ(CheckDataDirChoice(app.File("sub/../"), app.Path()), DataDirChoice::Illegal);
}

TEST(DataDirChoice, CountsFilesButNotFolders) {
    TempDir app;
    TempDir data;
    // The slash is cut off first to show that DataDirFromFolder puts it back.
    const std::string dir = DataDirFromFolder(data.Path().substr(0, data.Path().size() - 1));
    EXPECT_EQ(dir, data.Path());
    EXPECT_EQ(CheckDataDirChoice(dir, app.Path()), DataDirChoice::Empty);
    ASSERT_EQ(::mkdir(data.File("folder").c_str(), 0700), 0);
    EXPECT_EQ(CheckDataDirChoice(dir, app.Path()), DataDirChoice::Empty);
    WriteFile(data.File("job.plt"), "IN;");
    EXPECT_EQ(CheckDataDirChoice(dir, app.Path()), DataDirChoice::HasFiles);
}

}  // namespace
}  // namespace quorlax
