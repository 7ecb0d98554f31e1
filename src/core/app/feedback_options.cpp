/*
 * Maps FeedbackOptions to and from the [Display] section of an ini file.
 */
#include "core/app/feedback_options.h"

#include "core/app/ini_file.h"

namespace quorlax {

namespace {

constexpr const char* kSection = "Display";

}  // namespace

FeedbackOptions LoadFeedbackOptions(const std::string& appDir) {
    // The name is appended as it stands, so appDir must end in a slash.
    const IniFile file = IniFile::Load(appDir + kFeedbackOptionsFile);
    FeedbackOptions options;
    // The member's initial value is the fallback, so defaults are changed in the struct alone.
    options.headMarker = file.GetFlag(kSection, "HeadMarker", options.headMarker);
    options.linkSeen = file.GetFlag(kSection, "LinkSeen", options.linkSeen);
    return options;
}

bool SaveFeedbackOptions(const std::string& appDir, const FeedbackOptions& options) {
    const std::string path = appDir + kFeedbackOptionsFile;
    IniFile file = IniFile::Load(path);
    file.Set(kSection, "HeadMarker", options.headMarker ? "1" : "0");
    file.Set(kSection, "LinkSeen", options.linkSeen ? "1" : "0");
    return file.Save(path);
}

}  // namespace quorlax
