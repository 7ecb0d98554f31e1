/*
 * Checks how a parameter block is saved to a file and restored from it. A save writes the 60 raw
 * bytes and nothing else; a restore overlays the held block, refreshes the settings and sets the
 * plot start margin. Each test works in its own temporary directory, and the fixture clears the
 * shared block around it. The failure cases matter as much as the round trip: a refused restore
 * must leave block and settings alone, and a failed save must leave no stray file.
 */
#include "core/link/param_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/app/settings.h"
#include "core/link/machine_params.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Only the end of the name counts, so an extension in the middle does not stop another from being
// added, and a name that already ends in it keeps its own letter case.
TEST(ParamFileName, AppendsTheExtensionUnlessItIsThereInAnyCase) {
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/tmp/a", "/tmp/a.v6scp"},
        {"/tmp/a.v6scp", "/tmp/a.v6scp"},
        {"/tmp/A.V6SCP", "/tmp/A.V6SCP"},
        {"/tmp/a.V6sCp", "/tmp/a.V6sCp"},
        {"/tmp/a.v6", "/tmp/a.v6.v6scp"},
        {"/tmp/a.v6scp.txt", "/tmp/a.v6scp.txt.v6scp"},
        {"a.plt", "a.plt.v6scp"},
        // Shorter than seven characters: the extension alone is not a name.
        {".v6scp", ".v6scp.v6scp"},
        {"x.v6scp", "x.v6scp"},
        {"", ".v6scp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParamFileName(c.chosen), c.used) << c.chosen;
    }
}

class ParamFileTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        SetParamBlock({});
    }
    void TearDown() override {
        SetParamBlock({});
        SettingsTest::TearDown();
    }
    static MachineParamBlock Counting() {
        MachineParamBlock b{};
        for (size_t i = 0; i < b.size(); ++i) {
            // Steps of 7 modulo 256 give 60 different bytes, so a shifted or swapped byte is
            // noticed. Byte 37, for example, is 262 and wraps to 6.
            b[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        return b;
    }
    TempDir dir;
};

TEST_F(ParamFileTest, SaveThenRestoreReproducesEveryByteAndSetsTheYMargin) {
    const MachineParamBlock saved = Counting();
    const std::string path = dir.File("m.v6scp");
    ASSERT_EQ(SaveParamFile(path, saved), 0);
    EXPECT_EQ(ReadFile(path), std::string(saved.begin(), saved.end()));

    // Starts away from 100, so that the value checked below can only come from the restore.
    Settings().YStartPlotPos = 40;
    ASSERT_EQ(RestoreParamFile(path), 0);
    EXPECT_EQ(GetParamBlock(), saved);
    EXPECT_EQ(Settings().YStartPlotPos.load(), 100);
    // Unpacking the same block into separate settings gives the expected values without working
    // them out by hand.
    CSettings expected;
    UnpackParams(saved, expected);
    EXPECT_EQ(Settings().PenPressure.load(), expected.PenPressure.load());
    EXPECT_EQ(Settings().FullCutOffsetY.load(), expected.FullCutOffsetY.load());
    EXPECT_EQ(Settings().MachineIP.load(), expected.MachineIP.load());
    EXPECT_EQ(Settings().XPulsePerMm.load(), expected.XPulsePerMm.load());
}

TEST_F(ParamFileTest, ShortFileReplacesOnlyItsBytesAndLongFileOnlySixty) {
    SetParamBlock(Counting());
    const std::string shortFile = dir.File("short.v6scp");
    WriteFile(shortFile, std::string(10, '\xAA'));
    ASSERT_EQ(RestoreParamFile(shortFile), 0);
    MachineParamBlock expected = Counting();
    // Bytes 0 to 9 come from the file; 10 to 59 keep what was held before the restore.
    std::fill(expected.begin(), expected.begin() + 10, 0xAA);
    EXPECT_EQ(GetParamBlock(), expected);

    const std::string longFile = dir.File("long.v6scp");
    // The second filler differs from the first, so reading past the sixtieth byte would show in
    // the block.
    WriteFile(longFile, std::string(60, '\x11') + std::string(100, '\x22'));
    ASSERT_EQ(RestoreParamFile(longFile), 0);
    MachineParamBlock ones{};
    ones.fill(0x11);
    EXPECT_EQ(GetParamBlock(), ones);
}

TEST_F(ParamFileTest, RefusesWhatIsNotARegularFileAtOnceAndChangesNothing) {
    const std::string fifo = dir.File("pipe.v6scp");
    // A plain open for reading on a pipe with no writer blocks, so a restore that tried it would
    // hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = dir.File("sub.v6scp");
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    SetParamBlock(Counting());
    Settings().YStartPlotPos = 40;
    for (const std::string& path : {fifo, sub, dir.File("missing.v6scp")}) {
        EXPECT_EQ(RestoreParamFile(path), -1) << path;
    }
    EXPECT_EQ(GetParamBlock(), Counting());
    EXPECT_EQ(Settings().YStartPlotPos.load(), 40);
}

TEST_F(ParamFileTest, FailedSaveLeavesTheExistingFileAndNoLitter) {
    const std::string path = dir.File("keep.v6scp");
    WriteFile(path, "old contents");
    // A directory cannot be replaced by the finished file.
    const std::string blocked = dir.File("blocked.v6scp");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    EXPECT_EQ(SaveParamFile(blocked, Counting()), -1);
    // Here the parent directory does not exist, so the save fails for a different reason than
    // above.
    EXPECT_EQ(SaveParamFile(dir.File("no/such/dir.v6scp"), Counting()), -1);
    EXPECT_EQ(ReadFile(path), "old contents");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.insert(entry.path().filename().string());
    }
    // Comparing the full set of names catches a leftover temporary file, whatever it is called.
    EXPECT_EQ(names, (std::set<std::string>{"keep.v6scp", "blocked.v6scp"}));
}

TEST_F(ParamFileTest, SaveReplacesAnExistingFileWhole) {
    const std::string path = dir.File("over.v6scp");
    // The old file is longer than a block, so overwriting in place without cutting it would leave
    // 440 bytes behind.
    WriteFile(path, std::string(500, 'x'));
    ASSERT_EQ(SaveParamFile(path, Counting()), 0);
    const MachineParamBlock b = Counting();
    EXPECT_EQ(ReadFile(path), std::string(b.begin(), b.end()));
}

}  // namespace
}  // namespace quorlax
