#include "core/frame/folder_preset.h"

#include "core/app/settings.h"

namespace quorlax {

PlotReadOptions PresetReadOptions(const FolderPreset& preset) {
    PlotReadOptions options;
    options.colourTable = preset.colourTable;
    return options;
}

ToolPens PresetToolPens(const FolderPreset& preset, const ToolPens& settings) {
    if (!preset.OverridesPens()) {
        return settings;
    }
    return {preset.fullCutPen, preset.halfCutPen};
}

void ApplyPreset(const FolderPreset& preset, std::vector<std::unique_ptr<COnePage>>& pages) {
    for (const std::unique_ptr<COnePage>& page : pages) {
        page->Copies = preset.copies;
    }
    if (preset.planCutOrder) {
        PlanPresetCutOrder(pages);
    }
}

PreparedPlotFile PrepareWithPreset(const std::string& path, const FolderPreset& preset) {
    PreparedPlotFile prepared = PreparePlotFileWith(path, PresetReadOptions(preset),
                                                    PresetToolPens(preset, ToolPensOf(Settings())));
    ApplyPreset(preset, prepared.pages);
    return prepared;
}

void PlanPresetCutOrder(std::vector<std::unique_ptr<COnePage>>& /*pages*/) {}

}  // namespace quorlax
