/*
 * Checks how the two font files are restored from built-in data, either directly or as part of
 * loading the settings. The font paths in the shared settings are both input and result: a missing
 * file is written at its path, while a path that cannot be written is cleared. Files that already
 * exist are left as they are.
 */
#include "core/app/font_files.h"

#include "core/app/settings.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

// Both paths point into a new, empty directory, so each test begins with no font files.
class FontFilesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Settings().EnFontPath = dir.File("fon_en.bin");
        Settings().HzFontPath = dir.File("fon_hz.bin");
    }
    TempDir dir;
};

TEST_F(FontFilesTest, WritesMissingFiles) {
    RestoreFontFiles();
    EXPECT_EQ(ReadFile(dir.File("fon_en.bin")), BuiltInEnFont());
    EXPECT_EQ(ReadFile(dir.File("fon_hz.bin")), BuiltInHzFont());
    // The size check rules out a match between an empty built-in font and an empty file.
    EXPECT_GT(BuiltInHzFont().size(), 100000u);
}

TEST_F(FontFilesTest, NeverReplacesAnExistingFile) {
    WriteFile(dir.File("fon_en.bin"), "mine");
    RestoreFontFiles();
    EXPECT_EQ(ReadFile(dir.File("fon_en.bin")), "mine");
    EXPECT_EQ(ReadFile(dir.File("fon_hz.bin")), BuiltInHzFont());
}

TEST_F(FontFilesTest, AFontThatCannotBeWrittenComesFromTheBuiltInData) {
    MessageRecorder messages;
    WriteFile(dir.File("file"), "x");
    // A regular file stands where a directory is needed, so creating the font fails whatever
    // rights the test runs with.
    Settings().EnFontPath = dir.File("file/fon_en.bin");
    RestoreFontFiles();
    // An empty path is the reader's built-in font; the other file was written as usual.
    EXPECT_EQ(Settings().EnFontPath, "");
    EXPECT_EQ(Settings().HzFontPath, dir.File("fon_hz.bin"));
    EXPECT_TRUE(FileExists(Settings().HzFontPath));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(FontFilesTest, AnExistingFontThatCannotBeReadKeepsItsPath) {
    // A directory at the font's path exists but cannot be read as a font. Existence decides here,
    // so the path is kept and not cleared as it is for a failed write.
    ASSERT_TRUE(MakeDirectories(dir.File("fon_en.bin")));
    RestoreFontFiles();
    EXPECT_EQ(Settings().EnFontPath, dir.File("fon_en.bin"));
}

TEST_F(FontFilesTest, LoadSettingsCreatesTheApplicationDirectoryAndRestoresIntoIt) {
    const std::string appDir = dir.File("not/yet/there/");
    LoadSettings(appDir);
    EXPECT_TRUE(DirectoryExists(appDir));
    // Loading replaces the paths set by the fixture with ones under the given application
    // directory.
    EXPECT_EQ(Settings().EnFontPath, appDir + "fon_en.bin");
    EXPECT_EQ(ReadFile(appDir + "fon_en.bin"), BuiltInEnFont());
    EXPECT_EQ(ReadFile(appDir + "fon_hz.bin"), BuiltInHzFont());
}

TEST_F(FontFilesTest, AnApplicationDirectoryThatCannotBeCreatedLeavesTheBuiltInFonts) {
    WriteFile(dir.File("file"), "x");
    LoadSettings(dir.File("file/app/"));
    EXPECT_EQ(Settings().EnFontPath, "");
    EXPECT_EQ(Settings().HzFontPath, "");
}

}  // namespace
}  // namespace quorlax::test
