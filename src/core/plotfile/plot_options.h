#pragma once

#include <string>

namespace quorlax {

class CSettings;

// The pen numbers that stand for the knives in a plot file (FCPenNumber, HCPenNumber); every
// other pen is the pen tool.
struct ToolPens {
    int fullCut = 0;
    int halfCut = 0;
};

// What writing a plot file uses: the knives' pens and the export scales in per mille
// (XPltExportScale, YPltExportScale).
struct PltWriteOptions {
    ToolPens pens;
    int xScale = 1000;
    int yScale = 1000;
};

// The stroke font files labels are drawn with (EnFontPath, HzFontPath); an empty path takes the
// built-in font.
struct LabelFontPaths {
    std::string en;
    std::string hz;
};

// What the plot file rules use of the settings, taken from them at once, so that a read, a page
// build or a write never looks at the process-wide record while it runs.
ToolPens ToolPensOf(const CSettings& settings);
PltWriteOptions PltWriteOptionsOf(const CSettings& settings);
LabelFontPaths LabelFontPathsOf(const CSettings& settings);

}  // namespace quorlax
