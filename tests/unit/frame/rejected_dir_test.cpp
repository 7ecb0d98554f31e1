/*
 * Checks how a file that could not be taken is moved into the "rejected" subfolder of its own
 * folder, with a text file beside it giving the reason. MoveToRejected returns the new path, or an
 * empty string with the error text filled in. The tests use real links and files in temporary
 * folders, because the rules concern what already occupies a name.
 */
#include "core/frame/rejected_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(MoveToRejected, MovesTheFileAndWritesItsReasonAsOneEscapedLine) {
    TempDir dir;
    WriteFile(dir.File("a.plt"), "bytes");
    std::string error;
    const std::string where = MoveToRejected(dir.Path(), "a.plt", "bad\nline\x1b[2J", error);
    EXPECT_EQ(where, dir.File("rejected/a.plt")) << error;
    EXPECT_EQ(ReadFile(where), "bytes");
    // Control characters are written as visible escapes, the line break as \n and byte 0x1b as
    // \x1B, so the one real line break is the final one.
    EXPECT_EQ(ReadFile(where + kReasonSuffix), "bad\\nline\\x1B[2J\n");
    EXPECT_FALSE(FileExists(dir.File("a.plt")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("rejected").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(MoveToRejected, TakesTheNextNameWhereALinkOrFileHoldsOne) {
    TempDir dir;
    TempDir outside;
    ASSERT_EQ(::mkdir(dir.File("rejected").c_str(), 0755), 0);
    // a.plt: the file's own name taken by a dangling link; a.plt.1: its reason's name.
    ASSERT_EQ(::symlink(outside.File("gone").c_str(), dir.File("rejected/a.plt").c_str()), 0);
    ASSERT_EQ(
        ::symlink(outside.File("gone2").c_str(), dir.File("rejected/a.plt.1.reason.txt").c_str()),
        0);
    WriteFile(dir.File("a.plt"), "bytes");
    std::string error;
    const std::string where = MoveToRejected(dir.Path(), "a.plt", "why", error);
    // File and reason must both find their names free under the same number: a.plt is held by a
    // link, a.plt.1 is free but its reason's name is not, so both go to number 2.
    EXPECT_EQ(where, dir.File("rejected/a.plt.2")) << error;
    EXPECT_FALSE(FileExists(outside.File("gone")));
    EXPECT_FALSE(FileExists(outside.File("gone2")));
    // The reason first tried for a.plt is not left behind.
    EXPECT_FALSE(FileExists(dir.File("rejected/a.plt.reason.txt")));
    EXPECT_EQ(ReadFile(dir.File("rejected/a.plt.2.reason.txt")), "why\n");
}

TEST(MoveToRejected, ARejectedFolderThatIsNoFolderOfThisUserIsRefused) {
    TempDir dir;
    TempDir outside;
    WriteFile(dir.File("a.plt"), "bytes");
    std::string error;
    // A link to a folder, a dangling link, a plain file.
    ASSERT_EQ(::symlink(outside.Path().c_str(), dir.File("rejected").c_str()), 0);
    EXPECT_EQ(MoveToRejected(dir.Path(), "a.plt", "why", error), "");
    EXPECT_EQ(error, RejectedDirRefusedText());
    ASSERT_EQ(::unlink(dir.File("rejected").c_str()), 0);
    ASSERT_EQ(::symlink(outside.File("none").c_str(), dir.File("rejected").c_str()), 0);
    // Emptied so that the text left by the attempt before cannot satisfy the next check.
    error.clear();
    EXPECT_EQ(MoveToRejected(dir.Path(), "a.plt", "why", error), "");
    EXPECT_EQ(error, RejectedDirRefusedText());
    EXPECT_FALSE(FileExists(outside.File("none")));
    ASSERT_EQ(::unlink(dir.File("rejected").c_str()), 0);
    WriteFile(dir.File("rejected"), "");
    error.clear();
    EXPECT_EQ(MoveToRejected(dir.Path(), "a.plt", "why", error), "");
    EXPECT_EQ(error, RejectedDirRefusedText());
    // After three refusals the file is still in place with its content, and nothing went through
    // the link.
    EXPECT_EQ(ReadFile(dir.File("a.plt")), "bytes");
    EXPECT_FALSE(FileExists(outside.File("a.plt")));
}

}  // namespace
}  // namespace quorlax
