#pragma once

#include <optional>
#include <string>

namespace quorlax {

// The choices of the cut order planner, kept in a file of their own in the application
// directory: section [Plan], keys PlanOnArrival (1: every page read from a plot file, the data
// directory, a drop or the command line is planned as it arrives; 0 or missing: pages keep the
// file's order) and KeepDirections (1: planning never reverses an open curve).
inline constexpr const char* kPlanOptionsFile = "plan.ini";

struct PlanChoices {
    bool planOnArrival = false;
    bool keepDirections = false;
};

// Missing file or keys give the defaults; a value other than 0 or 1 too.
PlanChoices LoadPlanChoices(const std::string& appDir);
// Written atomically, keeping whatever else the file holds; false when it could not be written.
bool SavePlanChoices(const std::string& appDir, const PlanChoices& choices);

// For the run of a command-line program (--plan): planning on arrival on or off whatever the
// file says (nullopt: the file decides again).
void SetPlanOnArrivalOverride(std::optional<bool> plan);

// The choices in force: the file in the application directory, with the override.
PlanChoices PlanChoicesInForce();

}  // namespace quorlax
