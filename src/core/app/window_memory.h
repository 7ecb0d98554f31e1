#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorlax {

// A rectangle in the desktop's pixel coordinates.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// What the main window remembers from one run to the next, kept in a file of its own in the
// application directory (setting.ini keeps exactly its own keys): the window's place and the
// recently opened plot files.
class CWindowMemory {
  public:
    // Reads the file in appDir; an empty appDir keeps everything in memory only.
    explicit CWindowMemory(std::string appDir = {});

    // The window's normal (not maximised) geometry, none when it was never saved.
    std::optional<WindowRect> normal;
    bool maximised = false;
    // The job list's height in the splitter, 0 for the window's default.
    int jobListHeight = 0;

    // Most recent first, at most kMaxRecentFiles, no path twice.
    const std::vector<std::string>& RecentFiles() const { return recent_; }
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);

    // Writes the file (through a temporary file). False when it could not be written.
    bool Save() const;
    std::string Path() const;

    static constexpr size_t kMaxRecentFiles = 8;

  private:
    std::string appDir_;
    std::vector<std::string> recent_;
};

inline constexpr const char* kWindowMemoryFileName = "window.ini";

// Where the main window is shown at start-up.
struct WindowPlacement {
    bool remembered = false;  // false: the default, maximised on the primary screen
    WindowRect normal;        // when remembered: the normal geometry to set first
    bool maximised = true;
};

// The remembered geometry when enough of it lies on one of the screens (their available
// areas), moved wholly onto the screen that holds most of it and shrunk when it is larger than
// that screen now; otherwise the default maximised window.
WindowPlacement PlaceWindow(const CWindowMemory& memory, const std::vector<WindowRect>& screens);

// How much of a remembered window must lie on a screen, in each direction, for it to be reached
// with the mouse.
inline constexpr int kMinVisibleWindowPart = 64;

}  // namespace quorlax
