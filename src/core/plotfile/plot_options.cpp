/*
 * Copies the pen numbers, export scales and font paths out of the settings into plain value
 * structs, so later settings changes do not reach a copy already taken.
 */
#include "core/plotfile/plot_options.h"

#include "core/app/settings.h"

namespace quorlax {

ToolPens ToolPensOf(const CSettings& settings) {
    return {settings.FCPenNumber.load(), settings.HCPenNumber.load()};
}

PltWriteOptions PltWriteOptionsOf(const CSettings& settings) {
    return {ToolPensOf(settings), settings.XPltExportScale.load(), settings.YPltExportScale.load()};
}

LabelFontPaths LabelFontPathsOf(const CSettings& settings) {
    return {settings.EnFontPath, settings.HzFontPath};
}

}  // namespace quorlax
