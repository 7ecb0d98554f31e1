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
// knives' pens, when it names them (else the settings' pens, given as settings).
PlotReadOptions PresetReadOptions(const FolderPreset& preset, const ToolPens& settings);
ToolPens PresetToolPens(const FolderPreset& preset, const ToolPens& settings);

// Reads a watched folder's file with its preset (PreparePlotFileWith with the preset's reading):
// its pages are planned on arrival when the preset says so, and not when it does not (whatever
// plan.ini's PlanOnArrival says; its KeepDirections holds), and carry the preset's copies.
PreparedPlotFile PrepareWithPreset(const std::string& path, const FolderPreset& preset);

}  // namespace quorlax
