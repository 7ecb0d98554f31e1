#pragma once

#include <string>

namespace quorlax {

// Where a scan puts the files it does not take, inside the data directory (the scan never
// enters a folder), each with NAME.reason.txt beside it.
inline constexpr const char* kRejectedDirName = "rejected";
inline constexpr const char* kReasonSuffix = ".reason.txt";

// Moves the file name of the data directory base (ending in '/') into its rejected folder,
// under a name not taken there, with reason beside it. The data directory may be writable by
// others, so nothing there is trusted: the folder is created or opened without following a
// link and used only when it is a folder of this user; the file and its reason get names no
// entry holds (a dangling link included), are created and moved without following links and
// never replace an entry; the reason is written escaped, one line. A symbolic link being set
// aside is moved itself. The file's new path, or empty with error set (display language) when
// it could not be moved.
std::string MoveToRejected(const std::string& base, const std::string& name,
                           const std::string& reason, std::string& error);

// The text given when the rejected folder is a link, no folder, or another user's.
std::string RejectedDirRefusedText();

}  // namespace quorlax
