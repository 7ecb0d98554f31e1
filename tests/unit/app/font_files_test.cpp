#include "core/app/font_files.h"

#include "core/app/settings.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax::test {
namespace {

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
    EXPECT_GT(BuiltInHzFont().size(), 100000u);
}

TEST_F(FontFilesTest, NeverReplacesAnExistingFile) {
    WriteFile(dir.File("fon_en.bin"), "mine");
    RestoreFontFiles();
    EXPECT_EQ(ReadFile(dir.File("fon_en.bin")), "mine");
    EXPECT_EQ(ReadFile(dir.File("fon_hz.bin")), BuiltInHzFont());
}

TEST_F(FontFilesTest, FailureToWriteIsSilent) {
    Settings().EnFontPath = dir.File("no/such/dir/fon_en.bin");
    RestoreFontFiles();
    EXPECT_FALSE(FileExists(Settings().EnFontPath));
    EXPECT_TRUE(FileExists(Settings().HzFontPath));
}

TEST_F(FontFilesTest, LoadSettingsRestoresIntoTheApplicationDirectory) {
    LoadSettings(dir.Path());
    EXPECT_EQ(Settings().EnFontPath, dir.File("fon_en.bin"));
    EXPECT_EQ(ReadFile(dir.File("fon_en.bin")), BuiltInEnFont());
    EXPECT_EQ(ReadFile(dir.File("fon_hz.bin")), BuiltInHzFont());
}

}  // namespace
}  // namespace quorlax::test
