/*
 * Reads a plot file as a watched folder's preset asks and puts the preset's copy count on each
 * page read.
 */
#include "core/frame/folder_preset.h"

#include "core/app/settings.h"

namespace quorlax {

PlotReadOptions PresetReadOptions(const FolderPreset& preset, const ToolPens& settings) {
    PlotReadOptions options;
    options.colourTable = preset.colourTable;
    options.pens = PresetToolPens(preset, settings);
    return options;
}

ToolPens PresetToolPens(const FolderPreset& preset, const ToolPens& settings) {
    // The pens are replaced as a pair: a preset without its own leaves both to the settings, so
    // the two sources never mix.
    if (!preset.OverridesPens()) {
        return settings;
    }
    return {preset.fullCutPen, preset.halfCutPen};
}

PreparedPlotFile PrepareWithPreset(const std::string& path, const FolderPreset& preset) {
    PreparedPlotFile prepared = PreparePlotFileWith(
        path, PresetReadOptions(preset, ToolPensOf(Settings())), preset.planCutOrder);
    for (const std::unique_ptr<COnePage>& page : prepared.pages) {
        page->Copies = preset.copies;
    }
    return prepared;
}

}  // namespace quorlax
