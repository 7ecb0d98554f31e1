/*
 * Checks what is remembered about the main window between runs: its rectangle, the maximised
 * state, the job list height and the recent files. Values are set on the object and reach
 * window.ini when Save() is called; a new object for the same directory reads them back. Placement
 * is a later step that fits the remembered rectangle to the screens present now, or falls back to
 * a maximised window.
 */
#include "core/app/window_memory.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

TEST(RecentFilesTest, MostRecentFirstWithoutDuplicatesAndBounded) {
    CWindowMemory memory;
    // Ten additions to a list of eight leave 10 down to 3. Choosing 5 again moves it to the front
    // without dropping another entry, so the list still ends with 3.
    for (int i = 1; i <= 10; ++i) {
        memory.AddRecentFile("/p/" + std::to_string(i) + ".plt");
    }
    memory.AddRecentFile("/p/5.plt");  // chosen again: to the front, once
    memory.AddRecentFile("");
    memory.AddRecentFile("/p/line\nbreak.plt");  // cannot be kept line by line
    EXPECT_EQ(memory.RecentFiles(),
              (std::vector<std::string>{"/p/5.plt", "/p/10.plt", "/p/9.plt", "/p/8.plt", "/p/7.plt",
                                        "/p/6.plt", "/p/4.plt", "/p/3.plt"}));
    memory.RemoveRecentFile("/p/10.plt");
    // Removing a path that is not in the list changes nothing, so the count falls by one, from 8
    // to 7.
    memory.RemoveRecentFile("/p/none.plt");
    EXPECT_EQ(memory.RecentFiles().size(), 7u);
    EXPECT_EQ(memory.RecentFiles()[1], "/p/9.plt");
}

TEST(WindowMemoryTest, RoundTripsThroughItsOwnFile) {
    TempDir dir;
    {
        // This object ends with its block, so the second one below can know the values just from
        // the file.
        CWindowMemory memory(dir.Path());
        EXPECT_FALSE(memory.normal.has_value());
        memory.normal = WindowRect{-20, 30, 1024, 700};
        memory.maximised = true;
        memory.jobListHeight = 260;
        // The name holds a space and an equals sign, which must survive the file's key=value
        // lines.
        memory.AddRecentFile("/old/a b=c.plt");
        memory.AddRecentFile("/new/中文.plt");
        ASSERT_TRUE(memory.Save());
    }
    EXPECT_EQ(test::ReadFile(dir.File("window.ini")).find("[Para]"), std::string::npos);
    const CWindowMemory again(dir.Path());
    EXPECT_EQ(again.normal, (WindowRect{-20, 30, 1024, 700}));
    EXPECT_TRUE(again.maximised);
    EXPECT_EQ(again.jobListHeight, 260);
    EXPECT_EQ(again.RecentFiles(), (std::vector<std::string>{"/new/中文.plt", "/old/a b=c.plt"}));
}

TEST(WindowMemoryTest, DamagedOrForeignValuesGiveTheDefaults) {
    TempDir dir;
    // A width of 0 voids the whole rectangle, although the other three values are usable. The
    // negative height becomes 0. The empty File1 is skipped without ending the list, and File9
    // lies beyond the eight entries kept.
    test::WriteFile(dir.File("window.ini"),
                    "[Window]\nX=10\nY=10\nWidth=0\nHeight=500\nJobListHeight=-5\n"
                    "[RecentFiles]\nFile1=\nFile2=/a.plt\nFile9=/too/far.plt\n");
    const CWindowMemory memory(dir.Path());
    EXPECT_FALSE(memory.normal.has_value());
    EXPECT_FALSE(memory.maximised);
    EXPECT_EQ(memory.jobListHeight, 0);
    EXPECT_EQ(memory.RecentFiles(), (std::vector<std::string>{"/a.plt"}));
    EXPECT_FALSE(CWindowMemory().Save());  // no application directory: nothing is written
}

// The expected rectangle counts just when the placement is remembered; otherwise the test checks
// for a maximised window.
struct PlacementCase {
    const char* what;
    std::optional<WindowRect> saved;
    bool remembered;
    WindowRect expected;
};

TEST(PlaceWindowTest, RememberedWhereVisibleElseTheDefaultMaximisedWindow) {
    // Two screens side by side (available areas, the left one below a panel).
    const std::vector<WindowRect> screens = {{0, 30, 1920, 1050}, {1920, 0, 1280, 1024}};
    // The window across both screens spans x 1820 to 2620: 100 pixels lie on the first and 700 on
    // the second, so it moves to x 1920. At x -700 a strip of 100 pixels is still visible and the
    // window is moved on; at -780 just 20 remain and the position is dropped. A window larger than
    // its screen is cut to the available area.
    const PlacementCase cases[] = {
        {"never saved", std::nullopt, false, {}},
        {"on the first screen", WindowRect{100, 100, 800, 600}, true, {100, 100, 800, 600}},
        {"on the second screen", WindowRect{2000, 50, 800, 600}, true, {2000, 50, 800, 600}},
        {"a screen since removed", WindowRect{3400, 100, 800, 600}, false, {}},
        {"across both: onto the one holding most",
         WindowRect{1820, 100, 800, 600},
         true,
         {1920, 100, 800, 600}},
        {"mostly off the left edge: moved on",
         WindowRect{-700, 100, 800, 600},
         true,
         {0, 100, 800, 600}},
        {"a sliver too thin to grab", WindowRect{-780, 100, 800, 600}, false, {}},
        {"larger than the screen it is on",
         WindowRect{2000, 0, 2000, 1500},
         true,
         {1920, 0, 1280, 1024}},
        {"partly off the top", WindowRect{200, -100, 800, 600}, true, {200, 30, 800, 600}},
    };
    for (const PlacementCase& c : cases) {
        CWindowMemory memory;
        memory.normal = c.saved;
        memory.maximised = false;
        const WindowPlacement p = PlaceWindow(memory, screens);
        EXPECT_EQ(p.remembered, c.remembered) << c.what;
        if (c.remembered) {
            EXPECT_EQ(p.normal, c.expected) << c.what;
            EXPECT_FALSE(p.maximised) << c.what;
        } else {
            EXPECT_TRUE(p.maximised) << c.what;
        }
    }
    // A visible rectangle does not cancel the maximised state.
    CWindowMemory maximised;
    maximised.normal = WindowRect{100, 100, 800, 600};
    maximised.maximised = true;
    EXPECT_TRUE(PlaceWindow(maximised, screens).maximised);
    // With no screens there is nowhere to show the saved rectangle, so it is not used.
    EXPECT_FALSE(PlaceWindow(maximised, {}).remembered);
}

}  // namespace
}  // namespace quorlax
