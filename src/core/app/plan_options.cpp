/*
 * Settles the plan choices from three layers: the defaults in PlanChoices, the settings file over
 * them and, for planOnArrival alone, a process-wide override on top. Loading and saving deal with
 * the file only, so the override is seen just by callers of PlanChoicesInForce, which reads the
 * file again at each call.
 */
#include "core/app/plan_options.h"

#include <atomic>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

namespace quorlax {

namespace {

constexpr const char* kSection = "Plan";

// -1 none, 0 off, 1 on.
std::atomic<int> g_override{-1};

}  // namespace

PlanChoices LoadPlanChoices(const std::string& appDir) {
    const IniFile file = IniFile::Load(appDir + kPlanOptionsFile);
    PlanChoices choices;
    choices.planOnArrival = file.GetFlag(kSection, "PlanOnArrival", choices.planOnArrival);
    choices.keepDirections = file.GetFlag(kSection, "KeepDirections", choices.keepDirections);
    return choices;
}

bool SavePlanChoices(const std::string& appDir, const PlanChoices& choices) {
    const std::string path = appDir + kPlanOptionsFile;
    // Loaded first so that Set changes two keys and the file's other lines are written back.
    IniFile file = IniFile::Load(path);
    file.Set(kSection, "PlanOnArrival", choices.planOnArrival ? "1" : "0");
    file.Set(kSection, "KeepDirections", choices.keepDirections ? "1" : "0");
    return file.Save(path);
}

void SetPlanOnArrivalOverride(std::optional<bool> plan) {
    g_override = plan.has_value() ? (*plan ? 1 : 0) : -1;
}

PlanChoices PlanChoicesInForce() {
    PlanChoices choices;
    // Without an AppDir no file is read, and the defaults stand under the override.
    if (!Settings().AppDir.empty()) {
        choices = LoadPlanChoices(Settings().AppDir);
    }
    const int chosen = g_override.load();
    if (chosen >= 0) {
        choices.planOnArrival = chosen == 1;
    }
    return choices;
}

}  // namespace quorlax
