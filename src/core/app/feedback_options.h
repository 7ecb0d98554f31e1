#pragma once

#include <string>

namespace quorlax {

// The window's display choices that setting.ini does not hold, kept in a file of their own in
// the application directory (section [Display]).
struct FeedbackOptions {
    // The head's cross-hair on the graphic view.
    bool headMarker = true;
    // The link to a machine has come up at least once with this application directory.
    bool linkSeen = false;
};

inline constexpr const char* kFeedbackOptionsFile = "display.ini";

// Missing file or keys give the defaults; a value other than 0 or 1 too.
FeedbackOptions LoadFeedbackOptions(const std::string& appDir);
// Written atomically, keeping whatever else the file holds; false when it could not be written.
bool SaveFeedbackOptions(const std::string& appDir, const FeedbackOptions& options);

}  // namespace quorlax
