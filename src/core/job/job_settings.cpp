/*
 * Copies the process-wide settings into a plain JobSettings, one load per field, with the page
 * part filled by PageSettings::FromSettings. The loads are separate, so a setting changed
 * meanwhile may show its new value beside older ones. A field not copied here keeps its default.
 */
#include "core/job/job_settings.h"

#include "core/app/settings.h"

namespace quorlax {

JobSettings JobSettings::FromSettings() {
    const CSettings& s = Settings();
    JobSettings j;
    j.xPulsePerMm = s.XPulsePerMm.load();
    j.yPulsePerMm = s.YPulsePerMm.load();
    j.pltScale = s.PLTSCALE.load();
    j.xOutputPer1m = s.XOutputPer1m.load();
    j.yOutputPer1m = s.YOutputPer1m.load();
    j.halfCutOffsetX = s.HalfCutOffsetX.load();
    j.halfCutOffsetY = s.HalfCutOffsetY.load();
    j.fullCutOffsetX = s.FullCutOffsetX.load();
    j.fullCutOffsetY = s.FullCutOffsetY.load();
    j.sharpAngleCompensite = s.SharpAngleCompensite.load();
    j.dataSplitLen = s.DataSplitLen.load();
    j.curveCutSpeed = s.CurveCutSpeed.load();
    j.machineLenX = s.MachineLenX.load();
    j.machineLenY = s.MachineLenY.load();
    j.page = PageSettings::FromSettings();
    return j;
}

}  // namespace quorlax
