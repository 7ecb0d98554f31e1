/*
 * Reads the alignment's limits from an ini file, keeping for each one the default of a fresh
 * MarkFitLimits when the file gives no usable number.
 */
#include "core/printcut/print_cut_options.h"

#include <cstdlib>

#include "core/app/ini_file.h"

namespace quorlax {

namespace {

constexpr const char* kSection = "Alignment";

double ReadNumber(const IniFile& file, const char* key, double low, double high, double fallback) {
    const auto value = file.Get(kSection, key);
    if (!value || value->empty()) {
        return fallback;
    }
    char* end = nullptr;
    const double v = std::strtod(value->c_str(), &end);
    // Trailing characters reject the whole text, and the negated range test also turns away NaN,
    // which strtod can return.
    if (end == nullptr || *end != '\0' || !(v >= low && v <= high)) {
        return fallback;
    }
    return v;
}

}  // namespace

MarkFitLimits LoadAlignmentLimits(const std::string& appDir) {
    const IniFile file = IniFile::Load(appDir + kPrintCutOptionsFile);
    MarkFitLimits limits;
    limits.maxResidualMm = ReadNumber(file, "MaxResidualMm", 0.05, 5.0, limits.maxResidualMm);
    // The file holds percent, the struct a fraction: 0.5 becomes 0.005.
    limits.maxScaleChange =
        ReadNumber(file, "MaxScaleChangePercent", 0.1, 10.0, limits.maxScaleChange * 100.0) / 100.0;
    return limits;
}

}  // namespace quorlax
