#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"
#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/plot_options.h"

namespace quorlax {

// Builds pages of typed curves from drawing records and appends them to pages, in order:
// a move starts a curve unless it continues the open one at its last point with the same tool,
// a pen selection chooses the tool (pens.fullCut the full cut, pens.halfCut the half cut, any
// other pen the pen), a page break starts a page with the pen tool. Pages without curves are left
// out; each page is named name and numbered from 1. Throws std::bad_alloc when memory runs out;
// pages is then unchanged.
void BuildPagesFromRecords(const HpglRecordList& records, const std::string& name,
                           const ToolPens& pens, std::vector<std::unique_ptr<COnePage>>& pages);

}  // namespace quorlax
