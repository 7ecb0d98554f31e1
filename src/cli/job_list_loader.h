#pragma once

#include "cli_args.h"
#include "document/quorlax_doc.h"

namespace quorlax::cli {

// Fills the job list from the command's files through the add-file sequence (never deleting a
// file), or from --archive FILE. Prints the reason of a failure on standard error and returns
// the exit status (kExitOk when every file was read).
int LoadJobList(const ParsedArgs& args, CQuorlaxDoc& doc);

}  // namespace quorlax::cli
