#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"

namespace quorlax {

// Writes every page of the list, in order, as one HP-GL file that the reader takes back into
// the same curves and tools (with export scales of 1000). Coordinates are scaled by
// XPltExportScale and YPltExportScale (per mille); pens come from FCPenNumber and HCPenNumber.
// Returns 0, or -1 after telling the operator that the file could not be written.
int SavePlt(const std::vector<std::unique_ptr<COnePage>>& pages, const std::string& path);

// The HP-GL text of one page as SavePlt writes it, "PG;" included.
std::string PltPageText(const COnePage& page);

// The pen number written for a tool code: the pen 0, the full cut FCPenNumber, anything else
// HCPenNumber.
int PltPenNumber(int32_t toolType);

// The name to save under: ".plt" is appended to a name of 4 characters or fewer and to one
// that does not end in ".plt" (any case).
std::string PltFileName(const std::string& chosen);

}  // namespace quorlax
