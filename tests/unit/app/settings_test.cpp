/*
 * Checks how settings travel between setting.ini and the shared settings objects, and how the data
 * directory is chosen. Loading fills in defaults and replaces out-of-range values, and saving
 * updates the file in place while keeping content it does not own. Choosing the data directory is
 * a separate step after loading, in which an unusable value is replaced by plot/ under the
 * application directory. Tests change the shared objects directly, then save, reset or reload to
 * see what the file really holds.
 */
#include "core/app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "core/app/ini_file.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The directory starts without a setting.ini, so a test that needs stored values writes the file
// before it loads.
class SettingsFileTest : public test::SettingsTest {
  protected:
    std::string Ini() const { return dir.File("setting.ini"); }
    TempDir dir;
};

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
    LoadSettings(dir.Path());
    // These are references to the shared objects, so the later change made by PrepareDataDir() is
    // visible through them.
    const CSettings& s = Settings();
    const CSetDisp& d = SetDisp();
    EXPECT_EQ(d.BGColor, 0x000000u);
    EXPECT_EQ(d.FRColor, 0x00F000u);
    EXPECT_EQ(d.PenColor, 0xFF0000u);
    EXPECT_EQ(d.FcColor, 0x0000FFu);
    EXPECT_EQ(d.HcColor, 0x00FFFFu);
    EXPECT_EQ(d.DispSizeX, 1200);
    EXPECT_EQ(d.DispSizeY, 900);
    EXPECT_EQ(d.Language, 0);
    EXPECT_EQ(s.SharpAngleCompensite, 50);
    EXPECT_EQ(s.CurveCutSpeed, 30);
    EXPECT_EQ(s.PLTSCALE, 1000);
    EXPECT_EQ(s.FCPenNumber, 4);
    EXPECT_EQ(s.HCPenNumber, 9);
    EXPECT_EQ(s.DisplayStartAndDir, 1);
    EXPECT_EQ(s.DisplaySequence, 1);
    EXPECT_EQ(s.AutoMoveToLeft, 1);
    EXPECT_EQ(s.AutoMoveToBottom, 1);
    EXPECT_EQ(s.YStartPlotPos, 40);
    EXPECT_EQ(s.XPltExportScale, 1000);
    EXPECT_EQ(s.YPltExportScale, 1000);
    EXPECT_EQ(s.ConnectViaNet, 0);
    EXPECT_EQ(s.AutoDelPlt, 0);
    EXPECT_EQ(s.AutoStartWork, 0);
    EXPECT_EQ(s.FirstPageConfirm, 0);
    EXPECT_EQ(s.PLTFilePageLen, 0);
    EXPECT_EQ(s.FindOutline, 0);
    EXPECT_EQ(s.MachineIP, kFactoryMachineIP);
    // Loading leaves an unset data directory empty; the default is filled in, and the directory
    // created, by PrepareDataDir() below.
    EXPECT_EQ(s.DataDir, "");
    EXPECT_EQ(s.AppDir, dir.Path());
    EXPECT_EQ(s.HzFontPath, dir.Path() + "fon_hz.bin");
    EXPECT_EQ(s.EnFontPath, dir.Path() + "fon_en.bin");

    Settings().PrepareDataDir();
    EXPECT_EQ(s.DataDir, dir.Path() + "plot/");
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() + "plot").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrder) {
    LoadSettings(dir.Path());
    ASSERT_TRUE(SaveSettings());
    // The whole file is compared, so key order counts as well as the values. Colours are stored in
    // decimal: 0x00F000 appears as 61440. The address is stored as a signed 32-bit number.
    const std::string expected =
        "[Para]\n"
        "BGColor=0\nFRColor=61440\nPenColor=16711680\nFcColor=255\nHcColor=65535\n"
        "DispSizeX=1200\nDispSizeY=900\nLanguage=0\nSharpAngleCompensite=50\nAutoDelPlt=0\n"
        "AutoStartWork=0\nFirstPageConfirm=0\nDataDir=\nPLTSCALE=1000\nPLTFilePageLen=0\n"
        "FCPenNumber=4\nHCPenNumber=9\nCurveCutSpeed=30\nDisplayStartAndDir=1\n"
        "DisplaySequence=1\nAutoMoveToLeft=1\nAutoMoveToBottom=1\nYStartPlotPos=40\n"
        "XPltExportScale=1000\nYPltExportScale=1000\nMachineIP=" +
        std::to_string(static_cast<int32_t>(kFactoryMachineIP)) +
        "\nConnectViaNet=0\nFindOutline=0\n";
    EXPECT_EQ(ReadFile(Ini()), expected);
}

TEST_F(SettingsFileTest, SaveAddsMissingKeysAndKeepsForeignContent) {
    // The file mixes lower-case names, a key the program does not know and sections before and
    // after its own, and it lacks most of the known keys.
    WriteFile(Ini(),
              "; operator notes\n[Other]\nA=1\n[para]\nlanguage=1\nCustomKey=7\n"
              "PLTSCALE=500\n[Tail]\nB=2\n");
    LoadSettings(dir.Path());
    EXPECT_EQ(SetDisp().Language, 1);
    EXPECT_EQ(Settings().PLTSCALE, 500);
    Settings().PLTSCALE = 800;
    ASSERT_TRUE(SaveSettings());

    const IniFile saved = IniFile::Load(Ini());
    EXPECT_EQ(saved.Get("Other", "A"), "1");
    EXPECT_EQ(saved.Get("Tail", "B"), "2");
    EXPECT_EQ(saved.Get("Para", "CustomKey"), "7");
    EXPECT_EQ(saved.Get("Para", "PLTSCALE"), "800");
    // This key was absent from the file, so saving added it with its default.
    EXPECT_EQ(saved.Get("Para", "FindOutline"), "0");
    const std::string text = ReadFile(Ini());
    // Searching backwards from position 0 can match just at the start, so this tests that the text
    // begins with the note.
    EXPECT_EQ(text.rfind("; operator notes\n", 0), 0u);
    // New keys land inside [para], before the next section.
    EXPECT_LT(text.find("FindOutline=0"), text.find("[Tail]"));
    // The existing line keeps its place and takes the value; no second PLTSCALE line appears.
    EXPECT_EQ(text.find("PLTSCALE", text.find("PLTSCALE") + 1), std::string::npos);
}

struct CurveSpeedCase {
    const char* stored;
    int loaded;
};

class CurveCutSpeedTest : public SettingsFileTest,
                          public ::testing::WithParamInterface<CurveSpeedCase> {};

// A value out of range is not moved to the nearest limit: 51 gives 8, not 50. Text without a
// number parses as 0 and so gives 8 as well. A missing key is a different case and gives the
// default of 30.
TEST_P(CurveCutSpeedTest, OutsideFiveToFiftyLoadsAsEight) {
    WriteFile(Ini(), std::string("[Para]\nCurveCutSpeed=") + GetParam().stored + "\n");
    LoadSettings(dir.Path());
    EXPECT_EQ(Settings().CurveCutSpeed, GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Bounds, CurveCutSpeedTest,
                         ::testing::Values(CurveSpeedCase{"4", 8}, CurveSpeedCase{"51", 8},
                                           CurveSpeedCase{"5", 5}, CurveSpeedCase{"50", 50},
                                           CurveSpeedCase{"-20", 8}, CurveSpeedCase{"abc", 8}));

TEST_F(SettingsFileTest, MachineIPWithHighLastOctetIsWrittenNegativeAndReadBack) {
    LoadSettings(dir.Path());
    // The last octet is 200, or 0xC8, with its top bit set. It fills the highest byte of the
    // address, so the number is negative when written as signed.
    const uint32_t ip = MakeIPv4(127, 0, 0, 200);
    Settings().MachineIP = ip;
    ASSERT_TRUE(SaveSettings());
    const auto written = IniFile::Load(Ini()).Get("Para", "MachineIP");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, std::to_string(static_cast<int32_t>(ip)));
    EXPECT_EQ(written->front(), '-');

    // The reset removes the address from memory, so the value checked next must come from the
    // file.
    ResetSettings();
    LoadSettings(dir.Path());
    EXPECT_EQ(Settings().MachineIP, ip);
}

TEST_F(SettingsFileTest, KeysAndSectionMatchInAnyLetterCase) {
    // The text also has Windows line ends and spaces around a key and its value, none of which may
    // end up in the loaded settings.
    WriteFile(Ini(), "[PARA]\r\n  autodelplt = 1 \r\nbgcolor=255\r\nDATADIR=/tmp/x/\r\n");
    LoadSettings(dir.Path());
    EXPECT_EQ(Settings().AutoDelPlt, 1);
    EXPECT_EQ(SetDisp().BGColor, 255u);
    EXPECT_EQ(Settings().DataDir, "/tmp/x/");
}

// Parsing skips leading spaces and stops at the first character that is not a digit, so "3.9"
// gives 3. Without any digits the result is 0. 4294967295 does not fit a signed 32-bit number and
// wraps to -1.
TEST(ParseIniIntTest, LeadingDecimalNumber) {
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},
        {"-7", -7},
        {"  12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"3.9", 3},
        {"4294967295", -1},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseIniInt(text), value) << text;
    }
}

class DataDirTest : public SettingsFileTest {};

TEST_F(DataDirTest, ExistingDirectoryIsKept) {
    TempDir data;
    Settings().AppDir = dir.Path();
    Settings().DataDir = data.Path();
    Settings().PrepareDataDir();
    EXPECT_EQ(Settings().DataDir, data.Path());
}

TEST_F(DataDirTest, UnusableValuesFallBackToPlotUnderAppDir) {
    // In order: a directory that does not exist, the application directory itself, a path that is
    // too short, and no value.
    const std::string cases[] = {dir.Path() + "gone/", dir.Path(), "/t", ""};
    for (const std::string& value : cases) {
        // Both fields are set again in each round, because PrepareDataDir() overwrites the data
        // directory with its result.
        Settings().AppDir = dir.Path();
        Settings().DataDir = value;
        Settings().PrepareDataDir();
        EXPECT_EQ(Settings().DataDir, dir.Path() + "plot/") << value;
        struct stat st {};
        EXPECT_EQ(::stat((dir.Path() + "plot").c_str(), &st), 0) << value;
    }
}

// A data directory the rule refuses is replaced by the default, with a notice naming it; one
// that is missing, or byte-equal to the application directory, is replaced silently as before.
TEST_F(DataDirTest, RefusedDirectoryIsReplacedWithANotice) {
    // HOME points to a temporary directory during the test, so the home directory case does not
    // depend on the account that runs it.
    TempDir home;
    const char* oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv() may no longer be valid after setenv().
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    const std::string appNoSlash = dir.Path().substr(0, dir.Path().size() - 1);
    // The last component is cut off and the slash kept: "/tmp/x" becomes "/tmp/". This directory
    // contains the application directory.
    const std::string parent = appNoSlash.substr(0, appNoSlash.rfind('/') + 1);
    struct Case {
        std::string dataDir;
        bool notice;
    };
    // The first and sixth cases name the same directory. Without its slash the path differs from
    // the application directory as text and brings a notice; the byte-equal spelling is replaced
    // silently.
    const Case cases[] = {
        {appNoSlash, true},
        {"///", true},
        {parent, true},
        {home.Path(), true},
        {"/etc/", true},
        {dir.Path(), false},
        {dir.Path() + "gone/", false},
    };
    // The expected notices are in English, so the language is set before they are produced.
    SetDisp().Language = 1;
    for (const Case& c : cases) {
        Settings().AppDir = dir.Path();
        Settings().DataDir = c.dataDir;
        const std::string notice = Settings().PrepareDataDir();
        EXPECT_EQ(Settings().DataDir, dir.Path() + "plot/") << c.dataDir;
        if (c.notice) {
            EXPECT_EQ(notice.rfind("The data directory " + c.dataDir + " cannot be used (", 0), 0u)
                << notice;
            EXPECT_NE(notice.find("using " + dir.Path() + "plot/ instead"), std::string::npos)
                << notice;
        } else {
            EXPECT_EQ(notice, "") << c.dataDir;
        }
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SettingsFileTest, InterruptedSaveLeavesTheOldFileIntact) {
    const std::string original = "[Para]\nLanguage=1\n";
    WriteFile(Ini(), original);
    IniFile ini = IniFile::Load(Ini());
    ini.Set("Para", "Language", "0");
    std::string tempSeen;
    // Save() calls this function with the temporary file's name before the rename. Returning false
    // stops the save there, as if the process had ended.
    EXPECT_FALSE(ini.Save(Ini(), [&](const std::string& temp) {
        tempSeen = temp;
        return false;  // the process "dies" before the rename
    }));
    EXPECT_EQ(ReadFile(Ini()), original);
    // This proves that the function was called. With an empty name the stat() below would fail
    // too, and the check for a leftover file would pass without testing anything.
    EXPECT_FALSE(tempSeen.empty());
    struct stat st {};
    EXPECT_NE(::stat(tempSeen.c_str(), &st), 0) << "temporary file left behind";
}

// A setting.ini that is a symbolic link (to a shared file, say) stays a link: its target gets
// the settings.
TEST_F(SettingsFileTest, ALinkedSettingsFileIsWrittenThrough) {
    TempDir shared;
    WriteFile(shared.File("machine-a.ini"), "[Para]\nLanguage=1\n");
    ASSERT_EQ(::symlink(shared.File("machine-a.ini").c_str(), Ini().c_str()), 0);
    LoadSettings(dir.Path());
    Settings().AutoStartWork = 1;
    ASSERT_TRUE(SaveSettings());
    struct stat st {};
    // lstat() looks at the link itself, where stat() would follow it. A save that renamed a new
    // file over the link would leave a regular file here.
    ASSERT_EQ(::lstat(Ini().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(ReadFile(shared.File("machine-a.ini")).find("AutoStartWork=1"), std::string::npos);
}

// A change the operator made that cannot be saved is said once, naming the file and why, and
// again only after a save has worked in between.
TEST_F(SettingsFileTest, AFailedSaveIsSaidOnce) {
    LoadSettings(dir.Path());
    // A directory at this path makes the save fail whatever rights the test runs with. It is
    // created after loading, so the load itself still sees no file.
    ASSERT_EQ(::mkdir(Ini().c_str(), 0755), 0);  // setting.ini is a folder
    SetDisp().Language = 1;
    test::MessageRecorder messages;
    EXPECT_FALSE(SaveSettingsReporting());
    EXPECT_FALSE(SaveSettingsReporting());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Cannot save the settings to " + Ini()), std::string::npos)
        << messages.Texts()[0];
    // With the folder gone the next save works, which allows a later failure to be reported again.
    ASSERT_EQ(::rmdir(Ini().c_str()), 0);
    EXPECT_TRUE(SaveSettingsReporting());
    // The successful save left a regular file, which has to go before a folder can take its place.
    ASSERT_EQ(::unlink(Ini().c_str()), 0);
    ASSERT_EQ(::mkdir(Ini().c_str(), 0755), 0);
    EXPECT_FALSE(SaveSettingsReporting());
    EXPECT_EQ(messages.Texts().size(), 2u);
}

// A single setting follows the rules used for the file: names match in any letter case, and a
// speed of 60 is out of range and becomes 8. An unknown name is reported by the result.
TEST_F(SettingsFileTest, ApplySettingParsesLikeLoading) {
    EXPECT_TRUE(ApplySetting("curvecutspeed", "60"));
    EXPECT_EQ(Settings().CurveCutSpeed, 8);
    EXPECT_TRUE(ApplySetting("PLTFilePageLen", "101"));
    EXPECT_EQ(Settings().PLTFilePageLen, 101);
    EXPECT_TRUE(ApplySetting("DataDir", "/data/"));
    EXPECT_EQ(Settings().DataDir, "/data/");
    EXPECT_FALSE(ApplySetting("NoSuchKey", "1"));
}

TEST_F(SettingsFileTest, SetPollingStoresTheFlag) {
    Settings().SetPolling(1);
    EXPECT_EQ(Settings().PollEnabled, 1);
    Settings().SetPolling(0);
    EXPECT_EQ(Settings().PollEnabled, 0);
}

}  // namespace
}  // namespace quorlax
