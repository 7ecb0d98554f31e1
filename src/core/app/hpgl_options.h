#pragma once

#include <optional>
#include <string>

namespace quorlax {

// Whether HP-GL plot files are read completely as HP-GL/2 (scaling, relative plotting, arcs,
// circles, rotation, encoded polylines, HP-GL/2 inside PCL) instead of by the program's own
// reading, which takes only the plain commands. Kept in a file of its own in the application
// directory: section [Hpgl], key HpglFull (1 on, 0 or missing off).
inline constexpr const char* kHpglOptionsFile = "hpgl.ini";

// Missing file or key gives false; a value other than 0 or 1 too.
bool LoadHpglFullReading(const std::string& appDir);

// For the run of a command-line program: the choice that overrides the file (nullopt: the file
// decides again).
void SetHpglFullReadingOverride(std::optional<bool> full);

// The choice in force: the override when set, else the file in the application directory.
bool HpglFullReadingChosen();

}  // namespace quorlax
