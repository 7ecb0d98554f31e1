/*
 * Checks how files from outside are read under a byte limit, on real files in a temporary
 * directory. Each call passes a limit and a choice between refusing and cutting an oversized file,
 * then the tests look at the returned flag, the bytes and the error text. Anything that is not a
 * regular file must be turned down under either choice.
 */
#include "core/platform/outside_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace quorlax {
namespace {

struct ReadCase {
    const char* name;
    std::string content;
    size_t limit;
    OverLimit over;
    bool ok;
    std::string expected;  // the bytes taken, or a part of the error
};

// The limit is inclusive: four bytes pass a limit of 4, and the fifth leads to refusal or to a
// cut, depending on the mode. A cut counts as success.
TEST(OutsideFile, RegularFilesAreReadUpToTheLimit) {
    test::TempDir dir;
    const ReadCase cases[] = {
        {"empty", "", 4, OverLimit::Refuse, true, ""},
        {"under", "abc", 4, OverLimit::Refuse, true, "abc"},
        {"at the limit", "abcd", 4, OverLimit::Refuse, true, "abcd"},
        {"one over, refused", "abcde", 4, OverLimit::Refuse, false, "larger than 4 bytes"},
        {"one over, cut", "abcde", 4, OverLimit::Truncate, true, "abcd"},
        {"far over, cut", std::string(200000, 'x'), 3, OverLimit::Truncate, true, "xxx"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("f");
        test::WriteFile(path, c.content);
        // Starts with old content to show that a successful read replaces it and a refused one
        // clears it.
        std::string bytes = "stale";
        std::string error;
        EXPECT_EQ(ReadOutsideFile(path, c.limit, c.over, bytes, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(bytes, c.expected);
        } else {
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

// Devices, FIFOs and directories are refused at once: none of them may block the reader or feed
// it without end.
TEST(OutsideFile, OnlyRegularFilesAreTaken) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {dir.Path(), "not a regular file"},
        {dir.File("missing"), "cannot open"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        for (OverLimit over : {OverLimit::Refuse, OverLimit::Truncate}) {
            std::string bytes;
            std::string error;
            // The limit of 1 GiB is generous, so that the refusal comes from the kind of file and
            // not from its size.
            EXPECT_FALSE(ReadOutsideFile(path, size_t{1} << 30, over, bytes, &error));
            EXPECT_NE(error.find(why), std::string::npos) << error;
        }
    }
}

// A file whose size alone is over the limit is refused without being read.
TEST(OutsideFile, OversizedSparseFileIsRefusedWithoutReadingIt) {
    test::TempDir dir;
    const std::string path = dir.File("sparse");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the size to 1 TiB without writing data, so the test needs hardly any disk space. The
    // limit below is 1 MiB.
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
    ::close(fd);
    std::string bytes;
    std::string error;
    EXPECT_FALSE(ReadOutsideFile(path, size_t{1} << 20, OverLimit::Refuse, bytes, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorlax
