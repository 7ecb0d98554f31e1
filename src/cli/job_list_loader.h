#pragma once

#include "cli/cli_args.h"
#include "core/document/quorlax_doc.h"

namespace quorlax::cli {

// Loads the settings (with the --set overrides), then fills the job list from the command's
// files through the add-file sequence (never deleting a file), or from --archive FILE. A file
// whose content is a job-list archive (a held file, the recovery copy) adds its pages as they
// were kept. Prints
// the reason of a failure on standard error and returns the exit status (kExitOk when every
// file was read, kExitUsage when no file was named or a setting is unknown).
int LoadJobList(const ParsedArgs& args, const char* help, CQuorlaxDoc& doc);

}  // namespace quorlax::cli
