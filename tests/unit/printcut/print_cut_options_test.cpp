/*
 * Checks that the alignment limits are loaded from the options file in a given directory, and that
 * defaults replace absent or unusable values.
 */
#include "core/printcut/print_cut_options.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorlax::test {
namespace {

TEST(AlignmentLimits, ReadFromTheirOwnFileWithDefaultsForWhatIsMissingOrOutOfRange) {
    TempDir dir;
    MarkFitLimits limits = LoadAlignmentLimits(dir.Path());
    EXPECT_DOUBLE_EQ(limits.maxResidualMm, 0.5);
    EXPECT_DOUBLE_EQ(limits.maxScaleChange, 0.02);
    WriteFile(dir.File(kPrintCutOptionsFile),
              "[Alignment]\nMaxResidualMm=0.25\nMaxScaleChangePercent=1.5\n");
    limits = LoadAlignmentLimits(dir.Path());
    EXPECT_DOUBLE_EQ(limits.maxResidualMm, 0.25);
    // The file holds a percentage and the limit is a fraction, so 1.5 becomes 0.015.
    EXPECT_DOUBLE_EQ(limits.maxScaleChange, 0.015);
    // Each text is bad for both keys, and the defaults must return rather than the values loaded
    // just before.
    for (const char* bad : {"0", "12", "0.3mm", "nan", ""}) {
        WriteFile(dir.File(kPrintCutOptionsFile), std::string("[Alignment]\nMaxResidualMm=") + bad +
                                                      "\nMaxScaleChangePercent=" + bad + "\n");
        limits = LoadAlignmentLimits(dir.Path());
        EXPECT_DOUBLE_EQ(limits.maxResidualMm, 0.5) << bad;
        EXPECT_DOUBLE_EQ(limits.maxScaleChange, 0.02) << bad;
    }
}

}  // namespace
}  // namespace quorlax::test
