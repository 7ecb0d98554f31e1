#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlax {

// What a file handed to the program from outside (command line, second start, drop) is.
enum class LaunchFileKind { PlotFile, JobListArchive };

// Told by the content, not the name: a job-list archive starts with its page count (two bytes,
// or FF FF and four bytes) followed, unless the count is 0, by the class record of the first
// page (FF FF, schema, name length 8, "COnePage"); an empty list is the two bytes 00 00 alone.
// Everything else, a file that cannot be read included, is a plot file for the HP-GL reader,
// which reports what is wrong with it. Only a plain file is opened, and never waited for: a
// pipe, a device or a directory is a plot file that the reader refuses.
bool StartsLikeJobListArchive(std::string_view head, bool wholeFile);
LaunchFileKind LaunchFileKindOf(const std::string& path);

// A file handed over by a second start; planned: its pages are planned as they arrive, whatever
// plan.ini says (the window's --plan).
struct HandedFile {
    std::string path;
    bool planned = false;
    bool operator==(const HandedFile&) const = default;
};

// The request a second start sends to the running copy through the single-instance socket:
// "raise", then one line per file, "open PATH" or, for a file to plan, "open-planned PATH" (its
// bytes percent-encoded where they would break the line), then "end". A copy that knows no
// "open-planned" refuses the whole request as broken and closes the connection unanswered, so
// that a file is never added unplanned when it was to be planned.
std::string FormatActivationRequest(const std::vector<std::string>& files, bool planned = false);
// The files of a complete request; nothing while the request is not complete yet. A request
// that can never be complete (no "raise" first, an unknown line) gives an empty optional and
// sets *broken.
std::optional<std::vector<HandedFile>> ParseActivationRequest(std::string_view bytes, bool* broken);

// The longest request the running copy reads; more is dropped as broken.
inline constexpr size_t kMaxActivationRequest = size_t{1} << 20;

}  // namespace quorlax
