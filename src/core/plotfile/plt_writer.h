#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"
#include "core/plotfile/plot_options.h"

namespace quorlax {

// Writes every page of the list, in order, as one HP-GL file that the reader takes back into
// the same curves and tools (with export scales of 1000). Coordinates are scaled by the options'
// export scales (per mille); the knives' pens come from the options too.
// Returns 0, or -1 after telling the operator that the file could not be written.
int SavePlt(const std::vector<std::unique_ptr<COnePage>>& pages, const std::string& path,
            const PltWriteOptions& options);

// The HP-GL text of one page as SavePlt writes it, "PG;" included.
std::string PltPageText(const COnePage& page, const PltWriteOptions& options);

// The pen number written for a tool code: the pen 0, the full cut pens.fullCut, anything else
// pens.halfCut.
int PltPenNumber(int32_t toolType, const ToolPens& pens);

// The name to save under: ".plt" is appended to a name of 4 characters or fewer and to one
// that does not end in ".plt" (any case).
std::string PltFileName(const std::string& chosen);

}  // namespace quorlax
