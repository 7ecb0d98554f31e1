/*
 * Checks how text with one [FolderN] section per watched folder becomes a list of accepted folders
 * and a list of refusals, each with its section, path and reason. Most tests parse text directly
 * against directories made by the fixture; the others save and load the file in the program's
 * directory. Sections are judged in order, so an accepted folder limits what later sections may
 * name. The reasons are compared as text, which makes the language setting part of the fixture.
 */
#include "core/app/watched_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

class WatchedFoldersTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        // The expected reasons below are English, so the language has to be set before anything is
        // parsed.
        SetDisp().Language = 1;
        // The order matters: mkdir creates no missing parents, so a must exist before a +
        // "inner/".
        for (const std::string& d : {app, data, a, b, a + "inner/", home}) {
            ASSERT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
        }
    }
    // The home directory is passed in, so the rule about it is tested on a temporary directory and
    // not on the home of whoever runs the tests.
    WatchedFolders Parse(const std::string& text) const {
        return ParseWatchedFolders(text, app, data, home);
    }

    // Must stay the first member: members are initialised in the order of declaration, and the
    // paths below are built from it.
    TempDir base;
    const std::string app = base.File("app/");
    const std::string data = base.File("plot/");
    const std::string a = base.File("a/");
    const std::string b = base.File("b/");
    const std::string home = base.File("home/");
};

TEST_F(WatchedFoldersTest, ReadsEveryKeyAndWritesWhatItReads) {
    // The section numbers have a gap, so Folder3 becomes the second entry of the list. Its path is
    // written with blanks around it and without the final slash, yet must come back equal to b.
    const WatchedFolders read =
        Parse("[Folder1]\nPath=" + a +
              "\nPreset=Stickers\nCopies=2\nPlanCutOrder=1\n"
              "ColourTable=/srv/colours.ini\nAutoStart=0\n"
              "Colour=blue\n"  // unknown: passed over
              "[Folder3]\nPath = " +
              b.substr(0, b.size() - 1) + "  \nFullCutPen=6\nHalfCutPen=5\n[Other]\nPath=/x\n");
    EXPECT_TRUE(read.refused.empty()) << FolderRefusalsText(read.refused);
    ASSERT_EQ(read.folders.size(), 2u);
    const FolderPreset& first = read.folders[0].preset;
    EXPECT_EQ(read.folders[0].path, a);
    EXPECT_EQ(first.name, "Stickers");
    EXPECT_EQ(first.copies, 2);
    EXPECT_TRUE(first.planCutOrder);
    EXPECT_FALSE(first.autoStart);
    EXPECT_EQ(first.colourTable, "/srv/colours.ini");
    EXPECT_FALSE(first.OverridesPens());
    // A missing preset name is the section's; the path gets its slash.
    const FolderPreset& second = read.folders[1].preset;
    EXPECT_EQ(read.folders[1].path, b);
    EXPECT_EQ(second.name, "Folder3");
    EXPECT_EQ(second.copies, 1);
    EXPECT_TRUE(second.autoStart);
    EXPECT_EQ(second.fullCutPen, 6);
    EXPECT_EQ(second.halfCutPen, 5);

    // Saving and loading must give back equal folders, including values that were filled in by
    // default or taken from the section name.
    ASSERT_TRUE(SaveWatchedFolders(app, read.folders));
    const WatchedFolders again = LoadWatchedFolders(app, data);
    EXPECT_TRUE(again.refused.empty()) << FolderRefusalsText(again.refused);
    EXPECT_EQ(again.folders, read.folders);
}

// Every folder the data directory could not be, and every place where two watched folders (or
// one and the data directory) would share files or one could be the other's rejected folder.
TEST_F(WatchedFoldersTest, RefusesAFolderWithItsReason) {
    struct Case {
        std::string path;
        std::string reason;  // the start of it
    };
    // Each path is tried as Folder2 after Folder1 has taken a. Paths are compared after dots and
    // doubled slashes are resolved: a + "x/../../a//" goes up from x to a, up again to base and
    // down to a, although no x exists. Being inside a taken directory counts like being that
    // directory, as with data + "hot". The last literal is split because \x01b would be read as
    // one hex escape.
    const Case cases[] = {
        {"", "the folder must be a full path"},
        {"relative/dir", "the folder must be a full path"},
        {"/", "the path is too short"},
        {"/etc/ssl", "it is a system directory"},
        {"/var/spool", "it is a system directory"},
        {home, "it is the home directory"},
        {app, "it is the program's own directory"},
        {base.Path(), "it holds the program's own directory"},
        {app + "../app", "it is the program's own directory"},
        {data, "it is the data directory"},
        {data + "../plot", "it is the data directory"},
        {data + "hot", "it is the data directory"},
        {a, "it is another watched folder"},
        {a + "inner", "it is another watched folder"},
        {a + "x/../../a//", "it is another watched folder"},
        {std::string("/srv/a\x01"
                     "b"),
         "the folder must be a full path"},
    };
    for (const Case& c : cases) {
        const WatchedFolders read =
            Parse("[Folder1]\nPath=" + a + "\n[Folder2]\nPath=" + c.path + "\n");
        ASSERT_EQ(read.folders.size(), 1u) << c.path;
        ASSERT_EQ(read.refused.size(), 1u) << c.path;
        EXPECT_EQ(read.refused[0].section, "Folder2");
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix, and the reason may go on after it.
        EXPECT_EQ(read.refused[0].reason.rfind(c.reason, 0), 0u)
            << c.path << ": " << read.refused[0].reason;
    }
    // A folder holding the data directory, and one holding a folder given before.
    const WatchedFolders around =
        ParseWatchedFolders("[Folder1]\nPath=" + a + "inner\n[Folder2]\nPath=" + a + "\n", app,
                            base.File("elsewhere/"), home);
    // The later section is the one refused, even though it names the outer folder and the earlier
    // one the inner.
    ASSERT_EQ(around.refused.size(), 1u);
    EXPECT_EQ(around.refused[0].path, a);
    // Here the data directory lies inside the watched folder, the reverse of data + "hot" above,
    // and the same reason is given.
    const WatchedFolders holdsData =
        ParseWatchedFolders("[Folder1]\nPath=" + a + "\n", app, a + "inner/", home);
    ASSERT_EQ(holdsData.refused.size(), 1u);
    EXPECT_EQ(holdsData.refused[0].reason.rfind("it is the data directory", 0), 0u);
}

TEST_F(WatchedFoldersTest, RefusesAPresetThatCannotBeRead) {
    // One bad value refuses the whole folder; it does not fall back to a default. The path is
    // valid each time, so only the value can be the cause. The entries cover numbers outside the
    // range, trailing text, a number too large for 32 bits, switches other than 0 and 1, one pen
    // given for both cuts and a colour table without a full path.
    const std::string values[] = {"Copies=0",
                                  "Copies=10000",
                                  "Copies=2x",
                                  "Copies=-1",
                                  "Copies=99999999999",
                                  "FullCutPen=256",
                                  "PlanCutOrder=2",
                                  "AutoStart=yes",
                                  "FullCutPen=3\nHalfCutPen=3",
                                  "ColourTable=colours.ini"};
    for (const std::string& value : values) {
        const WatchedFolders read = Parse("[Folder1]\nPath=" + a + "\n" + value + "\n");
        EXPECT_TRUE(read.folders.empty()) << value;
        ASSERT_EQ(read.refused.size(), 1u) << value;
        EXPECT_FALSE(read.refused[0].reason.empty());
    }
}

TEST_F(WatchedFoldersTest, DuplicatesAndHostileFilesAreBounded) {
    // A section given twice, and a key given twice, count once: the first.
    WatchedFolders read =
        Parse("[Folder1]\nPath=" + a + "\nCopies=3\nCopies=4\n[Folder1]\nPath=" + b +
              "\n[folder2]\nPath=" + a + "\n");
    // The second [Folder1] names b, which is free, and still adds neither a folder nor a refusal.
    ASSERT_EQ(read.folders.size(), 1u);
    EXPECT_EQ(read.folders[0].path, a);
    EXPECT_EQ(read.folders[0].preset.copies, 3);
    ASSERT_EQ(read.refused.size(), 1u);  // [folder2] names Folder1's folder again
    // The section was written as [folder2]: its name is matched without regard to case and
    // reported in the standard spelling.
    EXPECT_EQ(read.refused[0].section, "Folder2");

    // No more than sixteen folders, whatever the file holds.
    std::string many;
    // All forty directories exist and differ, so nothing but the limit can keep the number down.
    for (int i = 1; i <= 40; ++i) {
        const std::string dir = base.File("f" + std::to_string(i));
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        many += "[Folder" + std::to_string(i) + "]\nPath=" + dir + "\n";
    }
    EXPECT_EQ(Parse(many).folders.size(), static_cast<size_t>(kMaxWatchedFolders));

    // Binary bytes give nothing and no crash; an overlong value is refused.
    std::string junk(4096, '\0');
    // As 37 is odd, the low byte of i * 37 runs through all 256 values before it repeats, so zero
    // bytes, line ends and brackets all occur; i = 7 gives 259, stored as 3.
    for (size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<char>(i * 37);
    }
    EXPECT_TRUE(Parse(junk).folders.empty());
    read = Parse("[Folder1]\nPath=/srv/" + std::string(5000, 'x') + "\n");
    EXPECT_TRUE(read.folders.empty());
    EXPECT_EQ(read.refused.size(), 1u);

    // A file larger than such a file can be is not read, and says so.
    test::WriteFile(app + kWatchedFoldersFile,
                    "[Folder1]\nPath=" + a + "\n" + std::string(kMaxWatchedFoldersBytes, ';'));
    // A valid Folder1 stands at the start of the file, so an empty list shows that the file is
    // refused whole and not read up to the limit.
    read = LoadWatchedFolders(app, data);
    EXPECT_TRUE(read.folders.empty());
    EXPECT_EQ(read.refused.size(), 1u);
    // No file: no folder and nothing to tell.
    read = LoadWatchedFolders(base.File("none/"), data);
    EXPECT_TRUE(read.folders.empty());
    EXPECT_TRUE(read.refused.empty());
}

}  // namespace
}  // namespace quorlax
