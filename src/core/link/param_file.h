#pragma once

#include <string>

#include "core/link/machine_params.h"

namespace quorlax {

// Parameter files: exactly the 60 bytes of the parameter block, no header.
inline constexpr const char* kParamFileExtension = ".v6scp";

// The name a save uses for the chosen path: unchanged when it has at least 7 characters and ends
// in ".v6scp" in any letter case, otherwise with ".v6scp" appended.
std::string ParamFileName(const std::string& chosen);

// Writes the block to path through a temporary file beside it that replaces path only once it
// is complete, so a failed save leaves an existing file as it was. 0, or -1 on any failure.
int SaveParamFile(const std::string& path, const MachineParamBlock& block);

// Reads up to 60 bytes from the start of a regular file into block (the bytes beyond a short
// file's end keep their values) and returns how many were read, or -1 when path cannot be
// opened or is not a regular file. Never waits for a writer.
int ReadParamFile(const std::string& path, MachineParamBlock& block);

// The restore: reads the file over the process-wide block, unpacks it into the settings and sets
// the Y margin adjustment to 100. 0, or -1 with nothing changed.
int RestoreParamFile(const std::string& path);

}  // namespace quorlax
