/*
 * Reads the sample plots from the source tree's resources, builds their pages and checks the
 * curves' order, tools and sizes. The one test runs once for each side length in centimetres given
 * at the end.
 */
#include <algorithm>

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

class TestPlotsTest : public SettingsTest, public ::testing::WithParamInterface<int> {};

// Each plot holds an N cm square with a centre cross for the pen, the half cut and the full
// cut, side by side.
TEST_P(TestPlotsTest, SquaresWithCrossesPerTool) {
    const int n = GetParam();
    // Plot units are 400 to the centimetre, so the 10 cm square measures 4000.
    const int size = n * 400;
    const std::string name = std::to_string(n) + "x" + std::to_string(n) + ".plt";
    CHpglFile file;
    ASSERT_EQ(file.Read(std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/" + name).status,
              ReadOk);
    const std::vector<std::unique_ptr<COnePage>> pages = PagesOf(file, name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->Name, name);
    const auto& curves = pages[0]->Curves;
    ASSERT_EQ(curves.size(), 9u);
    const int32_t tools[] = {ToolPen, ToolHalfCut, ToolFullCut};
    for (int t = 0; t < 3; ++t) {
        // Curves come in threes, a square and then its two arms: for t = 1 the square is curve 3
        // and the arms are 4 and 5. Bounds are computed on copies, leaving the page's curves
        // unchanged.
        CCurve square = *curves[static_cast<size_t>(t * 3)];
        square.ComputeBounds();
        EXPECT_EQ(square.ToolType, tools[t]);
        EXPECT_EQ(square.MaxX - square.MinX, size);
        EXPECT_EQ(square.MaxY - square.MinY, size);
        EXPECT_EQ(square.Points.front(), square.Points.back());
        for (int k = 1; k <= 2; ++k) {
            CCurve arm = *curves[static_cast<size_t>(t * 3 + k)];
            arm.ComputeBounds();
            EXPECT_EQ(arm.ToolType, tools[t]);
            // The squares stand at different x, so the middle comes from the square itself; in y
            // it must be half the size, 2000 for 10 cm.
            EXPECT_EQ((arm.MinX + arm.MaxX) / 2, (square.MinX + square.MaxX) / 2);
            EXPECT_EQ((arm.MinY + arm.MaxY) / 2, size / 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TestPlotsTest, ::testing::Values(10, 20, 30, 40, 50));

}  // namespace
}  // namespace quorlax::test
