#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app/watched_folders.h"
#include "core/document/quorlax_doc.h"
#include "core/model/page.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/plot_options.h"

namespace quorlax {

// How a watched folder's preset reads its files: its colour table, when it names one, and its
// knives' pens, when it names them (else the settings' pens).
PlotReadOptions PresetReadOptions(const FolderPreset& preset);
ToolPens PresetToolPens(const FolderPreset& preset, const ToolPens& settings);

// The pages a preset's file gives carry the preset's copies; with cut-order planning on, the
// pages are planned (PlanPresetCutOrder).
void ApplyPreset(const FolderPreset& preset, std::vector<std::unique_ptr<COnePage>>& pages);

// Reads a watched folder's file with its preset (PreparePlotFileWith with the preset's reading,
// then ApplyPreset).
PreparedPlotFile PrepareWithPreset(const std::string& path, const FolderPreset& preset);

// Where the cut order of a preset's pages would be planned. The program has no cut-order
// planner yet: the preset's flag is kept and this leaves the pages as read.
void PlanPresetCutOrder(std::vector<std::unique_ptr<COnePage>>& pages);

}  // namespace quorlax
