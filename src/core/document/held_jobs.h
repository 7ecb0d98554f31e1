#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorlax {

class COnePage;
class CQuorlaxDoc;

// Pages that leave the job list without being worked to their end (a cancel, a start the
// machine cannot take, a failed send, a list replaced by an opened one, pages left at exit) are
// kept in a held file in AppDir + "held/", in the recovery copy's form: they open again with the
// open-document command, copies included. Pages worked to their end are never held.
inline constexpr const char* kHeldDirName = "held";
inline constexpr const char* kHeldFileSuffix = ".joblist";
std::string HeldDir(const std::string& appDir);

// Interrupted: a copy the machine was working when its link was lost; it may or may not be cut.
// Unsure: a copy whose job did not end normally (the machine never reported it working, or
// ended it in an error state, or may have taken a start it did not confirm).
enum class HoldReason { Cancel, StartRefused, SendFailed, Exit, Replaced, Interrupted, Unsure };

struct HeldPage {
    const COnePage* page = nullptr;
    int32_t copies = 1;
};

// Writes the pages atomically into a new file of the held folder named after the local time and
// the reason ("20261215-160437-cancel.joblist", numbered when that exists). Returns its path;
// empty when there were no pages, or when it could not be written (error then says why).
std::string HoldPages(const std::string& appDir, const std::vector<HeldPage>& pages, HoldReason why,
                      std::string* error = nullptr);

// Every page of the list as it stands, with its copies, into the held folder of AppDir.
std::string HoldAllPages(const CQuorlaxDoc& doc, HoldReason why, std::string* error = nullptr);

// The same less the page being worked (CQuorlaxDoc::Worked), which stays in the list; pages
// tells how many were written.
std::string HoldUnworkedPages(const CQuorlaxDoc& doc, HoldReason why, size_t& pages,
                              std::string* error = nullptr);

// The operator's line about held pages, in the display language: how many, where, and how to
// open them again; a line saying they could not be kept when path is empty.
std::string HeldNote(size_t pages, const std::string& path, const std::string& error = {});

// The operator's line about the copy a lost link left unsure, kept in path: check the sheet
// before working it again.
std::string InterruptedNote(const std::string& page, const std::string& path,
                            const std::string& error = {});

// The operator's line about a copy whose end is unsure (cause says why), kept in path: check
// the sheet before working it again.
std::string UnsureNote(const std::string& page, const std::string& cause, const std::string& path,
                       const std::string& error = {});

}  // namespace quorlax
