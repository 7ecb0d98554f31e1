#pragma once

#include <string>

#include "core/printcut/mark_fit.h"

namespace quorlax {

// The alignment's limits, kept in a file of their own in the application directory (section
// [Alignment]): MaxResidualMm (0.05 to 5) and MaxScaleChangePercent (0.1 to 10). A missing file,
// key or a value out of range gives the default.
inline constexpr const char* kPrintCutOptionsFile = "printcut.ini";

MarkFitLimits LoadAlignmentLimits(const std::string& appDir);

}  // namespace quorlax
