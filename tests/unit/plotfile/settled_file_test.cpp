#include "core/plotfile/settled_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "test_support.h"

namespace quorlax::test {
namespace {

// The process-table check stands in where no lease can be taken (another owner, a file system
// without leases); it must see writers in this process too.
TEST(SettledFile, ProcessTableShowsWriters) {
    TempDir dir;
    const std::string path = dir.File("job.plt");
    WriteFile(path, "PU0,0;PD1,1;");
    EXPECT_FALSE(OpenForWritingElsewhere(path, -1));
    {
        std::ofstream writer(path, std::ios::app);
        EXPECT_TRUE(OpenForWritingElsewhere(path, -1));
    }
    const int reader = ::open(path.c_str(), O_RDONLY);
    EXPECT_FALSE(OpenForWritingElsewhere(path, -1));
    const int writer = ::open(path.c_str(), O_RDWR);
    EXPECT_TRUE(OpenForWritingElsewhere(path, -1));
    EXPECT_FALSE(OpenForWritingElsewhere(path, writer));  // the caller's own descriptor
    ::close(writer);
    ::close(reader);
}

TEST(SettledFile, ReadsWholeSettledFile) {
    TempDir dir;
    const std::string path = dir.File("job.plt");
    WriteFile(path, "PU0,0;PD1,1;");
    SettledFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), 12);
    char buf[32];
    EXPECT_EQ(file.Read(buf, sizeof buf), 12);
    EXPECT_TRUE(file.Unchanged());
    {
        std::ofstream more(path, std::ios::app);
        more << "PD2,2;";
    }
    EXPECT_FALSE(file.Unchanged());
}

}  // namespace
}  // namespace quorlax::test
