// Settings files that are not what they should be: a device, a FIFO, a folder, a file far too
// large. Each is answered at once with the defaults and a notice, and saving never waits on one.

#include "core/app/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "core/app/feedback_options.h"
#include "core/app/settings.h"
#include "core/app/window_memory.h"
#include "core/job/job_estimate.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

// What a settings file may hold at most (1 MiB).
constexpr size_t kLimit = size_t{1} << 20;

// Runs fn on a thread and tells whether it returned within a few seconds. A reader left waiting
// on one of fifos is let go (a writer opens and closes it) so that the test ends either way.
bool ReturnsInTime(const std::function<void()>& fn, const std::vector<std::string>& fifos = {}) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    const bool inTime = test::WaitUntil([&] { return done.load(); }, 5000);
    while (!done) {
        for (const std::string& f : fifos) {
            const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return inTime;
}

bool IsRegular(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class IniFileTest : public test::SettingsTest {
  protected:
    TempDir dir;
};

TEST_F(IniFileTest, AnythingButARegularFileOfAtMostTheLimitIsReadAsEmptyAndSaidOnce) {
    const std::string good = "[Para]\nLanguage=1\n";
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.ini").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0700), 0);
    test::WriteFile(dir.File("large.ini"), good + std::string(kLimit + 1 - good.size(), ';'));
    test::WriteFile(dir.File("limit.ini"), good + std::string(kLimit - good.size(), ';'));

    test::MessageRecorder messages;
    for (const char* name : {"fifo.ini", "zero.ini", "folder.ini", "large.ini"}) {
        for (int time = 0; time < 2; ++time) {
            IniFile file;
            EXPECT_TRUE(ReturnsInTime([&] { file = IniFile::Load(dir.File(name)); }, {fifo}))
                << name;
            EXPECT_EQ(file.Get("Para", "Language"), std::nullopt) << name;
            EXPECT_EQ(file.Text(), "") << name;
        }
    }
    EXPECT_EQ(IniFile::Load(dir.File("limit.ini")).Get("Para", "Language"), "1");
    EXPECT_EQ(IniFile::Load(dir.File("missing.ini")).Text(), "");  // nothing to say: first start

    const std::vector<std::string>& said = messages.Notices();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0],
              "无法读取设置文件 " + fifo + "（须为不大于 1 MiB 的普通文件），已使用默认值");
    EXPECT_NE(said[3].find(dir.File("large.ini")), std::string::npos);

    // Said again once it was read well in between.
    ASSERT_EQ(::unlink(dir.File("large.ini").c_str()), 0);
    test::WriteFile(dir.File("large.ini"), good);
    EXPECT_EQ(IniFile::Load(dir.File("large.ini")).Get("Para", "Language"), "1");
    test::WriteFile(dir.File("large.ini"), std::string(kLimit + 1, ';'));
    SetDisp().Language = 1;
    IniFile::Load(dir.File("large.ini"));
    ASSERT_EQ(said.size(), 5u);
    EXPECT_EQ(said[4], "Cannot read the settings file " + dir.File("large.ini") +
                           " (it must be a regular file of at most 1 MiB); the defaults are used");
}

// Each file the program keeps its settings in, as a FIFO: the defaults, at once.
TEST_F(IniFileTest, EverySettingsFileAsAFifoGivesItsDefaults) {
    for (const char* name :
         {kSettingsFileName, kWindowMemoryFileName, kFeedbackOptionsFile, kJobTimesFile}) {
        ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0600), 0) << name;
    }
    std::vector<std::string> fifos;
    for (const char* name :
         {kSettingsFileName, kWindowMemoryFileName, kFeedbackOptionsFile, kJobTimesFile}) {
        fifos.push_back(dir.File(name));
    }
    test::MessageRecorder messages;
    EXPECT_TRUE(ReturnsInTime([&] { LoadSettings(dir.Path()); }, fifos));
    EXPECT_EQ(Settings().CurveCutSpeed, 30);
    EXPECT_TRUE(ReturnsInTime(
        [&] {
            const CWindowMemory memory(dir.Path());
            EXPECT_FALSE(memory.normal.has_value());
        },
        fifos));
    EXPECT_TRUE(
        ReturnsInTime([&] { EXPECT_TRUE(LoadFeedbackOptions(dir.Path()).headMarker); }, fifos));
    EXPECT_TRUE(ReturnsInTime([&] { EXPECT_TRUE(LoadMeasuredJobs(dir.Path()).empty()); }, fifos));
    EXPECT_EQ(messages.Notices().size(), 4u);
}

// A settings file that is a FIFO is replaced by the saved settings; one that is a link to a FIFO
// (or a device) fails to save and leaves what the link leads to as it is.
TEST_F(IniFileTest, SavingNeverWaitsOnAFifoNorReplacesOneALinkLeadsTo) {
    LoadSettings(dir.Path());
    const std::string ini = dir.File(kSettingsFileName);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    test::MessageRecorder messages;
    bool saved = false;
    EXPECT_TRUE(ReturnsInTime([&] { saved = SaveSettings(); }, {ini}));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(IsRegular(ini));
    EXPECT_NE(test::ReadFile(ini).find("CurveCutSpeed=30"), std::string::npos);

    TempDir other;
    const std::string fifo = other.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::unlink(ini.c_str()), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), ini.c_str()), 0);
    int error = 0;
    EXPECT_TRUE(ReturnsInTime(
        [&] {
            saved = IniFile::Parse("[Para]\nLanguage=1\n").Save(ini);
            error = errno;
        },
        {fifo}));
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EINVAL);
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(test::FilesIn(other.Path()).empty());  // no temporary file left beside it
}

}  // namespace
}  // namespace quorlax
